#include "platform/sound/Sounds.h"

#include "platform/sound/SoundOutput.h"
#include "platform/sound/TThreadedSoundPlayer.h"
#include "resources/Resources.h"

#include <QtCore/QFile>

namespace {
ISoundPlayer* g_player = nullptr;
}

std::vector<std::uint8_t> ReadCarriedClip(const std::string& name)
{
    QFile file(ResourcePath(QStringLiteral("sounds"), QString::fromStdString(name) + QStringLiteral(".wav")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

ISoundPlayer& Sounds()
{
    if (g_player)
        return *g_player;
    // Never destroyed: the program's last words (the STOP of a run cut short
    // when the display goes away) are spoken from exit handlers, after the
    // destructors of statics made later than they were registered.
    static TThreadedSoundPlayer* const system = new TThreadedSoundPlayer(ReadCarriedClip, MakeSystemSoundOutput);
    return *system;
}

void SetSounds(ISoundPlayer* player)
{
    g_player = player;
}

/*
 * Gives the process-wide sound player, which is a static ThreadedSoundPlayer fed by
 * ReadCarriedClip and MakeSystemSoundOutput unless SetSounds installed a replacement.
 */
#include "platform/Sounds.h"

#include "platform/SoundOutput.h"
#include "platform/ThreadedSoundPlayer.h"
#include "resources/Resources.h"

#include <QtCore/QFile>

namespace {
ISoundPlayer* g_player = nullptr;
}

std::vector<std::uint8_t> ReadCarriedClip(const std::string& name)
{
    QFile file(ResourcePath(QStringLiteral("sounds"), QString::fromStdString(name) + QStringLiteral(".wav")));
    // A missing or unreadable clip gives an empty byte vector.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

ISoundPlayer& Sounds()
{
    // The default player is built only on the first call made while no replacement is set.
    if (g_player)
        return *g_player;
    static ThreadedSoundPlayer system(ReadCarriedClip, MakeSystemSoundOutput);
    return system;
}

void SetSounds(ISoundPlayer* player) { g_player = player; }

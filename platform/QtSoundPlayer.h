#pragma once

#include "platform/SoundPlayer.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <map>

class QSoundEffect;

// Plays the carried clips ":/sounds/<NAME>.wav" through Qt Multimedia. A clip
// is loaded the first time it is asked for, so starting the program costs
// nothing. Without an application object, an audio output or the clip, Play
// does nothing.
class QtSoundPlayer final : public ISoundPlayer {
public:
    // requireOutput false plays even when no audio output is listed (tests).
    explicit QtSoundPlayer(bool requireOutput = true);
    ~QtSoundPlayer() override;
    QtSoundPlayer(const QtSoundPlayer&) = delete;
    QtSoundPlayer& operator=(const QtSoundPlayer&) = delete;

    void Play(const std::string& name) override;

    // The resource of a clip name: "start" -> ":/sounds/START.wav".
    static QString ResourceFor(const std::string& name);
    // How many clips have been loaded so far.
    int LoadedCount() const { return static_cast<int>(effects_.size()); }

private:
    bool requireOutput_;
    // The effects are children of the application object, so that they go
    // before it does; the guarded pointers notice that.
    std::map<QString, QPointer<QSoundEffect>> effects_;
    QPointer<QSoundEffect> current_;
};

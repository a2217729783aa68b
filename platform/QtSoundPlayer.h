#pragma once

#include "platform/SoundPlayer.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtMultimedia/QAudioFormat>

#include <map>

class QAudioSink;
class QBuffer;

// Plays the carried clips ":/sounds/<NAME>.wav" through Qt Multimedia's audio
// output. A clip is read the first time it is asked for, so starting the
// program costs nothing. Without an application object, an audio output or
// the clip, Play does nothing.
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
    // How many clips have been read so far.
    int LoadedCount() const { return static_cast<int>(clips_.size()); }

    // The samples of an uncompressed PCM RIFF WAVE file and their format;
    // false for anything else.
    static bool ParseWave(const QByteArray& file, QAudioFormat& format, QByteArray& samples);

private:
    struct Clip {
        QAudioFormat format;
        QByteArray samples;
    };
    const Clip* Load(const QString& resource);
    void StopCurrent();

    bool requireOutput_;
    std::map<QString, Clip> clips_;
    // The output of the clip now playing and the buffer it reads from. Both
    // are children of the application object, so that they go before it
    // does; the guarded pointers notice that.
    QPointer<QAudioSink> sink_;
    QPointer<QBuffer> buffer_;
};

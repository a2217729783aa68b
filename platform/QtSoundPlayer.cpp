/*
 * Plays WAVE clips carried as Qt resources. Play turns a name into a resource path, and Load reads
 * and parses the clip once and caches it in clips_. A QBuffer over the samples then feeds a
 * QAudioSink on the default output. StopCurrent deletes the previous sink and buffer before each
 * new clip; their guarded pointers are null if the application object already destroyed them.
 */
#include "platform/QtSoundPlayer.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>

namespace {

// Reads `bytes` little-endian bytes starting at `at`, beginning with the highest byte. For
// example, 44 AC 00 00 gives 44100. The caller keeps the range inside b.
quint32 LE(const QByteArray& b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(b[at + i]);
    return v;
}

} // namespace

QtSoundPlayer::QtSoundPlayer(bool requireOutput) : requireOutput_(requireOutput) {}

QtSoundPlayer::~QtSoundPlayer() { StopCurrent(); }

QString QtSoundPlayer::ResourceFor(const std::string& name)
{
    return QStringLiteral(":/sounds/") + QString::fromStdString(name).toUpper() + QStringLiteral(".wav");
}

bool QtSoundPlayer::ParseWave(const QByteArray& file, QAudioFormat& format, QByteArray& samples)
{
    // The 12-byte header is "RIFF", a size that is not used, and then "WAVE".
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    qsizetype at = 12;
    // Each chunk has an 8-byte header holding its id and its size. Checking the size against the
    // bytes left keeps every later read inside the file.
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype size = LE(file, at + 4, 4);
        const qsizetype body = at + 8;
        if (size > file.size() - body)
            return false;
        if (id == "fmt ") {
            // The fmt body has to hold at least 16 bytes, and its format tag has to be 1.
            if (size < 16 || LE(file, body, 2) != 1) // PCM only
                return false;
            const int channels = static_cast<int>(LE(file, body + 2, 2));
            const int rate = static_cast<int>(LE(file, body + 4, 4));
            const quint32 bits = LE(file, body + 14, 2);
            if (channels < 1 || rate <= 0 || (bits != 8 && bits != 16))
                return false;
            format.setSampleRate(rate);
            format.setChannelCount(channels);
            format.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
            haveFormat = true;
        } else if (id == "data") {
            // A data chunk that comes before any fmt chunk is rejected.
            if (!haveFormat)
                return false;
            samples = file.mid(body, size);
            return true;
        }
        // Odd-sized chunks are followed by one pad byte, so a chunk of size 3 moves to body + 4. A
        // file with no data chunk ends the loop and is rejected.
        at = body + size + (size & 1);
    }
    return false;
}

const QtSoundPlayer::Clip* QtSoundPlayer::Load(const QString& resource)
{
    auto it = clips_.find(resource);
    if (it != clips_.end())
        return &it->second;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    Clip clip;
    if (!ParseWave(file.readAll(), clip.format, clip.samples))
        return nullptr;
    // Failed loads are not cached, so each Play tries again. The returned pointer stays valid
    // because map nodes do not move.
    return &clips_.emplace(resource, std::move(clip)).first->second;
}

void QtSoundPlayer::StopCurrent()
{
    if (sink_) {
        sink_->stop();
        delete sink_.data();
    }
    delete buffer_.data();
}

void QtSoundPlayer::Play(const std::string& name)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || name.empty())
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // With requireOutput_ false, a null device is still handed to QAudioSink.
    if (requireOutput_ && device.isNull())
        return;
    const Clip* clip = Load(ResourceFor(name));
    if (!clip)
        return;

    // One clip at a time: a new one cuts off the one still sounding.
    StopCurrent();
    // Parenting both to the application lets Qt destroy them together with it, even if this static
    // player outlives it.
    auto* buffer = new QBuffer(app);
    buffer->setData(clip->samples);
    buffer->open(QIODevice::ReadOnly);
    auto* sink = new QAudioSink(device, clip->format, app);
    buffer_ = buffer;
    sink_ = sink;
    sink->start(buffer);
}

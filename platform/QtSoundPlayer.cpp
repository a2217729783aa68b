#include "platform/QtSoundPlayer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QSoundEffect>

QtSoundPlayer::QtSoundPlayer(bool requireOutput) : requireOutput_(requireOutput) {}

QtSoundPlayer::~QtSoundPlayer()
{
    for (auto& [name, effect] : effects_)
        delete effect.data();
}

QString QtSoundPlayer::ResourceFor(const std::string& name)
{
    return QStringLiteral(":/sounds/") + QString::fromStdString(name).toUpper() + QStringLiteral(".wav");
}

void QtSoundPlayer::Play(const std::string& name)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || name.empty())
        return;
    const QString resource = ResourceFor(name);
    auto it = effects_.find(resource);
    if (it == effects_.end()) {
        if (!QFile::exists(resource))
            return;
        if (requireOutput_ && QMediaDevices::audioOutputs().isEmpty())
            return;
        auto* effect = new QSoundEffect(app);
        effect->setSource(QUrl(QStringLiteral("qrc") + resource));
        it = effects_.emplace(resource, effect).first;
    }
    QSoundEffect* effect = it->second.data();
    if (!effect)
        return;
    // One clip at a time: a new one cuts off the one still sounding.
    if (current_ && current_ != effect)
        current_->stop();
    effect->stop();
    effect->play();
    current_ = effect;
}

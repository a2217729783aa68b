/*
 * Implements the hand-over channel with a QObject receiver the channel owns: Post queues a custom
 * event to it from any thread, and Qt delivers it on the receiver's thread, where event() calls
 * serve. Destruction detaches serve first, so events still queued are swallowed without running
 * it.
 */
#include "comms/QtHandOverChannel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>

namespace {

const QEvent::Type kHandOverEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives on the user-interface thread and runs the hand-overs posted to it.
class TReceiver final : public QObject {
public:
    explicit TReceiver(std::function<void()> serve)
        : serve_(std::move(serve))
    {
    }

    void Detach() { serve_ = nullptr; }
    bool Serving() const { return serving_; }

    bool event(QEvent* e) override
    {
        if (e->type() != kHandOverEvent)
            return QObject::event(e);
        if (serve_) {
            serving_ = true;
            serve_();
            serving_ = false;
        }
        return true;
    }

private:
    std::function<void()> serve_;
    bool serving_ = false;
};

class TQtHandOverChannel final : public IHandOverChannel {
public:
    explicit TQtHandOverChannel(std::function<void()> serve)
        : receiver_(new TReceiver(std::move(serve)))
    {
    }

    ~TQtHandOverChannel() override
    {
        receiver_->Detach();
        // Inside serve the receiver's event() is still on the call stack, so deleting it now would
        // free the running object; deleteLater defers that to the event loop.
        if (receiver_->Serving())
            receiver_->deleteLater(); // we are inside its event handler
        else
            delete receiver_;
    }

    void Post() override { QCoreApplication::postEvent(receiver_, new QEvent(kHandOverEvent)); }

private:
    TReceiver* receiver_;
};

} // namespace

std::unique_ptr<IHandOverChannel> MakeQtHandOverChannel(std::function<void()> serve)
{
    return std::make_unique<TQtHandOverChannel>(std::move(serve));
}

void InstallQtHandOverChannel()
{
    SetHandOverChannelFactory(MakeQtHandOverChannel);
}

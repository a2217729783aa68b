#include "widgets/AnimationTimer.h"

#include <QtCore/QTimer>

namespace {

class EventLoopTimer final : public IAnimationTimer {
public:
    EventLoopTimer(int intervalMs, std::function<void()> tick)
        : timer_(new QTimer)
    {
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(tick));
        timer_->start(intervalMs);
    }
    ~EventLoopTimer() override
    {
        // The owner may drop us from inside the tick; the QTimer goes later.
        timer_->stop();
        timer_->disconnect();
        timer_->deleteLater();
    }

private:
    QTimer* timer_;
};

} // namespace

std::unique_ptr<IAnimationTimer> MakeEventLoopTimer(int intervalMs, std::function<void()> tick)
{
    return std::make_unique<EventLoopTimer>(intervalMs, std::move(tick));
}

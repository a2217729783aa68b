#include "app/AfterFirstFrame.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace {

// Watches the window's paint events; the first one schedules the work for
// the next turn of the event loop, after the frame has gone to the screen.
class TFirstFrameWatch final : public QObject {
public:
    TFirstFrameWatch(QWidget* window, std::function<void()> work, int fallbackMs)
        : QObject(window)
        , work_(std::move(work))
    {
        window->installEventFilter(this);
        QTimer::singleShot(fallbackMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !scheduled_) {
            scheduled_ = true;
            QTimer::singleShot(0, this, [this] { Run(); });
        }
        return false;
    }

private:
    void Run()
    {
        if (done_)
            return;
        done_ = true;
        parent()->removeEventFilter(this);
        std::function<void()> work = std::move(work_);
        deleteLater();
        work();
    }

    std::function<void()> work_;
    bool scheduled_ = false;
    bool done_ = false;
};

} // namespace

void AfterFirstFrame(QWidget* window, std::function<void()> work, int fallbackMs)
{
    new TFirstFrameWatch(window, std::move(work), fallbackMs);
}

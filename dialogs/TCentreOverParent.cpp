/*
 * Places a dialog so that its frame is centred over its parent window and stays on the parent's
 * screen. The constructor hooks the dialog's events. On Show, Centre uses the margins known now,
 * or else the last ones seen on any dialog. While framePending_ is set, the first Move, Resize or
 * activation that reports real margins records them, and the dialog is centred again if they
 * differ from assumed_. Hide clears the pending state.
 */
#include "dialogs/TCentreOverParent.h"

#include <QtCore/QEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

// This is shared by every instance, so a dialog shown after another has been framed starts from
// that frame's margins.
QMargins TCentreOverParent::lastFrame_;

TCentreOverParent::TCentreOverParent(QWidget* dialog)
    : QObject(dialog)
    , dialog_(dialog)
{
    dialog->installEventFilter(this);
}

QPoint TCentreOverParent::FramePosition(const QRect& parentFrame, const QSize& client, const QMargins& frame)
{
    const int w = client.width() + frame.left() + frame.right();
    const int h = client.height() + frame.top() + frame.bottom();
    // For example, take a 400×300 parent frame at (100,50) and a 200×100 client with margins
    // 4,24,4,4: the frame is 208×128 and goes to (196,136).
    return QPoint(parentFrame.x() + (parentFrame.width() - w) / 2, parentFrame.y() + (parentFrame.height() - h) / 2);
}

QRect TCentreOverParent::KeptWithin(const QRect& frame, const QRect& area)
{
    QRect r = frame;
    // Right and bottom are clamped before left and top, so a frame larger than the area ends with
    // its top-left corner inside the area.
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QMargins TCentreOverParent::FrameNow() const
{
    const QWindow* window = dialog_->windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void TCentreOverParent::Centre()
{
    const QWidget* parent = dialog_->parentWidget() ? dialog_->parentWidget()->window() : nullptr;
    if (!parent)
        return;
    const QMargins frame = FrameNow();
    assumed_ = frame.isNull() ? lastFrame_ : frame;
    // The client area is placed, inside the frame assumed: whether a window
    // manager takes a window's position for its frame or its client area
    // differs from one window manager and one showing to the next.
    QPoint frameAt = FramePosition(parent->frameGeometry(), dialog_->size(), assumed_);
    if (const QScreen* screen = parent->screen()) {
        const QSize whole = dialog_->size().grownBy(assumed_);
        frameAt = KeptWithin(QRect(frameAt, whole), screen->availableGeometry()).topLeft();
    }
    // setGeometry places the client area, so the frame position is shifted by the left and top
    // margins.
    dialog_->setGeometry(QRect(frameAt + QPoint(assumed_.left(), assumed_.top()), dialog_->size()));
}

bool TCentreOverParent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dialog_) {
        if (event->type() == QEvent::Show) {
            // Before the window is mapped: the dialog appears in its place.
            framePending_ = true;
            Centre();
        } else if (framePending_ && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Move ||
                                     event->type() == QEvent::Resize)) {
            const QMargins frame = FrameNow();
            if (!frame.isNull()) {
                framePending_ = false;
                lastFrame_ = frame;
                if (frame != assumed_)
                    Centre();
            }
        } else if (event->type() == QEvent::Hide) {
            framePending_ = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

#pragma once

#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

class QWidget;

// Shows a dialog centred over its parent window, frame included. The parent
// may have no frame at all (the main window has none), so the toolkit's own
// placement, which guesses the parent's frame, is not used. The dialog's own
// frame is known only once a window manager has framed it: until then the
// one seen last is assumed, and the dialog is centred again as soon as the
// real one is known, once per showing. A dialog that would reach beyond its
// parent's screen is moved back onto it.
class TCentreOverParent : public QObject {
    Q_OBJECT
public:
    // Installs itself on the dialog, which owns it.
    explicit TCentreOverParent(QWidget* dialog);

    // Where the frame's top-left corner goes: the frame (client plus frame
    // margins) centred over the parent's frame rectangle; an odd difference
    // leaves the extra pixel right and below, a negative one is truncated
    // toward zero.
    static QPoint FramePosition(const QRect& parentFrame, const QSize& client, const QMargins& frame);

    // `frame` moved as little as needed to lie within `area` (the screen's
    // free area): a dialog centred over a window near the screen's edge
    // (the main window starts in its top left corner) would otherwise lose
    // its top or side; one larger than the area keeps its top left corner in
    // it.
    static QRect KeptWithin(const QRect& frame, const QRect& area);

    // Places the dialog now.
    void Centre();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins FrameNow() const;

    QWidget* dialog_;
    QMargins assumed_; // the frame the last placement assumed
    bool framePending_ = false;
    static QMargins lastFrame_; // of any dialog of the program, seen last
};

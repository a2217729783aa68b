/*
 * A self-painting push button. PaintFace draws the face, edges, focus marks, glyph and caption,
 * and hands the glyph layout and state images to the TButtonGlyph member. A standard kind presets
 * roles, caption, modal result and glyph from kKinds and KindBitmap, and Kind() reverts to
 * bkCustom once any of them drifts. Mouse clicks, the Esc shortcut and Enter all reach Click
 * through clicked(); Click handles help, close or the modal result before raising OnClick. Which
 * button answers Enter is recomputed on every focus change in the application.
 */
#include "widgets/TBitBtnWithColor.h"

#include "platform/desktop/SystemColors.h"
#include "widgets/KindBitmaps.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <array>
#include <exception>

namespace {

// One row per kind, indexed by the kind's enumerator value; a modal result of 0 ends no dialog.
struct KindInfo {
    const char* caption;
    int modalResult;
};

// Captions and modal results of the standard kinds, in kind order.
constexpr std::array<KindInfo, 11> kKinds = {{
    {"", 0},
    {"OK", 1},
    {"Cancel", 2},
    {"&Help", 0},
    {"&Yes", 6},
    {"&No", 7},
    {"&Close", 0},
    {"Abort", 3},
    {"&Retry", 4},
    {"&Ignore", 5},
    {"&All", 8},
}};

// OK and Yes take the default role, and Cancel and No the cancel role. Kind() compares the current
// roles with these.
bool KindIsDefault(TBitBtnWithColorKind k)
{
    return k == bkOK || k == bkYes;
}
bool KindIsCancel(TBitBtnWithColorKind k)
{
    return k == bkCancel || k == bkNo;
}
// Indexes kKinds directly; kind_ only holds values that SetKind accepted, and those lie inside the
// table.
const KindInfo& Info(TBitBtnWithColorKind k)
{
    return kKinds[static_cast<std::size_t>(k)];
}

// The one-pixel outline of r (all pixels of r's border).
void FrameRect(QPainter& p, const QRect& r, const QColor& c)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

// One ring of a 3-D edge: light on the top and left, dark on the bottom and
// right (the dark sides own the top-right and bottom-left corners).
void EdgeRing(QPainter& p, const QRect& r, const QColor& light, const QColor& dark)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), light);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), light);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), dark);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), dark);
}

// The raised edge of a button, two pixels wide.
void RaisedEdge(QPainter& p, const QRect& r)
{
    EdgeRing(p, r, ToQColor(cl3DLight), QColor(0, 0, 0));
    EdgeRing(p, r.adjusted(1, 1, -1, -1), ToQColor(clBtnHighlight), ToQColor(clBtnShadow));
}

// A dotted rectangle that inverts every other pixel of r's border.
void FocusRect(QPainter& p, const QRect& r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(QColor(255, 255, 255), 1));
    // XOR with white inverts each pixel, so drawing the same rectangle twice restores it. The top
    // and bottom rows take every other pixel counted from the left corner, and the side loop
    // leaves out both corner rows. The equality checks keep a one-pixel-high or one-pixel-wide
    // rectangle from inverting a pixel twice.
    for (int x = r.left(); x <= r.right(); ++x) {
        if ((x - r.left()) % 2 == 0) {
            p.drawPoint(x, r.top());
            if (r.bottom() != r.top())
                p.drawPoint(x, r.bottom());
        }
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        if ((y - r.top()) % 2 == 0) {
            p.drawPoint(r.left(), y);
            if (r.right() != r.left())
                p.drawPoint(r.right(), y);
        }
    }
    p.restore();
}

} // namespace

// Empty until the program assigns it; HelpClick still counts a found context as handled.
std::function<void(int)> TBitBtnWithColor::ShowHelpContext;

TBitBtnWithColor::TBitBtnWithColor(QWidget* parent)
    : QPushButton(parent)
{
    // Qt's automatic default (a focused button in a dialog becomes the
    // default for a while) would change Default behind our back; the focused
    // button answers Enter through ActiveDefault instead.
    setAutoDefault(false);
    glyph_.OnChange = [this](void*) { update(); };
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
    // Any focus change in the application can move the Enter role, not only this button's own
    // focus events.
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActiveDefault(); });
}

TBitBtnWithColor::~TBitBtnWithColor() = default;

void TBitBtnWithColor::SetCaption(const QString& caption)
{
    if (caption != text())
        setText(caption);
    update();
}

void TBitBtnWithColor::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    SetGlyph(QImage(glyph_.SourceBitmap())); // the cached images carry the old colour
    update();
}

void TBitBtnWithColor::SetFontColor(TColor color)
{
    if (color == fontColor_)
        return;
    fontColor_ = color;
    update();
}

void TBitBtnWithColor::SetGlyph(const QImage& glyph)
{
    glyph_.SetGlyph(glyph);
    glyphModified_ = true;
    update();
}

TBitBtnWithColorKind TBitBtnWithColor::Kind() const
{
    // A standard kind is kept only while the default role, cancel role, modal result and glyph all
    // still match what SetKind set. Once kind_ is overwritten it stays bkCustom, even if those
    // values are later set back.
    if (kind_ != bkCustom) {
        const bool kept = Default() == KindIsDefault(kind_) && cancel_ == KindIsCancel(kind_) &&
                          modalResult_ == Info(kind_).modalResult && !glyphModified_;
        if (!kept)
            kind_ = bkCustom;
    }
    return kind_;
}

void TBitBtnWithColor::SetKind(TBitBtnWithColorKind kind)
{
    // Kinds outside kKinds are ignored. Choosing bkCustom only relabels the button and keeps its
    // caption, roles, result and glyph.
    if (kind == kind_ || static_cast<std::size_t>(kind) >= kKinds.size())
        return;
    if (kind != bkCustom) {
        SetDefault(KindIsDefault(kind));
        SetCancel(KindIsCancel(kind));
        SetCaption(QString::fromLatin1(Info(kind).caption));
        modalResult_ = Info(kind).modalResult;
        glyph_.SetGlyph(KindBitmap(kind));
        // The count is forced to 2 after the glyph engine's own guess from the picture's shape.
        // The glyph is set on glyph_ directly, which leaves glyphModified_ alone, and the flag is
        // then cleared so Kind() keeps the new kind.
        SetNumGlyphs(2);
        glyphModified_ = false;
    }
    kind_ = kind;
    update();
}

void TBitBtnWithColor::SetLayout(TButtonLayout layout)
{
    if (layout == layout_)
        return;
    layout_ = layout;
    update();
}

void TBitBtnWithColor::SetMargin(int margin)
{
    if (margin == margin_ || margin < -1)
        return;
    margin_ = margin;
    update();
}

void TBitBtnWithColor::SetNumGlyphs(int n)
{
    if (n > 4)
        n = 4;
    if (n == glyph_.NumGlyphs())
        return;
    glyph_.SetNumGlyphs(n);
    update();
}

void TBitBtnWithColor::SetSpacing(int spacing)
{
    if (spacing == spacing_)
        return;
    spacing_ = spacing;
    update();
}

void TBitBtnWithColor::SetStyle(TButtonStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    update();
}

void TBitBtnWithColor::SetDefault(bool value)
{
    default_ = value;
    // default_ mirrors QPushButton's own flag, and the Enter role is recomputed from it.
    setDefault(value);
    UpdateActiveDefault();
}

void TBitBtnWithColor::SetCancel(bool value)
{
    cancel_ = value;
    // The shortcut is parented to the button, so it is deleted along with it. Turning the role off
    // deletes it at once, so Esc stops clicking.
    if (value && !cancelKey_) {
        cancelKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        cancelKey_->setContext(Qt::WindowShortcut);
        connect(cancelKey_, &QShortcut::activated, this, [this] {
            if (isEnabled())
                click();
        });
    } else if (!value && cancelKey_) {
        delete cancelKey_;
        cancelKey_ = nullptr;
    }
}

void TBitBtnWithColor::SetButtonStyle(bool activeDefault)
{
    if (activeDefault == activeDefault_)
        return;
    activeDefault_ = activeDefault;
    // repaint draws immediately rather than waiting for the event loop.
    repaint();
}

void TBitBtnWithColor::UpdateActiveDefault()
{
    bool answersEnter = hasFocus();
    // Example: a default button keeps the role while a line edit in its window has the focus, and
    // loses it when another push button there takes the focus. Focus in another window does not
    // take the role away.
    if (!answersEnter && default_) {
        const QWidget* focus = QApplication::focusWidget();
        const bool otherButton = focus && focus != this && focus->window() == window() &&
                                 qobject_cast<const QPushButton*>(focus) != nullptr;
        answersEnter = !otherButton;
    }
    SetButtonStyle(answersEnter);
}

bool TBitBtnWithColor::HelpClick()
{
    for (QWidget* w = this; w; w = w->parentWidget()) {
        const int context = w->property("HelpContext").toInt();
        if (context != 0) {
            if (ShowHelpContext)
                ShowHelpContext(context);
            // Returns true even without a help system, so the click counts as handled and OnClick
            // is not raised. When no context is found, the click goes on as a plain one.
            return true;
        }
    }
    return false;
}

void TBitBtnWithColor::Click()
{
    if (kind_ == bkHelp && HelpClick())
        return;
    if (kind_ == bkClose) {
        QWidget* form = window();
        // window() is the button itself when it has no parent window; then the click goes on as a
        // plain click.
        if (form && form != this) {
            form->close();
            return;
        }
    }
    if (modalResult_ != 0) {
        // Only a modal QDialog receives the result; otherwise the click just raises OnClick.
        if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && dialog->isModal())
            dialog->done(modalResult_);
    }
    Raise(OnClick, this);
}

TGlyphState TBitBtnWithColor::CurrentState() const
{
    if (!isEnabled())
        return gsDisabled;
    return isDown() ? gsDown : gsUp;
}

void TBitBtnWithColor::PaintFace(QPainter& canvas)
{
    const QRect client = rect();
    QRect r = client;
    const bool pressed = isDown();
    const TGlyphState state = CurrentState();

    // A one-pixel frame marks the button that answers Enter or has the focus, and everything else
    // is drawn inside it.
    if (activeDefault_ || hasFocus()) {
        FrameRect(canvas, r, ToQColor(clWindowFrame));
        r.adjust(1, 1, -1, -1);
    }
    // Pressed: a flat shadow outline with the face inside and the content one pixel in. Raised:
    // the two-pixel edge, the face inside it, and the content one more pixel in.
    if (pressed) {
        FrameRect(canvas, r, ToQColor(clBtnShadow));
        canvas.fillRect(r.adjusted(1, 1, -1, -1), ToQColor(color_));
        r.adjust(1, 1, -1, -1);
    } else {
        RaisedEdge(canvas, r);
        r.adjust(2, 2, -2, -2);
        canvas.fillRect(r, ToQColor(color_));
        r.adjust(1, 1, -1, -1);
    }
    // An active-default button lays out its content over nearly the whole client area, ignoring
    // the edge insets.
    if (activeDefault_)
        r = client.adjusted(1, 1, -1, -1);

    canvas.setFont(font());
    canvas.setPen(ToQColor(fontColor_));
    if (pressed)
        r.translate(1, 1);
    try {
        // A failure while building or painting the glyph only logs a warning, so the focus
        // rectangle is still drawn.
        glyph_.PaintContent(canvas, r, Caption(), layout_, margin_, spacing_, state, color_);
    } catch (const std::exception& e) {
        qWarning("TBitBtnWithColor: cannot paint the glyph: %s", e.what());
    }

    // Drawn last because it XORs over whatever the face and content left.
    if (activeDefault_)
        FocusRect(canvas, client.adjusted(4, 4, -4, -4));
}

void TBitBtnWithColor::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    PaintFace(canvas);
}

void TBitBtnWithColor::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // The glyph state depends on the enabled flag, and the layout depends on the font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
        update();
}

void TBitBtnWithColor::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    UpdateActiveDefault();
    Raise(OnEnter, this);
}

void TBitBtnWithColor::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    UpdateActiveDefault();
    Raise(OnExit, this);
}

void TBitBtnWithColor::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    // Keypad Enter carries KeypadModifier, which is masked off so it counts as plain Enter. Only
    // the button that answers Enter handles it here; other keys go to Qt's handling.
    if (enter && mods == Qt::NoModifier && activeDefault_) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TBitBtnWithColor::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click presses the button again.
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(), event->globalPosition(),
                      event->button(), event->buttons(), event->modifiers());
    // The base double-click handler is not called; the press starts a new click like a single
    // press.
    mousePressEvent(&press);
}

void TBitBtnWithColor::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    UpdateActiveDefault();
    try {
        // Builds the image for the current state before the first paint; a failure only warns.
        glyph_.MakeStateImage(CurrentState(), color_);
    } catch (const std::exception& e) {
        qWarning("TBitBtnWithColor: cannot build the glyph: %s", e.what());
    }
}

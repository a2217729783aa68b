/*
 * Paints the scoreboard window from its model and layout, and manages its normal and full-screen
 * geometry. The constructor hooks the model's OnChanged to ModelChanged. ModelChanged turns the
 * reported part bits into repaint regions of the current layout, or relays out everything when a
 * row came or went; a resize relays out too. paintEvent draws every part from the model's ready
 * texts. DrawLine and DrawNumber size each font for its box from metrics taken once at one
 * reference pixel size. ShowOn, SetFullScreen and CoverScreen keep normal_ as the geometry to
 * return to after full screen.
 */
#include "scoreboard/TScoreboard.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Sizes are measured once at this pixel size and scaled: text grows in
// proportion to its font.
constexpr int ReferencePixels = 200;

// Prefers the listed families in order; the size is truncated to whole pixels and never goes below
// 1.
QFont BoardFont(qreal pixelSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica")});
    f.setBold(bold);
    f.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
    return f;
}

// The height of the digits, per pixel of font size.
qreal DigitHeightRatio()
{
    // Measured once, on first use, from the bold font the numbers use; the tight box is the ink
    // the ten digits take, without the line's leading.
    static const qreal ratio = [] {
        const QFontMetricsF m(BoardFont(ReferencePixels, true));
        return m.tightBoundingRect(QStringLiteral("0123456789")).height() / ReferencePixels;
    }();
    return ratio;
}

// Caption and title text drawn in one line as large as `box` allows, cut
// short with "…" where even half that size would not fit.
void DrawLine(QPainter& p, const QRectF& box, const QString& text, const QColor& color, bool bold, Qt::Alignment align)
{
    if (text.isEmpty() || box.isEmpty())
        return;
    const QFontMetricsF ref(BoardFont(ReferencePixels, bold));
    const qreal lineRatio = (ref.ascent() + ref.descent()) / ReferencePixels;
    // The factor 0.9 leaves a tenth of the box's height as air around the line.
    const qreal byHeight = 0.9 * box.height() / lineRatio;
    const qreal byWidth = box.width() / (ref.horizontalAdvance(text) / ReferencePixels);
    // Fits the height unless the text is then too wide; it then shrinks to the width, but not
    // below half the height-fitted size, and elidedText cuts what is left. Say byHeight is 40:
    // with byWidth 30 the size is 30; with byWidth 15 it is 20 and the text is elided.
    const qreal size = byWidth < byHeight ? std::max(byWidth, byHeight / 2) : byHeight;
    const QFont font = BoardFont(size, bold);
    const QFontMetricsF m(font);
    const QString shown = m.elidedText(text, Qt::ElideRight, box.width());
    const qreal width = m.horizontalAdvance(shown);
    // Only AlignHCenter is honoured; any other alignment draws from the box's left edge.
    const qreal x = align & Qt::AlignHCenter ? box.center().x() - width / 2 : box.left();
    // Centres the line's ascent plus descent in the box; the baseline lies one ascent below that
    // line's top.
    const qreal baseline = box.top() + (box.height() - (m.ascent() + m.descent())) / 2 + m.ascent();
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(x, baseline), shown);
}

// A number centred in `box`, its digits as high as the box allows.
void DrawNumber(QPainter& p, const QRectF& box, const QString& text, const QColor& color)
{
    if (text.isEmpty() || box.isEmpty())
        return;
    // The same size rule the class offers publicly as NumberFontSize.
    const QFont font = TScoreboard::NumberFont(TScoreboard::NumberFontSize(text, box.size()));
    const QFontMetricsF m(font);
    const qreal digits = DigitHeightRatio() * font.pixelSize();
    const qreal x = box.center().x() - m.horizontalAdvance(text) / 2;
    p.setFont(font);
    p.setPen(color);
    // Digits stand on the baseline, so a baseline half their height below the box's centre centres
    // their ink vertically.
    p.drawText(QPointF(x, box.center().y() + digits / 2), text);
}

// The model holds UTF-8 std::strings; each is converted here for drawing.
QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

TScoreboard::TScoreboard(TScoreboardModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , model_(model)
    , zoneColors_{QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0)}
{
    setWindowTitle(QStringLiteral("Scoreboard"));
    setMinimumSize(320, 180);
    // The main window's closing ends the program, whether or not the board
    // is shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    // paintEvent fills its whole rectangle black itself, so Qt need not clear the background
    // before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Takes the model's single OnChanged slot; the destructor empties it again, because the model
    // outlives the board and would otherwise call into a destroyed widget.
    model_.OnChanged = [this](unsigned parts) { ModelChanged(parts); };
    // A first layout for the widget's present size; resizeEvent replaces it once the window has
    // its real size.
    Relayout();
}

TScoreboard::~TScoreboard()
{
    model_.OnChanged = nullptr;
}

qreal TScoreboard::NumberFontSize(const QString& text, const QSizeF& box)
{
    const QFontMetricsF ref(NumberFont(ReferencePixels));
    // 0.86 of the box's height goes to the digits' ink. With a box 100 high and digits 0.7 of the
    // pixel size, byHeight is 0.86 · 100 / 0.7 ≈ 122.9.
    const qreal byHeight = 0.86 * box.height() / DigitHeightRatio();
    const qreal advance = ref.horizontalAdvance(text) / ReferencePixels;
    // advance is the text's width per pixel of font size; an empty text has none, and then only
    // the height counts. 0.96 keeps a little room at the sides.
    const qreal byWidth = advance > 0 ? 0.96 * box.width() / advance : byHeight;
    // The smaller of the two fits, floored to whole pixels.
    return std::floor(std::min(byHeight, byWidth));
}

QFont TScoreboard::NumberFont(qreal pixelSize)
{
    return BoardFont(pixelSize, true);
}

void TScoreboard::SetZoneColors(const QColor& low, const QColor& ok, const QColor& high)
{
    const std::array<QColor, 3> colors{low, ok, high};
    // Unchanged colours repaint nothing; changed ones repaint only the rate cell, the one place
    // they are used.
    if (colors == zoneColors_)
        return;
    zoneColors_ = colors;
    update(layout_.Rate.Whole().toAlignedRect());
}

void TScoreboard::ShowOn(QScreen* screen, const QRect& normal, bool fullScreen, bool activate)
{
    setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    // Leaves full screen first, so the geometry set below applies to a normal window.
    if (isVisible() && isFullScreen())
        showNormal();
    if (screen) {
        // winId() creates the native window, so that windowHandle() below is not null.
        winId(); // the native window, to put it on the screen
        windowHandle()->setScreen(screen);
    }
    setGeometry(normal);
    // Kept as the geometry that leaving full screen restores.
    normal_ = normal;
    if (fullScreen) {
        showFullScreen();
        CoverScreen();
    } else {
        showNormal();
    }
    if (activate) {
        raise();
        activateWindow();
    }
}

void TScoreboard::SetFullScreen(bool on)
{
    if (on == isFullScreen())
        return;
    if (on) {
        // Remembers where the window was, for the way back from full screen.
        normal_ = geometry();
        showFullScreen();
        CoverScreen();
    } else {
        showNormal();
        // Without a window manager the window keeps the screen's size.
        if (normal_.isValid() && geometry() != normal_)
            setGeometry(normal_);
    }
}

void TScoreboard::CoverScreen()
{
    // A window manager gives a full-screen window its screen; without one
    // nobody does, and the window would stay as large as before.
    // A framed window has a window manager, which is not to be raced: it
    // would take the geometry for a normal window's. (Through the native
    // window: the widget's own setGeometry would end the full-screen state.)
    QWindow* window = windowHandle();
    if (!window || !window->frameMargins().isNull())
        return;
    if (const QScreen* s = screen(); s && geometry() != s->geometry())
        window->setGeometry(s->geometry());
}

QRect TScoreboard::NormalGeometry() const
{
    // While full screen, geometry() is the screen's, so the remembered normal_ is returned; an
    // invalid normal_ falls back to the current geometry.
    return isFullScreen() && normal_.isValid() ? normal_ : geometry();
}

bool TScoreboard::FullScreen() const
{
    return isFullScreen();
}

void TScoreboard::ModelChanged(unsigned parts)
{
    // A layout change moves every rectangle, so everything is relaid and repainted, and the other
    // bits need no look.
    if (parts & TScoreboardModel::PartLayout) {
        Relayout();
        update();
        return;
    }
    // Collects the changed parts' rectangles, rounded outward to whole pixels; a hidden cell's
    // rectangle is empty and adds nothing.
    QRegion dirty;
    if (parts & TScoreboardModel::PartTitle)
        dirty += layout_.Title.toAlignedRect();
    if (parts & TScoreboardModel::PartCount)
        dirty += layout_.Count.Whole().toAlignedRect();
    if (parts & TScoreboardModel::PartRate)
        dirty += layout_.Rate.Whole().toAlignedRect();
    if (parts & TScoreboardModel::PartShift)
        dirty += layout_.Shift.Whole().toAlignedRect();
    if (parts & TScoreboardModel::PartPace) {
        dirty += layout_.Expected.Whole().toAlignedRect();
        dirty += layout_.Difference.Whole().toAlignedRect();
    }
    if (!dirty.isEmpty())
        update(dirty);
}

void TScoreboard::Relayout()
{
    // The layout depends on the model's rows as well as on the size, so both a resize and a
    // PartLayout change call this.
    layout_ = TScoreboardLayout::For(size(), model_.ShowsShift(), model_.ShowsTarget());
}

void TScoreboard::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Relayout();
}

QColor TScoreboard::RateColor() const
{
    // A rate without a zone (None) is drawn white.
    switch (model_.RateZone()) {
    case TRateZone::Low:
        return zoneColors_[0];
    case TRateZone::Ok:
        return zoneColors_[1];
    case TRateZone::High:
        return zoneColors_[2];
    case TRateZone::None:
        break;
    }
    return Qt::white;
}

void TScoreboard::DrawCell(QPainter& p, const TBoardCell& cell, const QString& caption, const QString& value,
                           const QColor& color) const
{
    DrawLine(p, cell.Caption, caption, QColor(176, 176, 176), false, Qt::AlignHCenter);
    DrawNumber(p, cell.Value, value, color);
}

void TScoreboard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The whole background is filled on every paint; the painter's clip keeps a partial update
    // inside its dirty region.
    p.fillRect(rect(), Qt::black);

    DrawLine(p, layout_.Title, Text(model_.Title()), Qt::white, true, Qt::AlignHCenter);

    QColor countColor = CountColor();
    QColor captionColor(176, 176, 176);
    // Lost turns the count grey; Stoppage paints the count's whole cell amber, with the count and
    // its caption in black on it.
    switch (model_.Face()) {
    case TScoreboardModel::TFace::Lost:
        countColor = LostColor();
        break;
    case TScoreboardModel::TFace::Stoppage:
        p.fillRect(layout_.Count.Whole(), StoppageColor());
        countColor = Qt::black;
        captionColor = Qt::black;
        break;
    case TScoreboardModel::TFace::Counting:
        break;
    }
    if (model_.ShowsShift())
        DrawLine(p, layout_.Count.Caption, QStringLiteral("Total"), captionColor, false, Qt::AlignHCenter);
    DrawNumber(p, layout_.Count.Value, Text(model_.CountText()), countColor);

    if (model_.ShowsShift())
        DrawCell(p, layout_.Shift, Text(model_.ShiftCaption()), Text(model_.ShiftCountText()), Qt::white);
    DrawCell(p, layout_.Rate, Text(model_.RateCaption()), Text(model_.RateText()), RateColor());
    // Expected and Difference get rectangles only when the shift row is there too; ShowsTarget
    // implies ShowsShift, so the two always agree.
    if (model_.ShowsTarget()) {
        DrawCell(p, layout_.Expected, QStringLiteral("Expected by now"), Text(model_.ExpectedText()), Qt::white);
        DrawCell(p, layout_.Difference, Text(model_.DifferenceCaption()), Text(model_.DifferenceText()),
                 model_.Behind() ? BehindColor() : AheadColor());
    }
}

void TScoreboard::keyPressEvent(QKeyEvent* e)
{
    // Modifiers must be none exactly, so Shift+F11 or Ctrl+Esc go on to the base class.
    if (e->key() == Qt::Key_F11 && e->modifiers() == Qt::NoModifier) {
        SetFullScreen(!isFullScreen());
        return;
    }
    // Esc acts only in full screen; otherwise it goes on like any other key.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && isFullScreen()) {
        SetFullScreen(false);
        return;
    }
    QWidget::keyPressEvent(e);
}

void TScoreboard::closeEvent(QCloseEvent* e)
{
    // Accepting lets the close go ahead; OnClosed is told afterwards.
    e->accept();
    if (OnClosed)
        OnClosed();
}

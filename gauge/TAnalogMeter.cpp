#include "gauge/TAnalogMeter.h"

#include "platform/desktop/SystemColors.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

// Bitwise raster operations on two equally sized 32-bit surfaces; the alpha
// byte stays opaque.
template <class Op> void Combine(QImage& dst, const QImage& src, Op op)
{
    if (dst.size() != src.size())
        return;
    for (int y = 0; y < dst.height(); ++y) {
        auto* d = reinterpret_cast<quint32*>(dst.scanLine(y));
        const auto* s = reinterpret_cast<const quint32*>(src.constScanLine(y));
        for (int x = 0; x < dst.width(); ++x)
            d[x] = op(d[x], s[x]) | 0xFF000000u;
    }
}

} // namespace

TAnalogMeter::TAnalogMeter(QWidget* parent)
    : QWidget(parent)
{
    Sender = static_cast<void*>(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(MinWidth, MinHeight);
    setMouseTracking(true);
    FFace.Font = QWidget::font();
    FMask.Font = FFace.Font;
    FMask.Font.setStyleStrategy(QFont::NoAntialias);
    resize(121, 117);
}

TAnalogMeter::~TAnalogMeter() = default;

void TAnalogMeter::SetFont(const QFont& f)
{
    if (&f == &FFace.Font)
        return;
    FFace.Font = f;
    FMask.Font = f;
    FMask.Font.setStyleStrategy(QFont::NoAntialias); // the mask holds two colours only
    FMask.FontColor = FFace.FontColor;
    SetCharHeight(QFontMetrics(f).height());
    if (ShowValue() || ShowTicksScale() || !Caption().empty())
        Redraw();
}

void TAnalogMeter::SetBackGround(const QImage& picture)
{
    FBackGround = picture.convertToFormat(QImage::Format_RGB32);
    FBackGround.setDevicePixelRatio(1.0);
    Redraw();
}

TColor TAnalogMeter::ShadowColor() const
{
    return Color() == clBtnShadow ? cl3DLight : clBtnShadow;
}

TColor TAnalogMeter::KnobColor() const
{
    if (LowZoneValue() > Min() && Value() <= LowZoneValue())
        return LowZoneColor();
    if (HighZoneValue() < Max() && Value() >= HighZoneValue())
        return HighZoneColor();
    return OKZoneColor();
}

QString TAnalogMeter::ValueText(float v) const
{
    // The readout erased is the one drawn before: keep the last two.
    const char separator = GaugeDecimalSeparator();
    for (const TValueText& t : FValueTexts)
        if (t.Valid && t.Value == v && t.Precision == ValuePrecision() && t.Digits == ValueDigits() &&
            t.Separator == separator)
            return t.Text;
    TValueText& t = FValueTexts[FNextValueText];
    FNextValueText = 1 - FNextValueText;
    t = {true,          v,         ValuePrecision(),
         ValueDigits(), separator, Text(FormatFloatFixed(v, ValuePrecision(), ValueDigits(), separator))};
    return t.Text;
}

// ---- size -------------------------------------------------------------

void TAnalogMeter::resizeEvent(QResizeEvent* e)
{
    HandleResize(width(), height());
    QWidget::resizeEvent(e);
}

void TAnalogMeter::CorrectSize(int w, int h)
{
    if (width() != w || height() != h)
        resize(w, h);
}

void TAnalogMeter::ResizeSurfaces()
{
    const int w = Width(), h = Height();
    FFace.Resize(w, h, devicePixelRatioF());
    // The picture keeps its pixels at the top-left corner; what it does not
    // cover becomes white.
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (!FBackGround.isNull()) {
        QPainter p(&picture);
        p.drawImage(0, 0, FBackGround);
    }
    FBackGround = picture;
}

void TAnalogMeter::SizeMaskSurfaces()
{
    // The mask and the composition exist only while the picture is shown.
    const bool shown = ShowBackground();
    const qreal dpr = devicePixelRatioF();
    if (shown ? FMask.Image().size() == FFace.Image().size() && FMask.Image().devicePixelRatio() == dpr
              : FMask.IsEmpty())
        return;
    for (TGaugeCanvas* c : {&FMask, &FInvMask, &FCompose})
        c->Resize(shown ? Width() : 0, shown ? Height() : 0, dpr);
}

// ---- layers -----------------------------------------------------------

template <class Steps> void TAnalogMeter::DrawLayer(Steps steps)
{
    FComposed = false;
    if (FFace.IsEmpty())
        return; // no size yet
    FFace.Begin();
    if (Masked())
        FMask.Begin();
    steps();
    FFace.End();
    FMask.End();
}

void TAnalogMeter::DrawStaticLayer()
{
    SizeMaskSurfaces();
    FPresentAll = true;
    FUnderlay.Valid = false;
    FUnderlay.StaticFresh = true;
    DrawLayer([this] {
        DrawFace();
        if (ShowZones())
            DrawZones();
    });
}

void TAnalogMeter::DrawDynamicLayer()
{
    DrawLayer([this] {
        bool sameInputs = false;
        const bool replayed = DrawValueFreeSteps(sameInputs);
        FTouched = QRect();
        // Right after the static layer the readout's place holds what lies
        // beneath it already; the underlay is made when a value alone changes.
        if (ShowValue() && !FUnderlay.StaticFresh) {
            MakeUnderlay();
            EraseValueText();
        }
        FUnderlay.StaticFresh = false;
        DrawNeedle();
        if (ShowValue())
            DrawValueText();
        if (ShowFrame())
            DrawFrame();
        // A replay with the inputs of the layer before changes pixels only
        // where the value steps drew then or now.
        if (replayed && sameInputs && !ShowFrame())
            FPresentRect |= FTouchedBefore | FTouched;
        else
            FPresentAll = true;
        FTouchedBefore = FTouched;
    });
}

void TAnalogMeter::RunValueFreeSteps()
{
    DrawScaleArc();
    if (ShowTicks() && TickCount() > 1)
        DrawTicks();
    if (ShowTicksScale() && TickCount() > 1)
        DrawTickLabels();
    if (!Caption().empty())
        DrawCaption();
}

TAnalogMeter::TValueFreeInputs TAnalogMeter::ValueFreeInputs() const
{
    TValueFreeInputs in;
    in.W = Width();
    in.H = Height();
    in.Dpr = FFace.Image().devicePixelRatio();
    in.Layout = Layout();
    in.Scale = Scale();
    in.LogScale = LogScale();
    in.Color = Color();
    in.TickColor = TickColor();
    in.FontColor = FFace.FontColor;
    in.ShowZones = ShowZones();
    in.ShowTicks = ShowTicks();
    in.ShowTicksScale = ShowTicksScale();
    in.TickValAbbr = TickValAbbr();
    in.TickCount = TickCount();
    in.TickPrecision = TickPrecision();
    in.TickDigits = TickDigits();
    in.Separator = ShowTicksScale() ? GaugeDecimalSeparator() : '.';
    in.Caption = Caption();
    in.CaptionPosition = CaptionPosition();
    in.CaptionVertAdj = CaptionVertAdj();
    in.CharHeight = CharHeight();
    in.Font = FFace.Font;
    return in;
}

bool TAnalogMeter::DrawValueFreeSteps(bool& sameInputs)
{
    TValueFreeCache& c = FValueFree;
    TValueFreeInputs in = ValueFreeInputs();
    sameInputs = c.Known && in == c.Inputs;
    if (!sameInputs) {
        c.Inputs = std::move(in);
        c.Known = true;
        c.Probed = false;
        c.Snapshot.Clear();
    }
    const bool replayable = FSnapshotsEnabled && !Masked();
    // Inputs seen twice in a row are likely to stay: try a snapshot, when a
    // value alone changes (the redraw it is for; a start never needs it).
    if (replayable && sameInputs && !c.Probed && !FUnderlay.StaticFresh)
        ProbeValueFreeSteps();
    if (!replayable || c.Snapshot.Empty()) {
        RunValueFreeSteps();
        return false;
    }
    FFace.End();
    c.Snapshot.Apply(FFace.Image());
    TGaugeCanvas::TState s = c.StateAfter;
    if (!c.MovesPen) {
        s.X = FFace.State().X;
        s.Y = FFace.State().Y;
    }
    FFace.SetState(s);
    return true;
}

void TAnalogMeter::ProbeValueFreeSteps()
{
    // Run the steps on an all-black and an all-white surface of the face's
    // size, from the face's drawing state; the pen position starts off the
    // surface, to see whether the steps move it.
    constexpr int kNowhere = -0x40000000;
    FValueFree.Probed = true;
    FFace.End();
    const TGaugeCanvas::TState before = FFace.State();
    QImage face = std::move(FFace.Image());
    auto run = [&](Qt::GlobalColor fill) {
        QImage surface(face.size(), face.format());
        surface.setDevicePixelRatio(face.devicePixelRatio());
        surface.fill(fill);
        FFace.Image() = std::move(surface);
        TGaugeCanvas::TState s = before;
        s.X = s.Y = kNowhere;
        FFace.SetState(s);
        RunValueFreeSteps();
        FFace.End();
        return std::move(FFace.Image());
    };
    const QImage onBlack = run(Qt::black);
    const TGaugeCanvas::TState after = FFace.State();
    const QImage onWhite = run(Qt::white);
    if (FValueFree.Snapshot.Take(onBlack, onWhite)) {
        FValueFree.StateAfter = after;
        FValueFree.MovesPen = after.X != kNowhere || after.Y != kNowhere;
    }
    FFace.Image() = std::move(face);
    FFace.SetState(before);
}

void TAnalogMeter::MakeUnderlay()
{
    TUnderlay& u = FUnderlay;
    FFace.End();
    if (u.Valid && u.Inputs == FValueFree.Inputs && u.Image.size() == FFace.Image().size())
        return;
    // Draw both layers' value-free parts again on a surface of their own;
    // the mask is left alone.
    FMask.End();
    QImage mask = std::move(FMask.Image());
    FMask.Image() = QImage();
    const TGaugeCanvas::TState before = FFace.State();
    QImage face = std::move(FFace.Image());
    QImage surface(face.size(), face.format());
    surface.setDevicePixelRatio(face.devicePixelRatio());
    FFace.Image() = std::move(surface);
    DrawFace();
    if (ShowZones())
        DrawZones();
    RunValueFreeSteps();
    FFace.End();
    u.Image = std::move(FFace.Image());
    FFace.Image() = std::move(face);
    FFace.SetState(before);
    FMask.Image() = std::move(mask);
    u.Inputs = FValueFree.Inputs;
    u.Valid = true;
}

void TAnalogMeter::RestoreUnderlay(const QRect& logical)
{
    QImage& face = FFace.Image();
    const QImage& under = FUnderlay.Image;
    if (under.size() != face.size() || under.format() != face.format())
        return;
    const qreal dpr = face.devicePixelRatio();
    const int l = int(std::floor(logical.left() * dpr)), t = int(std::floor(logical.top() * dpr));
    const int r = int(std::ceil((logical.right() + 1) * dpr)), b = int(std::ceil((logical.bottom() + 1) * dpr));
    const QRect device = QRect(QPoint(l, t), QPoint(r - 1, b - 1)).intersected(face.rect());
    if (device.isEmpty())
        return;
    FFace.End();
    const int bytes = device.width() * 4;
    for (int y = device.top(); y <= device.bottom(); ++y)
        std::memcpy(face.scanLine(y) + qsizetype{device.left()} * 4,
                    under.constScanLine(y) + qsizetype{device.left()} * 4, std::size_t(bytes));
}

// ---- presentation -------------------------------------------------------

void TAnalogMeter::Compose()
{
    FComposed = true;
    if (!Masked() || FCompose.IsEmpty())
        return;
    // 1. the inverse of the mask
    FInvMask.End();
    FInvMask.Image() = FMask.Image().copy();
    FInvMask.Image().invertPixels();
    // 2. the picture, over white where it does not reach
    FCompose.Image().fill(Qt::white);
    {
        QPainter p(&FCompose.Image());
        p.drawImage(QPointF(0, 0), FBackGround);
    }
    // 3. the picture where the mask is black
    Combine(FCompose.Image(), FInvMask.Image(), [](quint32 d, quint32 s) { return d & s; });
    // 4. the face where the mask is white
    Combine(FFace.Image(), FMask.Image(), [](quint32 d, quint32 s) { return d & s; });
    // 5. both together
    Combine(FCompose.Image(), FFace.Image(), [](quint32 d, quint32 s) { return d | s; });
}

const QImage& TAnalogMeter::PresentedImage() const
{
    return Masked() ? FCompose.Image() : FFace.Image();
}

void TAnalogMeter::Paint()
{
    // The finished image is made at once and shown at once; without a window
    // on the screen the next show presents it.
    Compose();
    if (isVisible()) {
        if (FPresentAll)
            repaint();
        else if (!FPresentRect.isEmpty())
            repaint(FPresentRect);
    }
    FPresentAll = false;
    FPresentRect = QRect();
}

void TAnalogMeter::paintEvent(QPaintEvent* e)
{
    if (FFace.IsEmpty())
        return;
    if (!qFuzzyCompare(FFace.Image().devicePixelRatio(), devicePixelRatioF())) {
        // Moved to a screen of another scale: redraw sharp for it.
        ResizeSurfaces();
        DrawStaticLayer();
        DrawDynamicLayer();
    }
    if (!FComposed)
        Compose();
    const QImage& image = PresentedImage();
    const QRect r = e->rect();
    const qreal dpr = image.devicePixelRatio();
    QPainter p(this);
    p.drawImage(QPointF(r.topLeft()), image, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
}

// ---- mouse --------------------------------------------------------------

void TAnalogMeter::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(Sender, e->button(), e->modifiers(), pos.x(), pos.y());
}

void TAnalogMeter::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(Sender, static_cast<Qt::MouseButton>(e->buttons().toInt()), e->modifiers(), pos.x(), pos.y());
}

void TAnalogMeter::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (OnMouseUp)
        OnMouseUp(Sender, e->button(), e->modifiers(), pos.x(), pos.y());
}

/*
 * Paints a day's history from a THistoryChartModel: bars of pieces per quarter hour against the
 * left scale, a running count line against the right one, shaded spans, hour ticks and a legend.
 * paintEvent paints in a fixed order, each layer over the ones before. Every position comes from
 * PlotRect, recomputed from the font and the model's two scales, through XOf, PiecesY and CountY.
 * SetModel replaces the model and schedules a repaint.
 */
#include "history/THistoryChart.h"

#include <QtCore/QLocale>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

const QColor THistoryChart::BarColor(32, 96, 192);
const QColor THistoryChart::CountColor(0, 140, 60);
const QColor THistoryChart::NextDayColor(230, 234, 242);

namespace {

const QColor kAxisColor(90, 90, 90);
const QColor kGridColor(222, 222, 222);
constexpr int kTick = 4;
constexpr int kGap = 6;

QString Number(std::int64_t v)
{
    // Numbers are grouped in the default locale, the same way whether they are measured or drawn.
    return QLocale().toString(static_cast<qlonglong>(v));
}

// Runs over the same values PaintAxes labels, 0 up to Max by Step, so the margin fits the widest
// drawn label.
int WidestLabel(const QFontMetrics& fm, const TChartScale& scale)
{
    int widest = 0;
    for (std::int64_t v = 0; v <= scale.Max; v += scale.Step)
        widest = std::max(widest, fm.horizontalAdvance(Number(v)));
    return widest;
}

// The plot's rectangle with whole-pixel edges.
QRectF Plot(const QRect& all, const QFontMetrics& fm, const THistoryChartModel& m, int legend)
{
    // The left margin holds the rotated title's height, a gap, the widest label, the tick and half
    // a gap; with a 16-pixel font and 30-pixel labels that is 16 + 6 + 30 + 4 + 3 = 59. The bottom
    // holds the tick, hour labels and legend with gaps. Width and height never go below one pixel.
    const int h = fm.height();
    const int left = h + kGap + WidestLabel(fm, m.PiecesScale()) + kTick + kGap / 2;
    const int right = kGap / 2 + kTick + WidestLabel(fm, m.CountScale()) + kGap + h;
    const int top = h / 2 + kGap;
    const int bottom = kTick + h + kGap + legend + kGap;
    return QRectF(QRect(all.left() + left, all.top() + top, std::max(1, all.width() - left - right),
                        std::max(1, all.height() - top - bottom)));
}

} // namespace

THistoryChart::THistoryChart(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent fills the whole widget with the base colour first, so Qt need not erase it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Base);
}

QColor THistoryChart::ShadeColor(TShadeKind kind)
{
    // Both shades use alpha 110, so what lies under a span shows through. Any other kind gets a
    // faint black.
    switch (kind) {
    case TShadeKind::Stoppage:
        return QColor(255, 176, 0, 110); // the amber of a stopped panel
    case TShadeKind::Loss:
        return QColor(120, 120, 120, 110); // the grey of a lost port
    }
    return QColor(0, 0, 0, 60);
}

QString THistoryChart::ShadeName(TShadeKind kind)
{
    switch (kind) {
    case TShadeKind::Stoppage:
        return QStringLiteral("Stoppage");
    case TShadeKind::Loss:
        return QStringLiteral("Port lost");
    }
    return {};
}

void THistoryChart::SetModel(THistoryChartModel model)
{
    model_ = std::move(model);
    update();
}

QSize THistoryChart::minimumSizeHint() const
{
    return {320, 200};
}

QSize THistoryChart::sizeHint() const
{
    return {860, 360};
}

int THistoryChart::LegendHeight() const
{
    return fontMetrics().height();
}

QRectF THistoryChart::PlotRect() const
{
    return Plot(rect(), fontMetrics(), model_, LegendHeight());
}

// The mapping is linear in time across the plot. With the span from 0 to 86 400 000 ms and a plot
// from x 60, 720 wide, 6 hours (21 600 000 ms) maps to 60 + 180 = 240.
double THistoryChart::XOf(std::int64_t utcMs) const
{
    const QRectF plot = PlotRect();
    const double span = static_cast<double>(model_.EndUtcMs() - model_.BeginUtcMs());
    return plot.left() + plot.width() * static_cast<double>(utcMs - model_.BeginUtcMs()) / span;
}

double THistoryChart::PiecesY(double pieces) const
{
    const QRectF plot = PlotRect();
    // Zero lands on the plot's bottom and Max on its top; CountY does the same for the count
    // scale.
    return plot.bottom() - plot.height() * pieces / static_cast<double>(model_.PiecesScale().Max);
}

double THistoryChart::CountY(double count) const
{
    const QRectF plot = PlotRect();
    return plot.bottom() - plot.height() * count / static_cast<double>(model_.CountScale().Max);
}

void THistoryChart::paintEvent(QPaintEvent*)
{
    // The order is the stacking: background and shades first, then bars and the count line, then
    // the frame and axes over them, and the hours and legend last.
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QRectF plot = PlotRect();
    PaintBackground(p, plot);
    PaintBars(p, plot);
    PaintCountLine(p);
    PaintAxes(p, plot);
    PaintHours(p, plot);
    PaintLegend(p, plot);
}

// The next day's hours from the dashed midnight on, the shades and the grid
// of the left axis.
void THistoryChart::PaintBackground(QPainter& p, const QRectF& plot) const
{
    p.setRenderHint(QPainter::Antialiasing, false);
    if (model_.HasNextDayHours()) {
        // Rounded so the fill and the dashed midnight line start on the same whole pixel.
        const double x = std::round(XOf(model_.NextDayUtcMs()));
        p.fillRect(QRectF(QPointF(x, plot.top()), plot.bottomRight()), NextDayColor);
        p.setPen(QPen(kAxisColor, 1, Qt::DashLine));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    for (const TShade& s : model_.Shades()) {
        const double l = XOf(s.Span.BeginUtcMs);
        // At least a pixel, so that a short one is seen.
        const double r = std::max(XOf(s.Span.EndUtcMs), l + 1);
        p.fillRect(QRectF(QPointF(l, plot.top()), QPointF(r, plot.bottom())), ShadeColor(s.Kind));
    }
    p.setPen(QPen(kGridColor, 1));
    const TChartScale& scale = model_.PiecesScale();
    // The grid starts at one Step, as zero lies on the frame's bottom edge.
    for (std::int64_t v = scale.Step; v <= scale.Max; v += scale.Step) {
        const double y = std::round(PiecesY(static_cast<double>(v)));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}

void THistoryChart::PaintBars(QPainter& p, const QRectF& plot) const
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.save();
    // Clipped so bars at the span's ends do not spill into the margins.
    p.setClipRect(plot);
    const auto& pieces = model_.QuarterPieces();
    // The width of one quarter hour in pixels, as XOf maps it.
    const double quarterWidth = XOf(model_.BeginUtcMs() + TDayHistory::QuarterMs) - XOf(model_.BeginUtcMs());
    for (std::size_t q = 0; q < pieces.size(); ++q) {
        if (pieces[q] <= 0)
            continue;
        const std::int64_t begin = model_.FirstQuarterUtcMs() + static_cast<std::int64_t>(q) * TDayHistory::QuarterMs;
        const double centre = XOf(begin) + quarterWidth / 2;
        // Each bar takes 80% of a quarter's width, centred on it, and at least one pixel: a
        // 7.5-pixel quarter gives a bar 6 wide. Quarters with no pieces get no bar.
        const double half = std::max(quarterWidth * 0.4, 0.5);
        p.fillRect(QRectF(QPointF(centre - half, PiecesY(static_cast<double>(pieces[q]))),
                          QPointF(centre + half, plot.bottom())),
                   BarColor);
    }
    p.restore();
}

void THistoryChart::PaintCountLine(QPainter& p) const
{
    const auto& line = model_.CountLine();
    if (line.empty())
        return;
    QPainterPath path;
    path.moveTo(XOf(line.front().UtcMs), CountY(static_cast<double>(line.front().Count)));
    for (std::size_t k = 1; k < line.size(); ++k)
        path.lineTo(XOf(line[k].UtcMs), CountY(static_cast<double>(line[k].Count)));
    // Anti-aliasing is on for the line alone; the other steps turn it off again themselves.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(CountColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // The present, where the line ends before the span does.
    if (line.back().UtcMs < model_.EndUtcMs()) {
        p.setPen(Qt::NoPen);
        p.setBrush(CountColor);
        p.drawEllipse(QPointF(XOf(line.back().UtcMs), CountY(static_cast<double>(line.back().Count))), 3.5, 3.5);
    }
}

// The frame, the value axes' ticks and labels and their titles.
void THistoryChart::PaintAxes(QPainter& p, const QRectF& plot) const
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kAxisColor, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    const QFontMetrics fm = fontMetrics();
    const int h = fm.height();

    p.setRenderHint(QPainter::TextAntialiasing, true);
    const TChartScale& pieces = model_.PiecesScale();
    // Each label is right-aligned in a box two lines tall, centred on its tick and ending half a
    // gap left of it.
    for (std::int64_t v = 0; v <= pieces.Max; v += pieces.Step) {
        const double y = std::round(PiecesY(static_cast<double>(v)));
        p.setPen(QPen(kAxisColor, 1));
        p.drawLine(QPointF(plot.left() - kTick, y), QPointF(plot.left(), y));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(0, y - h, plot.left() - kTick - kGap / 2.0, 2 * h), Qt::AlignRight | Qt::AlignVCenter,
                   Number(v));
    }
    const TChartScale& count = model_.CountScale();
    for (std::int64_t v = 0; v <= count.Max; v += count.Step) {
        const double y = std::round(CountY(static_cast<double>(v)));
        p.setPen(QPen(kAxisColor, 1));
        p.drawLine(QPointF(plot.right(), y), QPointF(plot.right() + kTick, y));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(plot.right() + kTick + kGap / 2.0, y - h, width(), 2 * h), Qt::AlignLeft | Qt::AlignVCenter,
                   Number(v));
    }

    // The titles, read upwards on the left and downwards on the right.
    p.setPen(palette().color(QPalette::Text));
    p.save();
    p.translate(0, plot.center().y());
    p.rotate(-90);
    // After turning, the text box runs the plot's height along the rotated axis, centred on the
    // plot's middle, one line deep from the widget's edge.
    p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), h), Qt::AlignCenter, QStringLiteral("Pieces per 15 min"));
    p.restore();
    p.save();
    p.translate(width(), plot.center().y());
    p.rotate(90);
    p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), h), Qt::AlignCenter, QStringLiteral("Running count"));
    p.restore();
}

// The local hours along the bottom, as many labelled as fit, and the next
// day's date over its hours.
void THistoryChart::PaintHours(QPainter& p, const QRectF& plot) const
{
    const QFontMetrics fm = fontMetrics();
    const double hourWidth = plot.width() * 3600000.0 / static_cast<double>(model_.EndUtcMs() - model_.BeginUtcMs());
    const int labelWidth = fm.horizontalAdvance(QStringLiteral("00:00")) + 2 * kGap;
    // Picks the smallest of 1, 2, 3, 4, 6 and 12 hours whose spacing holds a "00:00" label plus
    // two gaps, or 12 if none does. With 20 pixels an hour and a 52-pixel label, every third hour
    // is labelled.
    int every = 12;
    for (int n : {1, 2, 3, 4, 6, 12}) {
        if (n * hourWidth >= labelWidth) {
            every = n;
            break;
        }
    }
    for (const THourTick& t : model_.HourTicks()) {
        const double x = std::round(XOf(t.UtcMs));
        const bool labelled = t.Hour % every == 0;
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(kAxisColor, 1));
        // Labelled hours get a full tick, the others half of one.
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + (labelled ? kTick : kTick / 2)));
        if (labelled) {
            p.setPen(palette().color(QPalette::Text));
            p.drawText(QRectF(x - labelWidth, plot.bottom() + kTick, 2 * labelWidth, fm.height()), Qt::AlignCenter,
                       t.Label);
        }
    }
    if (!model_.HasNextDayHours())
        return;
    const double x = std::round(XOf(model_.NextDayUtcMs()));
    const QLocale locale;
    const QString caption = locale.dayName(model_.NextDay().dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') +
                            locale.toString(model_.NextDay(), QLocale::ShortFormat);
    // The date goes just right of midnight inside the plot's top, and only when it fits before the
    // plot's right edge.
    const QRectF room(QPointF(x + kGap / 2.0, plot.top() + 2), QPointF(plot.right() - 2, plot.top() + 2 + fm.height()));
    if (fm.horizontalAdvance(caption) <= room.width()) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
}

// One swatch and name for the bars, the line and each kind of shade shown.
void THistoryChart::PaintLegend(QPainter& p, const QRectF& plot) const
{
    struct TEntry {
        QColor Colour;
        bool Line;
        QString Name;
    };
    std::vector<TEntry> entries{{BarColor, false, QStringLiteral("Pieces per 15 minutes")},
                                {CountColor, true, QStringLiteral("Running count")}};
    // A shade kind is listed only when the model has at least one span of it.
    for (TShadeKind kind : {TShadeKind::Stoppage, TShadeKind::Loss}) {
        const auto& shades = model_.Shades();
        if (std::any_of(shades.begin(), shades.end(), [kind](const TShade& s) { return s.Kind == kind; }))
            entries.push_back({ShadeColor(kind), false, ShadeName(kind)});
    }
    const QFontMetrics fm = fontMetrics();
    const int h = LegendHeight();
    // The total counts each entry's swatch, half a gap, its name and three gaps, minus the last
    // entry's three gaps, so the row is centred under the plot.
    const int swatch = h * 3 / 2;
    int total = 0;
    for (const TEntry& e : entries)
        total += swatch + kGap / 2 + fm.horizontalAdvance(e.Name) + 3 * kGap;
    total -= 3 * kGap;
    double x = std::round(plot.center().x() - total / 2.0);
    const double y = height() - kGap - h;
    for (const TEntry& e : entries) {
        // The swatch is half a line tall and centred in the row; the count line's swatch is a
        // smoothed two-pixel stroke through its middle.
        const QRectF box(x, y + h / 4.0, swatch, h / 2.0);
        if (e.Line) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(e.Colour, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
        } else {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.fillRect(box, e.Colour);
        }
        x += swatch + kGap / 2.0;
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(x, y, fm.horizontalAdvance(e.Name) + 1, h), Qt::AlignLeft | Qt::AlignVCenter, e.Name);
        x += fm.horizontalAdvance(e.Name) + 3 * kGap;
    }
}

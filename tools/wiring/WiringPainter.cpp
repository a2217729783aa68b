/*
 * Renders a wiring Diagram into a white RGB32 image of its Size, with antialiased lines and text.
 * Paint draws the title first. Then comes each part: its box, its name lines, its symbol, and then
 * the terminal screws and labels. After that it draws the wires, the junction dots over them, and
 * the notes stacked up from the bottom. Wire ends come from Diagram::Point, so a wire that names
 * an unknown terminal throws out of Paint. Coordinates are the diagram's own pixels and are never
 * scaled.
 */
#include "tools/wiring/WiringPainter.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>

#include <algorithm>
#include <array>

namespace wiring {

namespace {

const QColor kInk(0x20, 0x20, 0x20);
const QColor kPartFill(0xF4, 0xF6, 0xF9);
const QColor kPartEdge(0x50, 0x5A, 0x66);

// Sizes are set in pixels, not points, so text keeps its size in the image whatever the screen's
// resolution.
QFont Font(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The corners of a wire, ends included.
QPolygonF Path(const Diagram& d, const Wire& w)
{
    // Starts and ends at the terminals, so Via needs only the bends. With an empty Via the wire is
    // one straight segment, as for C to pin 4.
    QPolygonF path;
    path << d.Point(w.From);
    for (const QPointF& v : w.Via)
        path << v;
    path << d.Point(w.To);
    return path;
}

// A resistor (a narrow box) across the middle of a segment.
void DrawResistor(QPainter& p, QPointF a, QPointF b, const QString& label)
{
    // The box is 14 × 36, centred on the segment and turned upright when both ends share x; the
    // white brush hides the wire underneath. For the contact diagram's pull-down at x 380, running
    // from 300 to 360, the body spans x 373 to 387 and y 312 to 348.
    const QPointF mid = (a + b) / 2;
    const bool vertical = qFuzzyCompare(a.x(), b.x());
    const QRectF body = vertical ? QRectF(mid.x() - 7, mid.y() - 18, 14, 36)
                                 : QRectF(mid.x() - 18, mid.y() - 7, 36, 14);
    p.setBrush(Qt::white);
    p.drawRect(body);
    p.setFont(Font(13));
    p.setPen(kInk);
    if (vertical) {
        // A vertical resistor's label is right-aligned 8 pixels left of the body, so there the
        // text ends at x 365.
        const double width = QFontMetricsF(p.font()).horizontalAdvance(label);
        p.drawText(QPointF(body.left() - 8 - width, mid.y() + 5), label);
    } else {
        p.drawText(QPointF(body.left(), body.top() - 6), label);
    }
}

void DrawWire(QPainter& p, const Diagram& d, const Wire& w)
{
    const QPolygonF path = Path(d, w);
    p.setPen(QPen(w.Colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(path);
    // Segment i runs from path[i] to path[i + 1], so i + 1 must be a valid index; -1 marks a wire
    // with neither label nor resistor.
    if (w.LabelSegment < 0 || w.LabelSegment + 1 >= path.size())
        return;
    const QPointF a = path[w.LabelSegment], b = path[w.LabelSegment + 1];
    // The resistor is drawn even when the label is empty, its body outlined by a thinner pen in
    // the wire's colour.
    if (w.Resistor) {
        p.setPen(QPen(w.Colour, 2));
        DrawResistor(p, a, b, w.Label);
        return;
    }
    if (w.Label.isEmpty())
        return;
    // The label is bold and in the wire's own colour. On a horizontal segment it starts 10 pixels
    // right of whichever end is further left.
    p.setFont(Font(13, true));
    p.setPen(w.Colour);
    // Above a horizontal segment, right of a vertical one.
    if (qFuzzyCompare(a.y(), b.y()))
        p.drawText(QPointF(std::min(a.x(), b.x()) + 10, a.y() - 7), w.Label);
    else
        p.drawText(QPointF(a.x() + 7, (a.y() + b.y()) / 2 + 5), w.Label);
}

void DrawDb9Face(QPainter& p, const QRectF& area)
{
    // The shell, wider at the row of five.
    const double w = std::min(area.width() - 20, 190.0), h = w * 0.42;
    // The shell is at most 190 wide and 0.42 of that tall, narrowing toward the bottom by 0.28 of
    // its height on each side.
    const QPointF c = area.center();
    QPolygonF shell;
    shell << QPointF(c.x() - w / 2, c.y() - h / 2) << QPointF(c.x() + w / 2, c.y() - h / 2)
          << QPointF(c.x() + w / 2 - h * 0.28, c.y() + h / 2) << QPointF(c.x() - w / 2 + h * 0.28, c.y() + h / 2);
    p.setPen(QPen(kPartEdge, 2));
    p.setBrush(QColor(0xDD, 0xE2, 0xE8));
    p.drawPolygon(shell);
    // Pins 1 to 5 are centred on pin 3, and pins 6 to 9 on the gap between 7 and 8, so the lower
    // row sits half a pitch in. At w 190 the pitch is about 30.6, which puts pin 1 at -61.3 and
    // pin 6 at -46 from the centre.
    const double pitch = w / 6.2;
    // Indexed by pin number minus one: pins 4, 5 and 6 take the same DTR, GND and DSR colours as
    // the wires, and the rest stay white.
    const std::array<QColor, 9> colours = {QColor(Qt::white),
                                           Qt::white,
                                           Qt::white,
                                           QColor(0xC8, 0x1E, 0x1E),
                                           QColor(0x30, 0x30, 0x30),
                                           QColor(0x1E, 0x8C, 0x32),
                                           Qt::white,
                                           Qt::white,
                                           Qt::white};
    p.setFont(Font(11, true));
    for (int n = 1; n <= 9; ++n) {
        const bool top = n <= 5;
        const double x = top ? c.x() + (n - 3) * pitch : c.x() + (n - 7.5) * pitch;
        const double y = top ? c.y() - h * 0.2 : c.y() + h * 0.2;
        const QColor colour = colours[static_cast<std::size_t>(n - 1)];
        p.setPen(QPen(kPartEdge, 1.5));
        p.setBrush(colour);
        p.drawEllipse(QPointF(x, y), 9, 9);
        // Only a pin whose colour equals white gets dark ink; coloured pins get white numbers.
        p.setPen(colour == Qt::white ? kInk : QColor(Qt::white));
        p.drawText(QRectF(x - 9, y - 9, 18, 18), Qt::AlignCenter, QString::number(n));
    }
}

// An open contact between the two terminals on the box's left side.
void DrawContact(QPainter& p, const Part& part)
{
    // Uses the first two terminals by position, so a Contact part needs at least two, the first
    // above the second (at 190 and 250 in the contact diagram). Each gets a lead 90 pixels in and
    // a stub toward the other. The lever rises from the lower stub to 22 pixels right of the upper
    // one and does not touch it, so the contact reads as open.
    const QPointF a = part.Point(part.Terminals[0]), b = part.Point(part.Terminals[1]);
    const double x = a.x() + 90;
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, QPointF(x, a.y()));
    p.drawLine(QPointF(x, a.y()), QPointF(x, a.y() + 12));
    p.drawLine(b, QPointF(x, b.y()));
    p.drawLine(QPointF(x, b.y()), QPointF(x, b.y() - 10));
    // The lever, open.
    p.drawLine(QPointF(x, b.y() - 10), QPointF(x + 22, a.y() + 14));
    p.setBrush(kInk);
    p.drawEllipse(QPointF(x, a.y() + 12), 2.5, 2.5);
}

// The module's inside: an LED from IN+ to IN−, light to a phototransistor
// whose collector is C and emitter E.
void DrawOptocoupler(QPainter& p, const Part& part)
{
    // Each Find result is dereferenced, so an Optocoupler part must have IN+, IN-, C and E. In the
    // sensor diagrams, xl is 470, xr is 560 and ym is 315.
    const QPointF inP = part.Point(*part.Find(QStringLiteral("IN+"))),
                  inM = part.Point(*part.Find(QStringLiteral("IN-")));
    const QPointF c = part.Point(*part.Find(QStringLiteral("C"))), e = part.Point(*part.Find(QStringLiteral("E")));
    const double xl = inP.x() + 70, xr = c.x() - 80, ym = (inP.y() + inM.y()) / 2;
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF() << inP << QPointF(xl, inP.y()) << QPointF(xl, ym - 9));
    p.drawPolyline(QPolygonF() << inM << QPointF(xl, inM.y()) << QPointF(xl, ym + 9));
    // The LED: a triangle pointing to IN−, a bar.
    p.setBrush(kInk);
    // The ink brush fills the triangle and both arrowheads. The triangle points down to the bar,
    // showing the LED conducting from IN+ to IN-.
    p.drawPolygon(QPolygonF() << QPointF(xl - 10, ym - 9) << QPointF(xl + 10, ym - 9) << QPointF(xl, ym + 8));
    p.drawLine(QPointF(xl - 10, ym + 9), QPointF(xl + 10, ym + 9));
    // Light.
    for (double dy : {-6.0, 6.0}) {
        const QPointF from(xl + 16, ym + dy), to(xr - 22, ym + dy);
        p.drawLine(from, to);
        p.drawPolygon(QPolygonF() << to << QPointF(to.x() - 7, to.y() - 4) << QPointF(to.x() - 7, to.y() + 4));
    }
    // The transistor: a base bar, collector up to C, emitter down to E.
    p.drawLine(QPointF(xr - 12, ym - 14), QPointF(xr - 12, ym + 14));
    p.drawLine(QPointF(xr - 12, ym - 6), QPointF(xr + 6, ym - 18));
    p.drawLine(QPointF(xr - 12, ym + 6), QPointF(xr + 6, ym + 18));
    p.drawPolygon(QPolygonF() << QPointF(xr + 6, ym + 18) << QPointF(xr - 4, ym + 16) << QPointF(xr + 1, ym + 10));
    // The brush is cleared so the collector and emitter leads, drawn as polylines, stay unfilled.
    p.setBrush(Qt::NoBrush);
    // The leads run up or down at xr + 6 to the heights of C and E, then across to the terminals
    // on the box's right edge.
    p.drawPolyline(QPolygonF() << QPointF(xr + 6, ym - 18) << QPointF(xr + 6, c.y()) << c);
    p.drawPolyline(QPolygonF() << QPointF(xr + 6, ym + 18) << QPointF(xr + 6, e.y()) << e);
}

void DrawSensor(QPainter& p, const QRectF& area)
{
    // A threaded barrel with its lens, and the beam.
    const QRectF barrel(area.left() + 14, area.bottom() - 44, 64, 28);
    p.setPen(QPen(kPartEdge, 1.5));
    p.setBrush(QColor(0xB8, 0xC0, 0xC8));
    p.drawRoundedRect(barrel, 4, 4);
    // Draws a thread line every 7 pixels, stopping 4 short of the lens end.
    for (double x = barrel.left() + 8; x < barrel.right() - 4; x += 7)
        p.drawLine(QPointF(x, barrel.top()), QPointF(x, barrel.bottom()));
    p.setBrush(QColor(0xE0, 0x7A, 0x10));
    p.drawEllipse(QPointF(barrel.right(), barrel.center().y()), 5, 12);
    p.setPen(QPen(QColor(0xE0, 0x7A, 0x10), 2, Qt::DashLine));
    p.drawLine(QPointF(barrel.right() + 8, barrel.center().y()), QPointF(barrel.right() + 34, barrel.center().y()));
}

void DrawSupply(QPainter& p, const QRectF& area)
{
    p.setPen(kInk);
    p.setFont(Font(20, true));
    // The text takes a 70 pixel column at the left of the area; the direct-current sign starts at
    // its right edge, centred on it vertically.
    const QRectF text(area.left() + 10, area.top(), 70, area.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("24 V"));
    // The sign of direct current: a line over a dashed line.
    const double x = text.right(), y = text.center().y();
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(x, y - 4), QPointF(x + 24, y - 4));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(x + i * 9, y + 4), QPointF(x + i * 9 + 6, y + 4));
}

void DrawPart(QPainter& p, const Part& part)
{
    p.setPen(QPen(kPartEdge, 2));
    p.setBrush(kPartFill);
    p.drawRoundedRect(part.Box, 6, 6);
    // The name, one line each, the first bold.
    double y = part.Box.top() + 8;
    // The first line is 15 pixels and bold, the rest 12. Each line advances by its font's height
    // plus one, and whatever remains of the box below becomes the symbol's area.
    for (int i = 0; i < part.Name.size(); ++i) {
        p.setFont(Font(i == 0 ? 15 : 12, i == 0));
        p.setPen(kInk);
        const double h = QFontMetricsF(p.font()).height();
        p.drawText(QRectF(part.Box.left() + 10, y, part.Box.width() - 20, h), Qt::AlignLeft | Qt::AlignTop,
                   part.Name[i]);
        y += h + 1;
    }
    const QRectF below(part.Box.left(), y, part.Box.width(), part.Box.bottom() - y);
    switch (part.Draw) {
    case Symbol::Db9Face:
        // The connector face gets a fixed 110 pixel strip under the name. Contact and Optocoupler
        // ignore the area and place themselves from their terminals.
        DrawDb9Face(p, QRectF(below.left(), below.top(), below.width(), 110));
        break;
    case Symbol::Contact:
        DrawContact(p, part);
        break;
    case Symbol::Optocoupler:
        DrawOptocoupler(p, part);
        break;
    case Symbol::Sensor:
        DrawSensor(p, below);
        break;
    case Symbol::Supply:
        DrawSupply(p, below);
        break;
    case Symbol::None:
        break;
    }
    // The terminals: a screw each, the label inside the box.
    p.setFont(Font(13, true));
    const QFontMetricsF m(p.font());
    // Screws are drawn after the symbol, so they sit on the ends of its lines; a terminal with an
    // empty label gets only its screw.
    for (const Terminal& t : part.Terminals) {
        const QPointF at = part.Point(t);
        p.setPen(QPen(kPartEdge, 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(at, 5, 5);
        if (t.Label.isEmpty())
            continue;
        p.setPen(kInk);
        const double w = m.horizontalAdvance(t.Label);
        // Labels stay inside the box: beside a left terminal, right-aligned against a right one,
        // and centred below a top terminal or above a bottom one.
        switch (t.At) {
        case Side::Left:
            p.drawText(QPointF(at.x() + 10, at.y() - 6), t.Label);
            break;
        case Side::Right:
            p.drawText(QPointF(at.x() - 10 - w, at.y() - 6), t.Label);
            break;
        case Side::Top:
            p.drawText(QPointF(at.x() - w / 2, at.y() + 20), t.Label);
            break;
        case Side::Bottom:
            p.drawText(QPointF(at.x() - w / 2, at.y() - 10), t.Label);
            break;
        }
    }
}

} // namespace

QImage Paint(const Diagram& d)
{
    QImage img(d.Size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(kInk);
    p.setFont(Font(20, true));
    // The title's baseline sits at y 36, with the same 30 pixel left margin the notes use.
    p.drawText(QPointF(30, 36), d.Title);
    for (const Part& part : d.Parts)
        DrawPart(p, part);
    // Resistors' wires first: where one shares a stretch with a signal's
    // wire, the signal's colour shows.
    for (const bool resistors : {true, false})
        for (const Wire& w : d.Wires)
            if (w.Resistor == resistors)
                DrawWire(p, d, w);
    // Junction dots come after every wire, so they sit on top.
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    for (const QPointF& j : d.Junctions)
        p.drawEllipse(j, 5, 5);
    p.setFont(Font(13));
    p.setPen(kInk);
    // Places the first note so that the last one's baseline is 16 pixels above the bottom, with
    // notes 20 apart. The contact diagram's three notes sit at 444, 464 and 484.
    double y = d.Size.height() - 16 - 20.0 * (d.Notes.size() - 1);
    for (const QString& note : d.Notes) {
        p.drawText(QPointF(30, y), note);
        y += 20;
    }
    return img;
}

} // namespace wiring

/*
 * Builds the three wiring diagrams as plain data and answers lookups on them. Parts place
 * terminals as fractions along one side of their box, and each builder derives those fractions
 * from absolute heights, so a terminal lands exactly at the height of the wire runs beside it.
 * Wires name their ends as "part.terminal" and list only the corners between them. Diagram::Point
 * resolves such a name through FindPart and Part::Find to Part::Point, and throws for a name that
 * matches nothing. The builders return fresh values on each call and share no state.
 */
#include "tools/wiring/WiringDiagram.h"

#include <stdexcept>

namespace wiring {

namespace {

// Wire colours: the port's lines, and the IEC colours of a 3-wire sensor's
// cable (brown +24 V, black output, blue 0 V).
const QColor kDtr(0xC8, 0x1E, 0x1E);
const QColor kDsr(0x1E, 0x8C, 0x32);
const QColor kGnd(0x30, 0x30, 0x30);
const QColor kBrown(0x8B, 0x4A, 0x1C);
const QColor kBlack(0x10, 0x10, 0x10);
const QColor kBlue(0x1E, 0x5A, 0xC8);

Part Db9(const QRectF& box, Side side, double yDtr, double yDsr, double yGnd)
{
    // Turns an absolute height into a fraction of the box. With the contact diagram's box (top 60,
    // height 330), a yDtr of 250 gives 190/330, and Part::Point maps that back to exactly 250, so
    // the wire's first run leaves the pin horizontally.
    const auto along = [&](double y) { return (y - box.top()) / box.height(); };
    // The terminal ids are the pin numbers, which is what wires write after "db9."; the labels are
    // only text drawn in the box.
    return Part{QStringLiteral("db9"),
                {QStringLiteral("DB9 female, PC side"), QStringLiteral("(the plug on the PC's port,"),
                 QStringLiteral("seen from the solder side)")},
                box,
                Symbol::Db9Face,
                {{QStringLiteral("4"), QStringLiteral("pin 4  DTR"), side, along(yDtr)},
                 {QStringLiteral("6"), QStringLiteral("pin 6  DSR"), side, along(yDsr)},
                 {QStringLiteral("5"), QStringLiteral("pin 5  GND"), side, along(yGnd)}}};
}

// The pull-down from DSR to GND, drawn on the wire's second segment.
Wire PullDown(double x, double yDsr, double yGnd)
{
    // Runs from the DSR pin out to x, down to the GND height and back into the GND pin. Segment 1
    // is the vertical stretch between the two corners, so the resistor is drawn upright there.
    // Resistor also makes the painter draw this wire before the signal wire whose run it shares.
    return Wire{QStringLiteral("db9.6"),
                QStringLiteral("db9.5"),
                kGnd,
                QStringLiteral("10 kΩ resistor"),
                {QPointF(x, yDsr), QPointF(x, yGnd)},
                1,
                true};
}

} // namespace

// Linear search that returns the first terminal with that id, or nullptr; with duplicate ids, the
// later ones are never found.
const Terminal* Part::Find(const QString& terminalId) const
{
    for (const Terminal& t : Terminals)
        if (t.Id == terminalId)
            return &t;
    return nullptr;
}

QPointF Part::Point(const Terminal& t) const
{
    // Left and Right measure Along down the height, Top and Bottom across the width; a box at x 30
    // and 280 wide puts a Right terminal at x 310.
    switch (t.At) {
    case Side::Left:
        return {Box.left(), Box.top() + t.Along * Box.height()};
    case Side::Right:
        return {Box.right(), Box.top() + t.Along * Box.height()};
    case Side::Top:
        return {Box.left() + t.Along * Box.width(), Box.top()};
    case Side::Bottom:
        // Bottom falls through to the return after the switch, which therefore also answers any
        // value outside the enum.
        break;
    }
    return {Box.left() + t.Along * Box.width(), Box.bottom()};
}

const Part* Diagram::FindPart(const QString& id) const
{
    for (const Part& p : Parts)
        if (p.Id == id)
            return &p;
    return nullptr;
}

QPointF Diagram::Point(const QString& end) const
{
    // Exactly one dot is required: "supply.+" splits into two names, while a part or terminal id
    // that contains a dot could never be resolved here.
    const QStringList names = end.split(QLatin1Char('.'));
    const Part* part = names.size() == 2 ? FindPart(names[0]) : nullptr;
    const Terminal* t = part ? part->Find(names[1]) : nullptr;
    // A missing part and a missing terminal end up here alike; the message names both the end and
    // the diagram's file.
    if (!t)
        throw std::invalid_argument("no terminal " + end.toStdString() + " in " + File.toStdString());
    return part->Point(*t);
}

bool Diagram::Joined(const QString& a, const QString& b) const
{
    // Only a single wire counts, so terminals linked through a third one are not joined. The
    // pull-down makes db9.6 and db9.5 joined in every diagram.
    for (const Wire& w : Wires)
        if ((w.From == a && w.To == b) || (w.From == b && w.To == a))
            return true;
    return false;
}

Diagram ContactDiagram()
{
    // The port's lines leave the connector at these heights.
    const double yDtr = 250, yDsr = 300, yGnd = 360;
    Diagram d;
    d.File = QStringLiteral("wiring-contact.png");
    d.Title = QStringLiteral("A dry contact on the serial port");
    d.Size = QSize(940, 500);
    // Contact terminal 1 sits at 60 + 220 × 130/220 = 190 and terminal 2 at 250. The wires' second
    // corners use those heights, so each wire leaves the connector horizontally, turns at x 440 or
    // 500, and enters the contact horizontally.
    d.Parts = {Db9(QRectF(30, 60, 280, 330), Side::Right, yDtr, yDsr, yGnd),
               Part{QStringLiteral("contact"),
                    {QStringLiteral("dry contact"), QStringLiteral("(relay or reed contact, switch,"),
                     QStringLiteral("sensor with a potential-free output)")},
                    QRectF(600, 60, 300, 220),
                    Symbol::Contact,
                    {{QStringLiteral("1"), QString(), Side::Left, 130.0 / 220},
                     {QStringLiteral("2"), QString(), Side::Left, 190.0 / 220}}}};
    // LabelSegment 2 is the last segment, from the corner into the contact; it is horizontal, so
    // the painter writes DTR and DSR above it.
    d.Wires = {Wire{QStringLiteral("db9.4"),
                    QStringLiteral("contact.1"),
                    kDtr,
                    QStringLiteral("DTR"),
                    {QPointF(440, yDtr), QPointF(440, 190)},
                    2},
               Wire{QStringLiteral("db9.6"),
                    QStringLiteral("contact.2"),
                    kDsr,
                    QStringLiteral("DSR"),
                    {QPointF(500, yDsr), QPointF(500, 250)},
                    2},
               PullDown(380, yDsr, yGnd)};
    // The pull-down's run from the pin to x 380 lies on the DSR wire's run at height 300, so the
    // dot marks where it branches off.
    d.Junctions = {QPointF(380, yDsr)};
    d.Notes = {QStringLiteral("While the port is open the program raises DTR (+5 to +12 V). A closed contact puts it "
                              "on DSR: DSR turns on."),
               QStringLiteral("Hardware → \"0   On\" counts when the contact closes, \"1   Off\" when it opens. "
                              "The resistor keeps DSR off while the contact is open."),
               QStringLiteral("DB25 plug: DTR is pin 20, DSR pin 6, GND pin 7.")};
    return d;
}

namespace {

Diagram SensorDiagram(bool pnp)
{
    // The optocoupler's IN+ and C share yIn, and IN- and E share yInMinus; these are also the
    // connector's DTR and DSR heights. C and E therefore reach pins 4 and 6 along straight
    // horizontal wires with no corners.
    const double yIn = 290, yInMinus = 340, yGnd = 410;
    const double yBn = 275, yBk = 322, yBu = 370;
    const double yPlus = 115, yMinus = 150;
    Diagram d;
    d.File = pnp ? QStringLiteral("wiring-pnp.png") : QStringLiteral("wiring-npn.png");
    d.Title = pnp ? QStringLiteral("A 24 V PNP sensor through an optocoupler module")
                  : QStringLiteral("A 24 V NPN sensor through an optocoupler module");
    d.Size = QSize(1010, 560);
    const QRectF supply(30, 60, 230, 120), sensor(30, 200, 230, 200), opto(400, 200, 240, 200);
    // The same conversion as in Db9, for any box: the supply's +24 V at 115, in a box that starts
    // at 60 and is 120 tall, is 55/120.
    const auto at = [](const QRectF& box, double y) { return (y - box.top()) / box.height(); };
    d.Parts = {Part{QStringLiteral("supply"),
                    {QStringLiteral("24 V DC power supply")},
                    supply,
                    Symbol::Supply,
                    {{QStringLiteral("+"), QStringLiteral("+24 V"), Side::Right, at(supply, yPlus)},
                     {QStringLiteral("-"), QStringLiteral("0 V"), Side::Right, at(supply, yMinus)}}},
               Part{QStringLiteral("sensor"),
                    {pnp ? QStringLiteral("24 V PNP sensor") : QStringLiteral("24 V NPN sensor"),
                     QStringLiteral("(3 wires, e.g. a light barrier)")},
                    sensor,
                    Symbol::Sensor,
                    {{QStringLiteral("BN"), QStringLiteral("BN brown"), Side::Right, at(sensor, yBn)},
                     {QStringLiteral("BK"), QStringLiteral("BK black, output"), Side::Right, at(sensor, yBk)},
                     {QStringLiteral("BU"), QStringLiteral("BU blue"), Side::Right, at(sensor, yBu)}}},
               Part{QStringLiteral("opto"),
                    {QStringLiteral("optocoupler module"), QStringLiteral("(24 V input, transistor output)")},
                    opto,
                    Symbol::Optocoupler,
                    {{QStringLiteral("IN+"), QStringLiteral("IN+"), Side::Left, at(opto, yIn)},
                     {QStringLiteral("IN-"), QStringLiteral("IN−"), Side::Left, at(opto, yInMinus)},
                     {QStringLiteral("C"), QStringLiteral("C"), Side::Right, at(opto, yIn)},
                     {QStringLiteral("E"), QStringLiteral("E"), Side::Right, at(opto, yInMinus)}}},
               Db9(QRectF(760, 60, 220, 380), Side::Left, yIn, yInMinus, yGnd)};
    // The supply wires leave at x 260, run down at x 300 and 330, and turn back into the sensor at
    // x 260; their labels are empty, so nothing is written beside them.
    d.Wires = {Wire{QStringLiteral("supply.+"),
                    QStringLiteral("sensor.BN"),
                    kBrown,
                    QString(),
                    {QPointF(300, yPlus), QPointF(300, yBn)},
                    0},
               Wire{QStringLiteral("supply.-"),
                    QStringLiteral("sensor.BU"),
                    kBlue,
                    QString(),
                    {QPointF(330, yMinus), QPointF(330, yBu)},
                    0},
               Wire{QStringLiteral("opto.C"), QStringLiteral("db9.4"), kDtr, QStringLiteral("DTR"), {}, 0},
               Wire{QStringLiteral("opto.E"), QStringLiteral("db9.6"), kDsr, QStringLiteral("DSR"), {}, 0},
               PullDown(710, yInMinus, yGnd)};
    // The pull-down at x 710 leaves the DSR wire that runs at height 340 from E to pin 6; the dot
    // marks that branch.
    d.Junctions = {QPointF(710, yInMinus)};
    // The input's LED between two of the 24 V side's terminals, on a wire
    // that turns once at x.
    const auto input = [&](const char* from, const char* to, const QColor& colour, double x, double y1, double y2) {
        // LabelSegment -1 makes the painter draw only the line, with no label and no resistor.
        d.Wires.push_back(Wire{QString::fromLatin1(from),
                               QString::fromLatin1(to),
                               colour,
                               QString(),
                               {QPointF(x, y1), QPointF(x, y2)},
                               -1});
    };
    if (pnp) {
        // The output switches +24 V: it feeds the input's LED, whose other
        // end goes to 0 V.
        input("sensor.BK", "opto.IN+", kBlack, 360, yBk, yIn);
        // Path: IN- at (400, 340), out to x 375, down to 370 and left to BU at x 260. It passes x
        // 330, where the blue supply wire turns, hence the junction there.
        input("opto.IN-", "sensor.BU", kBlue, 375, yInMinus, yBu);
        d.Junctions.push_back(QPointF(330, yBu));
    } else {
        // The output switches to 0 V: the LED hangs from +24 V.
        input("sensor.BK", "opto.IN-", kBlack, 360, yBk, yInMinus);
        // Path: IN+ at (400, 290), left to x 380, up to 115 and on to +24 V at x 260. It crosses
        // the brown wire's corner at x 300, where the junction goes.
        input("opto.IN+", "supply.+", kBrown, 380, yIn, yPlus);
        d.Junctions.push_back(QPointF(300, yPlus));
    }
    d.Notes = {
        pnp ? QStringLiteral("The PNP sensor's output (BK) carries +24 V while it sees a piece; the optocoupler's "
                             "input takes it to 0 V.")
            : QStringLiteral("The NPN sensor's output (BK) switches to 0 V while it sees a piece; the optocoupler's "
                             "input hangs from +24 V."),
        QStringLiteral("Its output transistor then joins DTR (collector) to DSR (emitter): DSR turns on. "
                       "A relay with a 24 V coil in its place works the same,"),
        QStringLiteral("its normally open contact between DTR and DSR. Hardware → \"0   On\" counts when the "
                       "sensor starts to see a piece."),
        QStringLiteral("The 24 V side and the PC side share no wire: keep it so.")};
    return d;
}

} // namespace

Diagram PnpDiagram()
{
    return SensorDiagram(true);
}

Diagram NpnDiagram()
{
    return SensorDiagram(false);
}

std::vector<Diagram> AllDiagrams()
{
    // This order is the order in which the pictures are written; each diagram is built anew on
    // every call.
    return {ContactDiagram(), PnpDiagram(), NpnDiagram()};
}

} // namespace wiring

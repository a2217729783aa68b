// The manual's wiring diagrams: the connections that decide whether a line
// counts (DTR to the switch, the switch to DSR, the sensor's polarity at the
// optocoupler) and a drawing that keeps to its frame.

#include "tools/wiring/WiringPainter.h"

#include <gtest/gtest.h>

#include <utility>

using namespace wiring;

namespace {

using Pairs = std::vector<std::pair<const char*, const char*>>;

// Both ways of the port side: the switch between DTR (pin 4) and DSR (pin 6),
// and the pull-down from DSR to GND (pin 5).
void ExpectJoined(const Diagram& d, const Pairs& joined, const Pairs& apart)
{
    for (const auto& [a, b] : joined)
        EXPECT_TRUE(d.Joined(QString::fromUtf8(a), QString::fromUtf8(b)))
            << qPrintable(d.File) << ": " << a << " - " << b;
    for (const auto& [a, b] : apart)
        EXPECT_FALSE(d.Joined(QString::fromUtf8(a), QString::fromUtf8(b)))
            << qPrintable(d.File) << ": " << a << " - " << b;
}

} // namespace

TEST(WiringDiagram, ThePortsPinsAreDtrDsrAndGround)
{
    for (const Diagram& d : AllDiagrams()) {
        const Part* db9 = d.FindPart(QStringLiteral("db9"));
        ASSERT_NE(db9, nullptr) << qPrintable(d.File);
        const std::pair<const char*, const char*> pins[] = {{"4", "DTR"}, {"6", "DSR"}, {"5", "GND"}};
        for (const auto& [pin, line] : pins) {
            const Terminal* t = db9->Find(QString::fromLatin1(pin));
            ASSERT_NE(t, nullptr) << qPrintable(d.File) << " pin " << pin;
            EXPECT_TRUE(t->Label.endsWith(QString::fromLatin1(line))) << qPrintable(t->Label);
            EXPECT_TRUE(t->Label.contains(QStringLiteral("pin %1 ").arg(QString::fromLatin1(pin))))
                << qPrintable(t->Label);
        }
        EXPECT_TRUE(d.Joined(QStringLiteral("db9.6"), QStringLiteral("db9.5")))
            << "pull-down in " << qPrintable(d.File);
    }
}

TEST(WiringDiagram, TheSwitchGoesFromDtrToDsrTheSensorsByTheirPolarity)
{
    ExpectJoined(ContactDiagram(), {{"db9.4", "contact.1"}, {"contact.2", "db9.6"}},
                 {{"db9.4", "db9.5"}, {"contact.1", "db9.5"}, {"contact.2", "db9.5"}});
    // The transistor's collector on DTR, which the program raises, its
    // emitter on DSR; the 24 V side shares no wire with the port.
    const Pairs output = {
        {"opto.C", "db9.4"}, {"opto.E", "db9.6"}, {"supply.+", "sensor.BN"}, {"supply.-", "sensor.BU"}};
    const Pairs isolated = {{"opto.C", "db9.6"}, {"opto.E", "db9.4"}, {"supply.-", "db9.5"}, {"sensor.BU", "db9.5"}};
    Pairs pnp = output, npn = output;
    pnp.insert(pnp.end(), {{"sensor.BK", "opto.IN+"}, {"opto.IN-", "sensor.BU"}});
    npn.insert(npn.end(), {{"sensor.BK", "opto.IN-"}, {"opto.IN+", "supply.+"}});
    Pairs pnpApart = isolated, npnApart = isolated;
    pnpApart.insert(pnpApart.end(), {{"sensor.BK", "opto.IN-"}, {"opto.IN+", "supply.+"}});
    npnApart.insert(npnApart.end(), {{"sensor.BK", "opto.IN+"}, {"opto.IN-", "sensor.BU"}});
    ExpectJoined(PnpDiagram(), pnp, pnpApart);
    ExpectJoined(NpnDiagram(), npn, npnApart);
    for (const Diagram& d : AllDiagrams())
        for (const Wire& w : d.Wires)
            for (const QString& end : {w.From, w.To})
                EXPECT_FALSE(end.startsWith(QStringLiteral("db9.")) &&
                             (w.From.startsWith(QStringLiteral("sensor.")) ||
                              w.From.startsWith(QStringLiteral("supply.")) ||
                              w.To.startsWith(QStringLiteral("sensor.")) || w.To.startsWith(QStringLiteral("supply."))))
                    << qPrintable(d.File) << ": " << qPrintable(w.From) << " - " << qPrintable(w.To);
}

TEST(WiringDiagram, WiresRunStraightInsideThePictureAndArePainted)
{
    const std::vector<Diagram> all = AllDiagrams();
    std::vector<QImage> pictures;
    for (const Diagram& d : all) {
        const QRectF frame(QPointF(0, 0), QSizeF(d.Size));
        for (const Part& p : d.Parts)
            EXPECT_TRUE(frame.contains(p.Box)) << qPrintable(d.File) << ": " << qPrintable(p.Id);
        for (const Wire& w : d.Wires) {
            std::vector<QPointF> corners{d.Point(w.From)};
            corners.insert(corners.end(), w.Via.begin(), w.Via.end());
            corners.push_back(d.Point(w.To));
            for (std::size_t i = 1; i < corners.size(); ++i)
                EXPECT_TRUE(qFuzzyCompare(corners[i].x(), corners[i - 1].x()) ||
                            qFuzzyCompare(corners[i].y(), corners[i - 1].y()))
                    << qPrintable(d.File) << ": " << qPrintable(w.From) << " - " << qPrintable(w.To) << " segment "
                    << i;
        }
        const QImage img = Paint(d);
        ASSERT_EQ(img.size(), d.Size);
        // Ink on at least a few per cent of the picture, and wire colours.
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ink += img.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(ink, img.width() * img.height() / 50) << qPrintable(d.File);
        // DTR's wire is drawn red halfway along its segment at the plug.
        for (const Wire& w : d.Wires) {
            if (w.From != QStringLiteral("db9.4") && w.To != QStringLiteral("db9.4"))
                continue;
            const QPointF pin = d.Point(QStringLiteral("db9.4"));
            const QPointF next = w.Via.empty() ? d.Point(w.From == QStringLiteral("db9.4") ? w.To : w.From)
                                               : (w.From == QStringLiteral("db9.4") ? w.Via.front() : w.Via.back());
            EXPECT_EQ(img.pixel(((pin + next) / 2).toPoint()), qRgb(0xC8, 0x1E, 0x1E)) << qPrintable(d.File);
        }
        pictures.push_back(img);
    }
    EXPECT_NE(pictures[1], pictures[2]) << "the PNP and NPN pictures";
    EXPECT_THROW(all[0].Point(QStringLiteral("db9.9")), std::invalid_argument);
}

// Draws the manual's wiring diagrams: a dry contact, a 24 V PNP and a 24 V
// NPN sensor on the serial port's DTR and DSR lines (tools/wiring/).
//   gen_wiring <output folder>     (scripts/generate-resources: docs/)

#include "tools/PictureTools.h"
#include "tools/wiring/WiringPainter.h"

#include <QtGui/QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    for (const wiring::Diagram& d : wiring::AllDiagrams())
        pictures::WritePng(wiring::Paint(d), dir + QLatin1Char('/') + d.File);
    return 0;
}

#pragma once

// The wiring diagrams of the manual as data: parts (boxes with named
// terminals and a symbol), the wires between their terminals and a few lines
// of notes. WiringPainter draws them; the tests read the connections.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <vector>

namespace wiring {

enum class Side { Left, Right, Top, Bottom };

// What is drawn inside a part's box, below its name.
enum class Symbol { None, Db9Face, Contact, Optocoupler, Sensor, Supply };

struct Terminal {
    QString Id;    // "4", "IN+", "BK" ...
    QString Label; // the text beside it inside the box
    Side At = Side::Left;
    double Along = 0.5; // 0..1 along that side, from the top or the left
};

struct Part {
    QString Id;       // short name the wires use: "db9", "opto" ...
    QStringList Name; // the part named by kind, one line each
    QRectF Box;
    Symbol Draw = Symbol::None;
    std::vector<Terminal> Terminals;

    const Terminal* Find(const QString& terminalId) const;
    QPointF Point(const Terminal& t) const; // where a wire meets the terminal
};

struct Wire {
    QString From, To; // "part.terminal"
    QColor Colour;
    QString Label;            // said beside the wire; empty for none
    std::vector<QPointF> Via; // corners between the ends, in order
    int LabelSegment = 0;     // the segment the label (or the resistor) goes on
    bool Resistor = false;    // a resistor sits on that segment
};

struct Diagram {
    QString File; // the picture's file name
    QString Title;
    QSize Size;
    std::vector<Part> Parts;
    std::vector<Wire> Wires;
    std::vector<QPointF> Junctions; // where wires branch: a dot
    QStringList Notes;

    const Part* FindPart(const QString& id) const;
    // The point of "part.terminal"; throws std::invalid_argument for a name
    // that is no terminal of the diagram.
    QPointF Point(const QString& end) const;
    // True when a wire joins the two terminals directly (either way round).
    bool Joined(const QString& a, const QString& b) const;
};

// A potential-free contact between DTR and DSR of the PC's port.
Diagram ContactDiagram();
// A 3-wire 24 V PNP sensor through an optocoupler module.
Diagram PnpDiagram();
// A 3-wire 24 V NPN sensor through an optocoupler module.
Diagram NpnDiagram();

std::vector<Diagram> AllDiagrams();

} // namespace wiring

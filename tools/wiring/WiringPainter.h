#pragma once

// Draws a wiring diagram (WiringDiagram.h) into a white picture: the title,
// each part as a box with its name, symbol and terminals, the wires with
// their labels and junction dots, and the notes below.

#include "tools/wiring/WiringDiagram.h"

#include <QtGui/QImage>

namespace wiring {

QImage Paint(const Diagram& diagram);

} // namespace wiring

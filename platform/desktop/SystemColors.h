#pragma once

#include "platform/Types.h"

#include <QtGui/QColor>

// The RGB value of a colour; system colours are resolved to the classic
// Windows defaults (button face, shadow, highlight, ...), so that pictures come
// out the same on every desktop.
TColor ColorToRGB(TColor c);

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

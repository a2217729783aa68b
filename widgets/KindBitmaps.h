#pragma once

#include "widgets/ButtonTypes.h"

#include <QtCore/QString>
#include <QtGui/QImage>

// The pictures of the standard button kinds, loaded from the program's
// resources on first use and kept until the program ends. bkCustom has none
// (a null image).
const QImage& KindBitmap(TBitBtnWithColorKind kind);

// Resource name of a kind's picture ("BBCOK", ...); empty for bkCustom.
QString KindBitmapName(TBitBtnWithColorKind kind);

// Resource path of a named picture (":/pictures/BBCOK.bmp").
QString KindBitmapPath(const QString& name);

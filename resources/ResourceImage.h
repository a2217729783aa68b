#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

// A carried picture, ":/<folder>/<name>", read by the decoder its suffix
// names (".png", ".bmp"). Unlike QImage(path) this never loads Qt's image
// format plugins to ask each of them whether it knows the file: they would
// stay in memory for the life of the program. A null image when the file is
// missing or unreadable.
QImage ResourceImage(const QString& folder, const QString& name);

#pragma once

#include <QtGui/QFont>
#include <QtCore/QString>

#include <filesystem>

// Texts and fonts of the main window.

// A path as the user reads it. Where a path is bytes, those that are not
// UTF-8 show as replacement characters (converting the path to UTF-16 would
// throw instead); a path of wide characters is taken as it is.
QString PathText(const std::filesystem::path& path);

// A font of `family` sized in pixels, as the window's stored layout is.
QFont PixelFont(const QString& family, int pixels, bool bold);

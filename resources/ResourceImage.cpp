/*
 * Reads a resource picture with the decoder named by its lowercased suffix, format detection
 * switched off.
 */
#include "resources/ResourceImage.h"

#include "resources/Resources.h"

#include <QtGui/QImageReader>

QImage ResourceImage(const QString& folder, const QString& name)
{
    const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
    QImageReader reader(ResourcePath(folder, name), suffix.toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

#pragma once

#include <QtCore/QString>

// Path of a carried resource file, ":/<folder>/<name>".
inline QString ResourcePath(const QString& folder, const QString& name)
{
    return QStringLiteral(":/") + folder + QLatin1Char('/') + name;
}

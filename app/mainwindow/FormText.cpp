#include "app/mainwindow/FormText.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <type_traits>

QString PathText(const std::filesystem::path& path)
{
    if constexpr (std::is_same_v<std::filesystem::path::value_type, wchar_t>)
        return QString::fromStdWString(path.native());
    else
        return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

QFont PixelFont(const QString& family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

#include "app/mainwindow/FormText.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <type_traits>

namespace {

// A template, so that only the branch of this system's path type is compiled.
template <class TPath> QString NativePathText(const TPath& path)
{
    if constexpr (std::is_same_v<typename TPath::value_type, wchar_t>)
        return QString::fromStdWString(path.native());
    else
        return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace

QString PathText(const std::filesystem::path& path)
{
    return NativePathText(path);
}

QFont PixelFont(const QString& family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

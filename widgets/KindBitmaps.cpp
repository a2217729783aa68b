/*
 * Maps each standard button kind to the name of its picture resource and loads that picture on
 * first request, keeping one image per kind in a static table.
 */
#include "widgets/KindBitmaps.h"

#include "resources/ResourceImage.h"
#include "resources/Resources.h"

#include <array>
#include <optional>

QString KindBitmapName(TBitBtnWithColorKind kind)
{
    static const std::array<const char*, 11> names = {"",         "BBCOK",     "BBCCANCEL", "BBCHELP",
                                                      "BBCYES",   "BBCNO",     "BBCCLOSE",  "BBCABORT",
                                                      "BBCRETRY", "BBCIGNORE", "BBCALL"};
    // The kind's enumerator value indexes the name table directly; any value past its end yields
    // an empty name.
    const auto i = static_cast<std::size_t>(kind);
    return i < names.size() ? QString::fromLatin1(names[i]) : QString();
}

QString KindBitmapPath(const QString& name)
{
    return ResourcePath(QStringLiteral("pictures"), name + QStringLiteral(".bmp"));
}

const QImage& KindBitmap(TBitBtnWithColorKind kind)
{
    // Once a slot holds an image it is not loaded again, whatever ResourceImage returned. Returned
    // references stay valid because both statics live until the program ends.
    static std::array<std::optional<QImage>, 11> table;
    static const QImage none;
    const auto i = static_cast<std::size_t>(kind);
    if (i == 0 || i >= table.size())
        return none;
    if (!table[i])
        table[i] = ResourceImage(QStringLiteral("pictures"), KindBitmapName(kind) + QStringLiteral(".bmp"));
    return *table[i];
}

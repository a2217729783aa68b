/*
 * Converts colours between TColor and Qt's QColor. ToQColor passes the colour through ColorToRGB
 * first, so a system colour becomes one fixed value before its channels are split; FromQColor
 * carries red, green and blue only.
 */
#include "platform/desktop/SystemColors.h"

TColor ColorToRGB(TColor c)
{
    if (!IsSystemColor(c))
        return c & 0xFFFFFF;
    switch (c & 0xFF) {
    case 6: // window frame
    case 8:
        return clBlack; // window text
    case 15:
        return RGBColor(0xC0, 0xC0, 0xC0); // button face
    case 16:
        return RGBColor(0x80, 0x80, 0x80); // button shadow
    case 20:
        return RGBColor(0xFF, 0xFF, 0xFF); // button highlight
    case 22:
        return RGBColor(0xDF, 0xDF, 0xDF); // 3-D light
    // Any system colour not listed above gets the same grey as the button face.
    default:
        return RGBColor(0xC0, 0xC0, 0xC0);
    }
}

QColor ToQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(ColorRed(rgb), ColorGreen(rgb), ColorBlue(rgb));
}

TColor FromQColor(const QColor& c)
{
    return RGBColor(c.red(), c.green(), c.blue());
}

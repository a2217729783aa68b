#pragma once

#include <cstdint>
#include <functional>

// Basic types shared by every part of the program. Qt-free.

// A colour: red in the lowest byte, then green and blue. A value whose high
// byte is 0xFF names a system colour by its index in the low byte.
using TColor = std::int32_t;

constexpr TColor SystemColor(int index)
{
    return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index & 0xFF));
}
constexpr bool IsSystemColor(TColor c)
{
    return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u;
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DLight = SystemColor(22);

// Red, green and blue of a plain (non-system) colour.
constexpr int ColorRed(TColor c)
{
    return c & 0xFF;
}
constexpr int ColorGreen(TColor c)
{
    return (c >> 8) & 0xFF;
}
constexpr int ColorBlue(TColor c)
{
    return (c >> 16) & 0xFF;
}
constexpr TColor RGBColor(int r, int g, int b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

// An event callback that carries only its sender. Empty means no handler.
using TNotifyEvent = std::function<void(void* Sender)>;

inline void Raise(const TNotifyEvent& e, void* sender)
{
    if (e)
        e(sender);
}

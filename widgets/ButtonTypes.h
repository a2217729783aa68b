#pragma once

#include <cstdint>

// Enumerations shared by the coloured push button and its glyph engine.

enum class TGlyphState : std::uint8_t { gsUp = 0, gsDisabled = 1, gsDown = 2, gsExclusive = 3 };

enum class TButtonLayout : std::uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

enum class TButtonStyle : std::uint8_t { bsAutoDetect, bsWin31, bsNew };

enum class TBitBtnWithColorKind : std::uint8_t {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

// Number of cells in a glyph strip: 1..4.
using TNumGlyphs = std::uint8_t;

using enum TGlyphState;
using enum TButtonLayout;
using enum TButtonStyle;
using enum TBitBtnWithColorKind;

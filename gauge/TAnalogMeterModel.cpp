/*
 * Implements the gauge model's rules: setters clamp or reject their input, store it only when it
 * changes, and pick a full or a dynamic redraw. The redraws call the virtual hooks
 * DrawStaticLayer, DrawDynamicLayer and Paint, which the widget overrides. SetValue and the
 * zone-boundary moves raise the change and zone-crossing events after redrawing. SetMin and SetMax
 * keep the zones at the same percentage of the scale. HandleResize corrects the size, then
 * recomputes the layout and the surfaces.
 */
#include "gauge/TAnalogMeterModel.h"

#include <algorithm>
#include <cmath>

TAnalogMeterModel::TAnalogMeterModel() = default;

// The equality test means writing the current value costs nothing. The member pointer chooses
// between Redraw and DynamicRedraw.
template <class T> void TAnalogMeterModel::Change(T& field, T v, void (TAnalogMeterModel::*redraw)())
{
    if (field == v)
        return;
    field = v;
    (this->*redraw)();
}

void TAnalogMeterModel::Redraw()
{
    // The static layer goes first: in the widget it sets StaticFresh, which tells the dynamic
    // layer drawn next that the readout's place needs no erasing.
    DrawStaticLayer();
    DrawDynamicLayer();
    Paint();
}

void TAnalogMeterModel::DynamicRedraw()
{
    DrawDynamicLayer();
    Paint();
}

void TAnalogMeterModel::SetShowBackground(bool v)
{
    Change(FShowBackground, v, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetCaptionPosition(TCaptionPos v)
{
    Change(FCaptionPosition, v, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetTickPrecision(std::uint8_t v)
{
    Change(FTickPrecision, v, &TAnalogMeterModel::DynamicRedraw);
}
void TAnalogMeterModel::SetTickDigits(std::uint8_t v)
{
    Change(FTickDigits, v, &TAnalogMeterModel::DynamicRedraw);
}
void TAnalogMeterModel::SetTickValAbbr(bool v)
{
    Change(FTickValAbbr, v, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetValuePrecision(std::uint8_t v)
{
    Change(FValuePrecision, v, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetValueDigits(std::uint8_t v)
{
    Change(FValueDigits, v, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetHighZoneColor(TColor c)
{
    Change(FHighZoneColor, c, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetLowZoneColor(TColor c)
{
    Change(FLowZoneColor, c, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetOKZoneColor(TColor c)
{
    Change(FOKZoneColor, c, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetKnobSize(std::uint8_t v)
{
    Change(FKnobSize, v, &TAnalogMeterModel::DynamicRedraw);
}
void TAnalogMeterModel::SetNeedleWidth(std::uint8_t v)
{
    Change(FNeedleWidth, v, &TAnalogMeterModel::DynamicRedraw);
}
void TAnalogMeterModel::SetTickColor(TColor c)
{
    Change(FTickColor, c, &TAnalogMeterModel::DynamicRedraw);
}
void TAnalogMeterModel::SetShowTicks(bool v)
{
    Change(FShowTicks, v, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetShowTicksScale(bool v)
{
    Change(FShowTicksScale, v, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetShowZones(bool v)
{
    Change(FShowZones, v, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetShowFrame(bool v)
{
    Change(FShowFrame, v, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetShowValue(bool v)
{
    Change(FShowValue, v, &TAnalogMeterModel::Redraw);
}
void TAnalogMeterModel::SetColor(TColor c)
{
    Change(FColor, c, &TAnalogMeterModel::Redraw);
}

void TAnalogMeterModel::SetTickCount(std::uint8_t v)
{
    // Clamped before the comparison, so 150 is stored as 100, and setting 150 when 100 is stored
    // does nothing.
    Change(FTickCount, std::min<std::uint8_t>(v, 100), &TAnalogMeterModel::DynamicRedraw);
}

void TAnalogMeterModel::SetCaptionVertAdj(int v)
{
    // Out-of-range values are dropped, not clamped, so the narrowing cast below always fits.
    if (v < -30 || v > 30)
        return;
    Change(FCaptionVertAdj, static_cast<std::int8_t>(v), &TAnalogMeterModel::Redraw);
}

void TAnalogMeterModel::SetCaption(const std::string& s)
{
    // Bytes up to 32 (space and control characters) are trimmed from both ends, so "  mV\n"
    // becomes "mV". For an all-blank string, first ends up past last, and the test yields an empty
    // caption.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    const auto first = std::find_if_not(s.begin(), s.end(), blank);
    const auto last = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    const std::string trimmed = first < last ? std::string(first, last) : std::string();
    Change(FCaption, trimmed, &TAnalogMeterModel::DynamicRedraw);
}

void TAnalogMeterModel::SetAngularRange(std::int32_t v)
{
    v = std::clamp<std::int32_t>(v, 10, 360);
    if (v == FAngularRange)
        return;
    FAngularRange = v;
    // The sweep is centred: a range of 270 starts at 45, and a range of 360 starts at 0. The
    // layout depends on this angle, so it is recomputed.
    FStartAngle = static_cast<float>((360 - v) / 2.0);
    CalcLayout();
    Redraw();
}

void TAnalogMeterModel::CalcLayout()
{
    FLayout = ::CalcLayout(FWidth, FHeight, FCharHeight, FStartAngle);
}

void TAnalogMeterModel::HandleResize(int w, int h)
{
    // A 40 x 30 request becomes 52 x 37; everything below uses the corrected size.
    if (h < MinHeight || w < MinWidth) {
        h = std::max(h, MinHeight);
        w = std::max(w, MinWidth);
        CorrectSize(w, h);
    }
    FWidth = w;
    FHeight = h;
    // Width and Height are already new when onResize fires, but the layout is still the old one.
    // No Paint follows here.
    Raise(onResize, Sender);
    CalcLayout();
    ResizeSurfaces();
    DrawStaticLayer();
    DrawDynamicLayer();
}

void TAnalogMeterModel::SetValue(float v)
{
    // Every comparison with NaN is false, so a NaN would slip past the clamping below.
    if (std::isnan(v))
        return; // not a number: no place on the scale
    if (v < FMin)
        v = FMin;
    if (v > FMax)
        v = FMax;
    if (v == FValue)
        return;
    FPrevValue = FValue;
    FValue = v;
    Raise(onChange, Sender);
    DynamicRedraw();
    if (!EnableZoneEvents)
        return;
    // Falling below low and rising above high take precedence and suppress the milder events. This
    // holds only when their handlers are assigned. With L=10 and H=90, a step from 95 to 5 raises
    // onFallBelowLow; with no such handler, it raises onFallBelowHigh instead.
    const float P = FPrevValue, V = FValue, L = FLowZoneValue, H = FHighZoneValue;
    const bool riseHigh = onRiseAboveHigh && P < H && V >= H;
    const bool fallLow = onFallBelowLow && P >= L && V < L;
    if (fallLow)
        Raise(onFallBelowLow, Sender);
    if (riseHigh)
        Raise(onRiseAboveHigh, Sender);
    if (fallLow || riseHigh)
        return;
    if (onFallBelowHigh && P >= H && V < H)
        Raise(onFallBelowHigh, Sender);
    if (onRiseAboveLow && P < L && V >= L)
        Raise(onRiseAboveLow, Sender);
}

void TAnalogMeterModel::MoveZoneBoundary(float x, bool low)
{
    if (std::isnan(x))
        return;
    if (x > FMax)
        x = FMax;
    if (x < FMin)
        x = FMin;
    float& boundary = low ? FLowZoneValue : FHighZoneValue;
    float& other = low ? FHighZoneValue : FLowZoneValue;
    // Keeps low <= high. With high at 90, setting low to 95 puts both at 95.
    if (low ? x > other : x < other)
        other = x; // dragged along without events of its own
    const float O = boundary;
    boundary = x;
    Redraw();
    if (!EnableZoneEvents)
        return;
    const TNotifyEvent& onFall = low ? onFallBelowLow : onFallBelowHigh;
    const TNotifyEvent& onRise = low ? onRiseAboveLow : onRiseAboveHigh;
    // A boundary moving past the value counts as a crossing. Raising low from 10 to 30 with the
    // value at 20 raises onFallBelowLow.
    if (onFall && O <= FValue && FValue < x)
        Raise(onFall, Sender);
    if (onRise && x <= FValue && FValue < O)
        Raise(onRise, Sender);
}

void TAnalogMeterModel::SetLowZoneValue(float x)
{
    MoveZoneBoundary(x, true);
}
void TAnalogMeterModel::SetHighZoneValue(float x)
{
    MoveZoneBoundary(x, false);
}

std::uint8_t TAnalogMeterModel::ZonePercent(float zoneValue) const
{
    if (FMax == FMin)
        return 0;
    // With min 0 and max 200, a zone value of 50 gives 25. Only the low eight bits of the rounded
    // result are kept.
    const double p = std::nearbyint((static_cast<double>(zoneValue) - FMin) * 100.0 /
                                    (static_cast<double>(FMax) - FMin));
    if (!std::isfinite(p) || std::fabs(p) > 1e15)
        return 0;
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(p) & 0xFF);
}

float TAnalogMeterModel::PercentValue(std::uint8_t p) const
{
    p = std::min<std::uint8_t>(p, 100);
    // With min 0 and max 200, a p of 25 gives 50; any p above 100 counts as 100.
    return static_cast<float>(FMin + (static_cast<double>(FMax) - FMin) * p / 100.0);
}

void TAnalogMeterModel::SetLowZone(std::uint8_t p)
{
    SetLowZoneValue(PercentValue(p));
}
void TAnalogMeterModel::SetHighZone(std::uint8_t p)
{
    SetHighZoneValue(PercentValue(p));
}

void TAnalogMeterModel::SetMin(float x)
{
    if (!std::isfinite(x))
        return;
    if (x > FMax)
        x = FMax;
    if (FLogScale && !(x > 0.0f))
        x = 1.0f;
    if (x == FMin)
        return;
    // The percentages are read before FMin changes and written back after. With max 100 and low at
    // 10%, moving min from 0 to 50 moves the low value to 55. Each write redraws and may raise
    // zone events.
    const std::uint8_t low = LowZone();
    const std::uint8_t high = HighZone();
    FMin = x;
    if (FValue < x)
        SetValue(x);
    SetLowZone(low);
    SetHighZone(high);
}

void TAnalogMeterModel::SetMax(float x)
{
    if (!std::isfinite(x))
        return;
    if (x < FMin)
        x = FMin;
    if (FLogScale && !(x > 0.0f))
        x = 1.0f;
    if (x == FMax)
        return;
    const std::uint8_t low = LowZone();
    const std::uint8_t high = HighZone();
    FMax = x;
    if (FValue > x)
        SetValue(x);
    SetLowZone(low);
    SetHighZone(high);
}

void TAnalogMeterModel::SetLogScale(bool b)
{
    if (b) {
        // FMin is written directly here, before the flag changes, so the zone values are not
        // moved.
        if (!(FMin > 0.0f))
            FMin = 1.0f;
        if (FValue < FMin)
            SetValue(FMin);
    }
    Change(FLogScale, b, &TAnalogMeterModel::Redraw);
}

#pragma once

#include "gauge/GaugeGeometry.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>

// State and rules of the analog gauge: its properties with their clamping,
// the zone percentages, the change and zone events and the layout. Qt-free;
// the widget TAnalogMeter adds the font, the background picture and the
// drawing by overriding the redraw hooks.
class TAnalogMeterModel {
public:
    TAnalogMeterModel();
    virtual ~TAnalogMeterModel() = default;
    TAnalogMeterModel(const TAnalogMeterModel&) = delete;
    TAnalogMeterModel& operator=(const TAnalogMeterModel&) = delete;

    bool ShowBackground() const { return FShowBackground; }
    void SetShowBackground(bool v);
    const std::string& Caption() const { return FCaption; } // UTF-8
    void SetCaption(const std::string& s);
    TCaptionPos CaptionPosition() const { return FCaptionPosition; }
    void SetCaptionPosition(TCaptionPos v);
    std::int8_t CaptionVertAdj() const { return FCaptionVertAdj; }
    void SetCaptionVertAdj(int v); // outside -30..30 ignored
    float Min() const { return FMin; }
    void SetMin(float x);
    float Max() const { return FMax; }
    void SetMax(float x);
    float Value() const { return FValue; }
    void SetValue(float v);
    std::uint8_t TickPrecision() const { return FTickPrecision; }
    void SetTickPrecision(std::uint8_t v);
    std::uint8_t TickDigits() const { return FTickDigits; }
    void SetTickDigits(std::uint8_t v);
    bool LogScale() const { return FLogScale; }
    void SetLogScale(bool b);
    bool TickValAbbr() const { return FTickValAbbr; }
    void SetTickValAbbr(bool v);
    std::uint8_t ValuePrecision() const { return FValuePrecision; }
    void SetValuePrecision(std::uint8_t v);
    std::uint8_t ValueDigits() const { return FValueDigits; }
    void SetValueDigits(std::uint8_t v);
    std::int32_t AngularRange() const { return FAngularRange; }
    void SetAngularRange(std::int32_t v); // clamped to 10..360
    std::uint8_t TickCount() const { return FTickCount; }
    void SetTickCount(std::uint8_t v); // at most 100
    std::uint8_t LowZone() const { return ZonePercent(FLowZoneValue); }
    void SetLowZone(std::uint8_t p);
    std::uint8_t HighZone() const { return ZonePercent(FHighZoneValue); }
    void SetHighZone(std::uint8_t p);
    TColor HighZoneColor() const { return FHighZoneColor; }
    void SetHighZoneColor(TColor c);
    TColor LowZoneColor() const { return FLowZoneColor; }
    void SetLowZoneColor(TColor c);
    TColor OKZoneColor() const { return FOKZoneColor; }
    void SetOKZoneColor(TColor c);
    float LowZoneValue() const { return FLowZoneValue; }
    void SetLowZoneValue(float x);
    float HighZoneValue() const { return FHighZoneValue; }
    void SetHighZoneValue(float x);
    std::uint8_t KnobSize() const { return FKnobSize; }
    void SetKnobSize(std::uint8_t v);
    std::uint8_t NeedleWidth() const { return FNeedleWidth; }
    void SetNeedleWidth(std::uint8_t v);
    TColor TickColor() const { return FTickColor; }
    void SetTickColor(TColor c);
    bool ShowTicks() const { return FShowTicks; }
    void SetShowTicks(bool v);
    bool ShowTicksScale() const { return FShowTicksScale; }
    void SetShowTicksScale(bool v);
    bool ShowZones() const { return FShowZones; }
    void SetShowZones(bool v);
    bool ShowFrame() const { return FShowFrame; }
    void SetShowFrame(bool v);
    bool ShowValue() const { return FShowValue; }
    void SetShowValue(bool v);
    TColor Color() const { return FColor; } // the face colour
    void SetColor(TColor c);

    // The value before the last change of Value.
    float PrevValue() const { return FPrevValue; }
    float StartAngle() const { return FStartAngle; }
    // Height of "S" in the font last assigned as a whole.
    std::int32_t CharHeight() const { return FCharHeight; }
    // The size the layout was computed for (121 x 117 in a new gauge).
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    const TGaugeLayout& Layout() const { return FLayout; }
    int CenterX() const { return FLayout.CenterX; }
    int CenterY() const { return FLayout.CenterY; }
    int OuterA() const { return FLayout.OuterA; }
    int OuterB() const { return FLayout.OuterB; }
    int InnerA() const { return FLayout.InnerA; }
    int InnerB() const { return FLayout.InnerB; }
    int Margin() const { return FLayout.Margin; }
    TGaugeScale Scale() const { return {FMin, FMax, FAngularRange, FStartAngle}; }

    // Full redraw: both layers, then the presentation.
    void Redraw();

    // Smallest size the gauge accepts.
    static constexpr int MinWidth = 52;
    static constexpr int MinHeight = 37;

    TNotifyEvent onResize;
    TNotifyEvent onChange;
    bool EnableZoneEvents = true;
    TNotifyEvent onRiseAboveHigh;
    TNotifyEvent onFallBelowHigh;
    TNotifyEvent onRiseAboveLow;
    TNotifyEvent onFallBelowLow;

    // The sender the events carry: the object the user sees (the widget when
    // there is one); the model itself by default.
    void* Sender = this;

protected:
    // Dynamic redraw: the dynamic layer, then the presentation.
    void DynamicRedraw();

    // The size handling: the control now is w x h. A size below the minimum
    // is corrected first (CorrectSize); then onResize, the layout,
    // ResizeSurfaces and both layers follow.
    void HandleResize(int w, int h);
    // Gives the control the corrected size; the widget resizes its window.
    virtual void CorrectSize(int /*w*/, int /*h*/) {}
    virtual void ResizeSurfaces() {}

    virtual void DrawStaticLayer() {}
    virtual void DrawDynamicLayer() {}
    virtual void Paint() {}

    void SetCharHeight(std::int32_t h) { FCharHeight = h; }
    void CalcLayout();

private:
    std::uint8_t ZonePercent(float zoneValue) const;
    float PercentValue(std::uint8_t p) const;
    // Writes the low (or high) zone value with its clamping and events.
    void MoveZoneBoundary(float x, bool low);
    // Sets a property and runs a redraw if it changed.
    template <class T> void Change(T& field, T v, void (TAnalogMeterModel::*redraw)());

    bool FShowBackground = false;
    std::string FCaption = "mV";
    TCaptionPos FCaptionPosition = cpTop;
    std::int8_t FCaptionVertAdj = 0;
    float FMin = 0.0f;
    float FMax = 100.0f;
    float FValue = 0.0f;
    std::uint8_t FTickPrecision = 7;
    std::uint8_t FTickDigits = 1;
    bool FLogScale = false;
    bool FTickValAbbr = false;
    std::uint8_t FValuePrecision = 7;
    std::uint8_t FValueDigits = 1;
    std::int32_t FAngularRange = 270;
    std::uint8_t FTickCount = 11;
    TColor FHighZoneColor = clRed;
    TColor FLowZoneColor = clYellow;
    TColor FOKZoneColor = cl3DLight;
    float FLowZoneValue = 10.0f;
    float FHighZoneValue = 90.0f;
    std::uint8_t FKnobSize = 10;
    std::uint8_t FNeedleWidth = 2;
    TColor FTickColor = clBlack;
    bool FShowTicks = true;
    bool FShowTicksScale = false;
    bool FShowZones = true;
    bool FShowFrame = true;
    bool FShowValue = true;
    TColor FColor = clBtnFace;

    float FPrevValue = 0.0f;
    float FStartAngle = 45.0f;
    std::int32_t FCharHeight = 8;
    int FWidth = 121;
    int FHeight = 117;
    TGaugeLayout FLayout;
};

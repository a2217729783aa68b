#pragma once

#include "gauge/TAnalogMeter.h"

// The gauge of the main window while counting: 224 x 129, half a circle up
// to 10000 with labels in thousands, zones shown.
inline void SetUpMainGauge(TAnalogMeter& g)
{
    g.resize(224, 129);
    g.SetCaption("x1000/hour");
    g.SetCaptionVertAdj(23);
    g.SetMax(10000);
    g.SetTickDigits(0);
    g.SetTickValAbbr(true);
    g.SetValueDigits(0);
    g.SetAngularRange(180);
    g.SetLowZoneValue(3000);
    g.SetHighZoneValue(9000);
    g.SetLowZoneColor(clRed);
    g.SetOKZoneColor(clLime);
    g.SetHighZoneColor(clYellow);
    g.SetKnobSize(0);
    g.SetNeedleWidth(3);
    g.SetShowFrame(false);
    QFont font("Arial");
    font.setBold(true);
    font.setPixelSize(16);
    g.Font() = font; // as a stored form sets it: the layout keeps CharHeight 8
    g.SetFontColor(clNavy);
    g.SetShowTicksScale(true);
    g.show();
}

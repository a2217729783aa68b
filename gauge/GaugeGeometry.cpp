/*
 * Pure geometry and number formatting for the analog gauge. It computes ellipse points by angle,
 * fits the dial's semi-axes into the control and maps values to angles on linear or logarithmic
 * scales. It also places the tick labels, caption, value readout and needle tip. CalcLayout fills
 * the layout the placement functions read. Formatting rounds a long decimal expansion of the
 * double on its digit string, half away from zero, and switches to scientific notation when the
 * integer part outgrows the precision. The decimal separator comes from a replaceable function
 * pointer, falling back to the C locale.
 */
#include "gauge/GaugeGeometry.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double DegToRad = std::numbers::pi / 180.0;

// Nearest integer, halves to even (the default floating-point rounding mode).
int RoundEven(double x)
{
    if (!std::isfinite(x))
        return 0;
    // Clamped before the cast so out-of-range values stay defined. Non-finite input gives 0.
    return static_cast<int>(std::clamp(std::nearbyint(x), -2147483648.0, 2147483647.0));
}

int TruncToInt(double x)
{
    if (!std::isfinite(x))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(x), -2147483648.0, 2147483647.0));
}

// An angle that is not a number counts as the scale start.
float Finite(float angle, float fallback)
{
    return std::isfinite(angle) ? angle : fallback;
}

// Decimal digits of |v| (exact expansion) and the position of the decimal
// point: |v| = 0.d1d2d3... x 10^exponent.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

DecimalDigits ToDecimal(double v)
{
    char buf[200];
    // Prints |v| as d.ddd…e±XX with 120 decimals. Example: 12.5 gives digits "125000…" and
    // exponent 1 + 1 = 2.
    std::snprintf(buf, sizeof buf, "%.120e", std::fabs(v));
    DecimalDigits d;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    d.exponent = (*p == 'e') ? std::atoi(p + 1) + 1 : 1;
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the digit
// after them; a carry moves the decimal point. keep < 0 rounds to nothing.
void RoundDigits(DecimalDigits& d, int keep)
{
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    // Example: digits "1996", keep 3: the fourth digit 6 rounds up, the carry makes "200", and
    // trimming leaves "2". An all-nine carry such as "99" gives "1" with the exponent raised by
    // one.
    const bool up = keep < static_cast<int>(d.digits.size()) && d.digits[keep] >= '5';
    d.digits.resize(std::min<std::size_t>(keep, d.digits.size()));
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (d.digits[i] == '9') {
                d.digits[i] = '0';
            } else {
                ++d.digits[i];
                break;
            }
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            ++d.exponent;
            // With keep 0 the insert and pop leave nothing, so the carried 1 is set directly. 0.6
            // rounded to no digits becomes 1.
            if (keep == 0)
                d.digits = "1";
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

std::string Scientific(bool negative, DecimalDigits d, int precision, char separator)
{
    RoundDigits(d, precision);
    std::string s = negative ? "-" : "";
    s += d.digits.empty() ? '0' : d.digits[0];
    if (d.digits.size() > 1) {
        s += separator;
        s += d.digits.substr(1);
    }
    // One less than the stored exponent, because the digits are held as 0.d1d2…. Example: "125"
    // with exponent 2 at precision 2 gives "1.3E1".
    s += 'E' + std::to_string(d.exponent - 1);
    return s;
}

char DefaultDecimalSeparator()
{
    // Read on the user-interface thread, and nothing changes the C locale
    // after the start.
    const char* point = std::localeconv()->decimal_point; // NOLINT(concurrency-mt-unsafe)
    // A null or empty locale separator falls back to '.'.
    return (point && *point) ? *point : '.';
}

// Null until SetGaugeDecimalSeparatorSource installs a function.
TDecimalSeparatorSource gSeparatorSource = nullptr;

} // namespace

float EllipseRadius(int A, int B, float t)
{
    if (A <= 0 || B <= 0)
        return 0.0f;
    const double rad = static_cast<double>(t) * DegToRad;
    const float c = static_cast<float>(std::cos(rad));
    const float s = static_cast<float>(std::sin(rad));
    // 64-bit products keep large semi-axes from overflowing int.
    const std::int64_t AB = static_cast<std::int64_t>(A) * B;
    const std::int64_t AA = static_cast<std::int64_t>(A) * A;
    const std::int64_t BB = static_cast<std::int64_t>(B) * B;
    // Polar ellipse radius AB / sqrt(B²sin²t + A²cos²t). At t 0 this gives B, the downward
    // semi-axis.
    const double denom = std::sqrt(static_cast<double>(BB) * s * s + static_cast<double>(AA) * c * c);
    return static_cast<float>(static_cast<double>(AB) / denom);
}

int EllipseOffsetX(int A, int B, float t)
{
    const double r = EllipseRadius(A, B, t);
    // The x offset is negated so 90 degrees lands left of the centre, while the y offset at 0
    // points down, matching the clockwise screen convention.
    return RoundEven(-std::sin(static_cast<double>(t) * DegToRad) * r);
}

int EllipseOffsetY(int A, int B, float t)
{
    const double r = EllipseRadius(A, B, t);
    return RoundEven(std::cos(static_cast<double>(t) * DegToRad) * r);
}

TGaugePoint EllipsePoint(int cx, int cy, int A, int B, float t)
{
    return {cx + EllipseOffsetX(A, B, t), cy + EllipseOffsetY(A, B, t)};
}

TGaugePoint MirroredEllipsePoint(int cx, int cy, int A, int B, float t)
{
    return {cx - EllipseOffsetX(A, B, t), cy + EllipseOffsetY(A, B, t)};
}

int FitSemiAxis(int h, int w, float t)
{
    if (t >= 90.0f)
        return h;
    const double rad = static_cast<double>(t) * DegToRad;
    const float c = static_cast<float>(std::cos(rad));
    const float a = static_cast<float>(static_cast<double>(w) * c / 2.0);
    const float a2 = static_cast<float>(static_cast<double>(a) * a);
    const float sn = static_cast<float>(std::sin(rad));
    const float s2 = static_cast<float>(static_cast<double>(sn) * sn);
    auto f = [&](int b) {
        const std::int64_t bb = static_cast<std::int64_t>(b) * b;
        // f(b) is b, the height above the centre, plus the depth of the scale end at angle t below
        // the centre on the ellipse with semi-axes w/2 and b.
        const double depth = static_cast<double>(a) * b / std::sqrt(static_cast<double>(bb) * s2 + a2);
        return static_cast<float>(b + depth);
    };
    // Example: h 100, w 100, t 45 gives f(61) ≈ 99.7 and f(62) ≈ 100.9. The loop stops at 62 and
    // returns 61.
    int b = h / 2;
    // f(b) >= b for any real dial, so b never passes h; the bound only
    // matters for a dial without room (w or h of 0 or less).
    while (b<h&& static_cast<float>(h)> f(b))
        ++b;
    return b - 1;
}

int RingWidth(int W, int H)
{
    return (W + H) / 25;
}
int TickInset(int W, int H)
{
    return (W + H) / 35;
}
int KnobRadius(int KnobSize, int W, int H)
{
    return (KnobSize * (W + H)) / 400;
}

TGaugeLayout CalcLayout(int W, int H, int CharHeight, float StartAngle)
{
    TGaugeLayout L;
    // Example: W = H = 200 with CharHeight 14 gives Margin 10, a height budget of 164 and a width
    // of 180. CenterX is 100, OuterA 90, and InnerA 90 - 16 = 74.
    L.Margin = (W + H) / 40;
    L.OuterB = FitSemiAxis(H - 2 * L.Margin - CharHeight - 2, W - 2 * L.Margin, StartAngle);
    L.CenterY = L.Margin + L.OuterB;
    L.CenterX = W / 2;
    L.OuterA = L.CenterX - L.Margin;
    const int k = RingWidth(W, H);
    L.InnerA = L.OuterA - k;
    L.InnerB = L.OuterB - k;
    return L;
}

float ValueToAngle(const TGaugeScale& s, float v)
{
    // The span is taken in double so Max - Min cannot overflow float.
    const double span = static_cast<double>(s.Max) - s.Min;
    if (span == 0.0)
        return s.StartAngle;
    // Example: Min 0, Max 100, range 270, start 45: the value 50 maps to 50·270/100 + 45 = 180,
    // straight up.
    const double a = (static_cast<double>(v) - s.Min) * s.AngularRange / span + s.StartAngle;
    return Finite(static_cast<float>(a), s.StartAngle);
}

float LogValueToAngle(const TGaugeScale& s, float v)
{
    if (!(s.Min > 0.0f) || !(s.Max > 0.0f) || !(v > 0.0f) || s.Max == s.Min)
        return s.StartAngle;
    // Example: Min 1, Max 1000, v 10: log ratio 1/3 of 270 plus 45 gives 135.
    const double a = std::log10(static_cast<double>(v) / s.Min) * s.AngularRange /
                         std::log10(static_cast<double>(s.Max) / s.Min) +
                     s.StartAngle;
    return Finite(static_cast<float>(a), s.StartAngle);
}

float NeedleAngle(const TGaugeScale& s, bool LogScale, float v)
{
    return LogScale ? LogValueToAngle(s, v) : ValueToAngle(s, v);
}

float LinearTickValue(const TGaugeScale& s, int i, int n)
{
    if (n <= 1)
        return s.Min;
    return static_cast<float>(s.Min + (static_cast<double>(s.Max) - s.Min) * i / (n - 1));
}

float TickLabelValue(const TGaugeScale& s, bool LogScale, int i, int n)
{
    if (!LogScale || n <= 1 || !(s.Min > 0.0f) || !(s.Max > 0.0f))
        return LinearTickValue(s, i, n);
    const double ratio = static_cast<double>(s.Max) / s.Min;
    // Example: Min 1, Max 1000, n 4: tick 1 shows 1000^(1/3) = 10, the value a log needle points
    // to at that tick's linear angle.
    return static_cast<float>(s.Min * std::pow(ratio, static_cast<double>(i) / (n - 1)));
}

std::string FormatFloatFixed(double v, int precision, int digits, char separator)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, 2, 18);
    digits = std::clamp(digits, 0, 18);
    const bool negative = v < 0;
    DecimalDigits d = ToDecimal(v);
    // ToDecimal of zero yields zero digits with exponent 1, so the value is reset to print as
    // plain 0.
    if (v == 0.0)
        d = {};
    else if (d.exponent > precision)
        return Scientific(negative, d, precision, separator);
    // Keeps the fewer of precision significant digits and integer plus decimal digits. Example:
    // 1234.5678 at precision 5 with 2 decimals keeps "12346", printed "1234.60".
    RoundDigits(d, std::min(precision, d.exponent + digits));
    if (d.digits.empty())
        d.exponent = 0;
    else if (d.exponent > precision)
        return Scientific(negative, d, precision, separator);

    auto digitAt = [&](int pos) { // pos 0 is the first digit of the expansion
        return (pos >= 0 && pos < static_cast<int>(d.digits.size())) ? d.digits[pos] : '0';
    };
    std::string s = (negative && !d.digits.empty()) ? "-" : "";
    // Example: 0.05 with 2 decimals has digits "5" and exponent -1, giving "0" then "05". -0.004
    // rounds to nothing and prints "0.00" without a sign.
    if (d.exponent <= 0)
        s += '0';
    else
        for (int i = 0; i < d.exponent; ++i)
            s += digitAt(i);
    if (digits > 0) {
        s += separator;
        for (int i = 0; i < digits; ++i)
            s += digitAt(d.exponent + i);
    }
    return s;
}

std::string FormatFloatAbbr(double v, int precision, int digits, char separator)
{
    // Example: 2500 with 1 decimal prints "2k5". Values below 1000, negatives included, keep the
    // ordinary separator.
    if (v >= 1000000.0)
        return FormatFloatFixed(v / 1000000.0, precision, digits, 'M');
    if (v >= 1000.0)
        return FormatFloatFixed(v / 1000.0, precision, digits, 'k');
    return FormatFloatFixed(v, precision, digits, separator);
}

char GaugeDecimalSeparator()
{
    return gSeparatorSource ? gSeparatorSource() : DefaultDecimalSeparator();
}

void SetGaugeDecimalSeparatorSource(TDecimalSeparatorSource source)
{
    gSeparatorSource = source;
}

TGaugePoint TickLabelOrigin(TGaugePoint P, float t, int w, int h)
{
    auto part = [](int size, float f) { return TruncToInt(static_cast<double>(size) * f); };
    // The label slides around the anchor with the angle. Example: w 30, h 12 at t 0 gives (P.X -
    // 15, P.Y - 12), centred above the anchor. At t 90 it gives (P.X, P.Y - 6), right of the
    // anchor and centred vertically.
    if (t <= 45.0f)
        return {P.X - part(w, (45.0f - t) / 90.0f), P.Y - h};
    if (t < 135.0f)
        return {P.X, P.Y - part(h, 1.0f - (t - 45.0f) / 90.0f)};
    if (t <= 225.0f)
        return {P.X - part(w, (t - 135.0f) / 90.0f), P.Y};
    if (t < 315.0f)
        return {P.X - w, P.Y - part(h, (t - 225.0f) / 90.0f)};
    return {P.X - part(w, 1.0f - (t - 315.0f) / 90.0f), P.Y - h};
}

TGaugePoint CaptionOrigin(const TGaugeLayout& L, int H, int CharHeight, TCaptionPos pos, int CaptionVertAdj,
                          int textWidth, int textHeight)
{
    const int hw = textWidth / 2;
    const int hh = textHeight / 2;
    int y;
    if (pos == cpTop)
        y = (2 * L.CenterY - L.InnerB - L.Margin - 1) / 2 + CaptionVertAdj;
    else
        y = (L.CenterY + L.Margin + H - CharHeight - 2 - (L.OuterB - L.InnerB)) / 2 + CaptionVertAdj - hh;
    return {L.CenterX - hw, y};
}

TGaugePoint ValueTextOrigin(const TGaugeLayout& L, int H, int CharHeight, int textWidth)
{
    // Inside the CharHeight + 2 strip that CalcLayout keeps free below the dial.
    return {L.CenterX - textWidth / 2, H - L.Margin - CharHeight - 1};
}

TGaugePoint NeedleTip(const TGaugeLayout& L, int NeedleWidth, float t)
{
    // The tip stops NeedleWidth + 1 inside the inner ellipse on both semi-axes.
    return EllipsePoint(L.CenterX, L.CenterY, L.InnerA - NeedleWidth - 1, L.InnerB - NeedleWidth - 1, t);
}

/*
 * Keeps the values the board shows, turns them into display texts, and reports through OnChanged
 * which parts' shown texts changed. Each setter compares what is shown before and after, not only
 * the raw value, so a change that does not show on the board reports nothing. Changed drops an
 * empty mask, and drops everything while no handler is set.
 */
#include "scoreboard/TScoreboardModel.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* ThinSpace = "\u2009";
constexpr const char* MinusSign = "\u2212";

} // namespace

std::string TScoreboardModel::Grouped(std::int64_t n)
{
    // The magnitude in 64 unsigned bits: the most negative number too.
    const std::uint64_t magnitude = n < 0 ? 0u - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const std::string digits = std::to_string(magnitude);
    std::string text = n < 0 ? MinusSign : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A thin space goes before each digit that starts a group of three, counted from the
        // right. For 1234567 (7 digits) that is before i = 1 and i = 4, which gives "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ThinSpace;
        text += digits[i];
    }
    return text;
}

void TScoreboardModel::Changed(unsigned parts)
{
    if (parts != 0 && OnChanged)
        OnChanged(parts);
}

template <class T> void TScoreboardModel::Assign(T& field, const T& value, unsigned part)
{
    // An equal value tells nothing; T needs an ==.
    if (field == value)
        return;
    field = value;
    Changed(part);
}

void TScoreboardModel::SetTitle(const std::string& utf8)
{
    Assign(title_, utf8, PartTitle);
}

void TScoreboardModel::SetCount(std::int32_t count)
{
    Assign(count_, count, PartCount);
}

void TScoreboardModel::SetRate(double rate, TRateZone zone)
{
    // What is shown: whole pieces, and the zone's colour.
    const std::string before = RateText();
    const TRateZone zoneBefore = zone_;
    rate_ = rate;
    zone_ = zone;
    // A rate of 101.2 followed by 101.4 tells nothing, since both show "101".
    if (RateText() != before || zone_ != zoneBefore)
        Changed(PartRate);
}

void TScoreboardModel::SetRateCaption(const std::string& utf8)
{
    Assign(rateCaption_, utf8, PartRate);
}

TScoreboardModel::TFace TScoreboardModel::Face() const
{
    if (lost_)
        return TFace::Lost;
    return still_ ? TFace::Stoppage : TFace::Counting;
}

// The count is told anew only where the face it shows changes.
void TScoreboardModel::SetFaceFlag(bool& flag, bool value)
{
    const TFace before = Face();
    flag = value;
    // While the port is lost, a stoppage that starts or ends leaves the face Lost, so nothing is
    // told; Changed(0) does nothing.
    Changed(Face() != before ? PartCount : 0u);
}

void TScoreboardModel::SetPortLost(bool lost)
{
    SetFaceFlag(lost_, lost);
}

void TScoreboardModel::SetStoppage(bool still)
{
    SetFaceFlag(still_, still);
}

void TScoreboardModel::SetPace(const std::optional<TShiftState>& pace)
{
    unsigned parts = 0;
    // Snapshots of every text the pace affects, taken before pace_ is replaced and compared
    // afterwards.
    const bool rowsBefore[2] = {ShowsShift(), ShowsTarget()};
    const std::string captionBefore = ShiftCaption();
    const std::string shiftBefore = ShiftCountText();
    const std::string paceBefore = ExpectedText() + DifferenceCaption() + DifferenceText();
    pace_ = pace;
    if (rowsBefore[0] != ShowsShift() || rowsBefore[1] != ShowsTarget())
        parts |= PartLayout;
    if (captionBefore != ShiftCaption() || shiftBefore != ShiftCountText())
        parts |= PartShift;
    if (paceBefore != ExpectedText() + DifferenceCaption() + DifferenceText())
        parts |= PartPace;
    Changed(parts);
}

std::string TScoreboardModel::CountText() const
{
    return Grouped(count_);
}

std::string TScoreboardModel::RateText() const
{
    if (zone_ == TRateZone::None || !std::isfinite(rate_))
        return "\u2013"; // an en dash
    // llround rounds halves away from zero, so 99.5 shows as 100.
    return Grouped(std::llround(rate_));
}

std::string TScoreboardModel::ShiftCaption() const
{
    return pace_ ? "This shift " + pace_->Name : std::string();
}

std::string TScoreboardModel::ShiftCountText() const
{
    return pace_ ? Grouped(pace_->Count) : std::string();
}

std::string TScoreboardModel::ExpectedText() const
{
    // ShowsTarget implies that pace_ holds a value, so the dereference only happens then.
    return ShowsTarget() ? Grouped(pace_->Expected) : std::string();
}

std::string TScoreboardModel::DifferenceCaption() const
{
    if (!ShowsTarget())
        return {};
    const std::int64_t d = pace_->Difference();
    return d > 0 ? "Ahead" : d < 0 ? "Behind" : "On target";
}

std::string TScoreboardModel::DifferenceText() const
{
    if (!ShowsTarget())
        return {};
    const std::int64_t d = pace_->Difference();
    // Only a positive difference gets a "+"; a negative one gets Grouped's minus sign, and zero is
    // "0".
    return d > 0 ? "+" + Grouped(d) : Grouped(d);
}

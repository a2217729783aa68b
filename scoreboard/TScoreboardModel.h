#pragma once

// What the scoreboard shows, without Qt: the line's title, the count, the
// rate, and the pace of the shift in progress, as texts ready to be painted,
// with the face of the count (counting, standing still, port lost) and the
// tone of the difference. A change that alters what is shown tells which
// parts it altered, so that the window repaints those alone; a value set
// again unchanged tells nothing.

#include "counting/CountObserver.h"
#include "shift/TShiftPace.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TScoreboardModel {
public:
    // The parts of the board, as bits of a change.
    enum TPart : unsigned {
        PartTitle = 1u << 0,
        PartCount = 1u << 1,
        PartRate = 1u << 2,
        PartShift = 1u << 3,  // this shift's name and count
        PartPace = 1u << 4,   // expected count and difference
        PartLayout = 1u << 5, // a row came or went: everything moves
    };
    // The count's face, as on the main window's count panel.
    enum class TFace { Counting, Stoppage, Lost };

    // Told after every change that alters what is shown.
    std::function<void(unsigned parts)> OnChanged;

    void SetTitle(const std::string& utf8);
    void SetCount(std::int32_t count);
    // The rate the gauge shows and its zone; TRateZone::None while the gauge
    // shows no rate yet.
    void SetRate(double rate, TRateZone zone);
    // The rate's caption: its unit ("Pieces per hour").
    void SetRateCaption(const std::string& utf8);
    void SetPortLost(bool lost);
    void SetStoppage(bool still);
    // The shift in progress; none hides the shift and pace rows.
    void SetPace(const std::optional<TShiftState>& pace);

    const std::string& Title() const { return title_; }
    std::int32_t Count() const { return count_; }
    // The lost face wins over a stoppage: nothing can be said of the line.
    TFace Face() const;
    TRateZone RateZone() const { return zone_; }
    const std::string& RateCaption() const { return rateCaption_; }
    bool ShowsShift() const { return pace_.has_value(); }
    bool ShowsTarget() const { return pace_ && pace_->Target.has_value(); }
    // Ahead of or on the target's pace (green), or behind it (red).
    bool Behind() const { return ShowsTarget() && pace_->Difference() < 0; }

    std::string CountText() const;
    // Whole pieces; a dash while the gauge shows no rate.
    std::string RateText() const;
    // "This shift 06:00-14:00"
    std::string ShiftCaption() const;
    std::string ShiftCountText() const;
    std::string ExpectedText() const;
    // "Ahead", "Behind" or "On target"
    std::string DifferenceCaption() const;
    // "+12", "−179" (a minus sign), "0"
    std::string DifferenceText() const;

    // Digits in groups of three, a thin space between the groups, and a
    // minus sign before a negative number: "12 345", "−1 000".
    static std::string Grouped(std::int64_t n);

private:
    void Changed(unsigned parts);
    template <class T> void Assign(T& field, const T& value, unsigned part);
    void SetFaceFlag(bool& flag, bool value);

    std::string title_;
    std::int32_t count_ = 0;
    double rate_ = 0;
    TRateZone zone_ = TRateZone::None;
    std::string rateCaption_ = "Pieces per hour";
    bool lost_ = false;
    bool still_ = false;
    std::optional<TShiftState> pace_;
};

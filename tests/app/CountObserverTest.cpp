#include "tests/app/FormMainFixture.h"

#include "gauge/TAnalogMeter.h"

#include <sstream>

namespace {

// Writes down every call, one line each.
class TRecordingObserver : public ICountObserver {
public:
    std::vector<std::string> calls;
    void OnPiece(std::int32_t count, std::uint32_t tick) override { Add("piece ", count, " @", tick); }
    void OnRunChanged(bool running, std::int32_t count) override { Add(running ? "run " : "stop ", count); }
    void OnCountSet(std::int32_t count) override { Add("set ", count); }
    void OnRateChanged(double rate, TRateZone zone) override { Add("rate ", rate, " zone ", static_cast<int>(zone)); }
    void OnEvent(const std::string& word, std::int32_t count) override { Add("event ", word, " ", count); }

private:
    template <typename... T> void Add(const T&... parts)
    {
        std::ostringstream s;
        (s << ... << parts);
        calls.push_back(s.str());
    }
};

} // namespace

using CountObserverTest = FormMainTest;

// The observers hear a run as it happens: the count on joining, the start,
// each piece with its tick, the rate once six intervals are known, the zone
// line with the count of its pulse, the lap line, the reset and the stop.
TEST_F(CountObserverTest, ObserversHearTheRunInOrder)
{
    TFormMain& f = Make();
    f.ReportCount = 7;
    TRecordingObserver o;
    f.AddCountObserver(&o);
    f.cmd_StartStopClick();
    Pulses(7, 1000);
    f.mResetClick();
    f.cmd_StartStopClick();
    f.RemoveCountObserver(&o);
    f.Test1Click();

    const std::vector<std::string> expected{"set 0",           "event START 0",   "run 0",           "piece 1 @101000",
                                            "piece 2 @102000", "piece 3 @103000", "piece 4 @104000", "piece 5 @105000",
                                            "piece 6 @106000", "piece 7 @107000", "event NORMA 7",   "rate 3600 zone 2",
                                            "event = 7",       "set 0",           "event \"0\" 0",   "event STOP 0",
                                            "stop 0"};
    EXPECT_EQ(o.calls, expected);
}

TEST_F(CountObserverTest, ZoneFollowsTheGauge)
{
    TFormMain& f = Make();
    f.AnalogMeter1->SetShowZones(false);
    EXPECT_EQ(f.RateZone(), TRateZone::None);
    f.AnalogMeter1->SetShowZones(true);
    const std::pair<float, TRateZone> cases[] = {
        {1000, TRateZone::Low}, {3000, TRateZone::Ok}, {9000, TRateZone::Ok}, {9500, TRateZone::High}};
    for (auto [value, zone] : cases) {
        f.AnalogMeter1->SetValue(value);
        EXPECT_EQ(f.RateZone(), zone) << value;
    }
}

// The rate as measured is told before the gauge takes it, also beyond the
// gauge's scale, which holds the needle at its maximum.
TEST_F(CountObserverTest, TheMeasuredRateGoesBeyondTheGaugesScale)
{
    struct TRates : ICountObserver {
        std::vector<double> measured, shown;
        void OnRateMeasured(double rate) override { measured.push_back(rate); }
        void OnRateChanged(double rate, TRateZone) override { shown.push_back(rate); }
    } o;
    TFormMain& f = Make();
    f.AddCountObserver(&o);
    f.cmd_StartStopClick();
    Pulses(8, 100); // 36,000 an hour, against a maximum of 10,000
    EXPECT_EQ(o.measured, (std::vector<double>{36000, 36000}));
    EXPECT_EQ(o.shown, (std::vector<double>{10000}));
    EXPECT_EQ(f.AnalogMeter1->Value(), 10000.0f);
    f.RemoveCountObserver(&o);
}

#include "tests/app/FormMainFixture.h"

#include "app/OrderlyEnd.h"
#include "comms/TComPort.h"
#include "comms/TComThread.h"

#include <QtCore/QCoreApplication>

#include <csignal>

// Ending from outside goes the way of Exit: the run is stopped with its line
// and the count is saved.
class OrderlyEndTest : public FormMainTest {
protected:
    void TearDown() override
    {
        DisconnectOrderlyEnd();
        FormMainTest::TearDown();
    }

    TFormMain& Running(int pieces)
    {
        TFormMain& f = Make();
        f.show();
        ConnectOrderlyEnd(f);
        f.cmd_StartStopClick();
        Pulses(pieces, 1000);
        return f;
    }

    std::vector<std::string> StopLines() const
    {
        std::vector<std::string> stops;
        for (const std::string& l : Lines())
            if (l.find("\tSTOP\t") != std::string::npos)
                stops.push_back(l.substr(0, l.find('\t')));
        return stops;
    }
};

#ifndef _WIN32
// Windows has no such signals: the session's end reaches the program as
// window messages, which Qt turns into aboutToQuit (below).
TEST_F(OrderlyEndTest, TerminationSignalsStopTheRunAndSave)
{
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        TFormMain& f = Running(3);
        ::raise(signo);
        ::raise(signo); // a second signal on the way does not cut the end short
        ASSERT_TRUE(PumpUntil([&] { return !f.isVisible(); }));
        EXPECT_EQ(StopLines(), std::vector<std::string>{"3"});
        EXPECT_EQ(std::get<std::int32_t>(Stored("Counter")), 3);
        EXPECT_EQ(f.RunState(), 0);
        std::filesystem::remove(dir.Path() / "count.txt");
        form.reset(); // saves once more on its way out
        settings.Keys.clear();
    }
}
#endif

TEST_F(OrderlyEndTest, TheSessionsEndStopsTheRunAndSaves)
{
    TFormMain& f = Running(4);
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(StopLines(), std::vector<std::string>{"4"});
    EXPECT_EQ(std::get<std::int32_t>(Stored("Counter")), 4);
    // Quitting after Exit adds no second STOP line.
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(StopLines(), std::vector<std::string>{"4"});
    EXPECT_FALSE(f.isVisible());
}

// Pieces the port's watcher has taken but the window has not yet seen (it
// was busy) still count before the run's STOP line.
TEST_F(OrderlyEndTest, PiecesStillQueuedAtThePortCountBeforeTheStop)
{
    auto line = ports.Add("COM1");
    settings.Keys["\\Software\\count"]["Port"] = std::int32_t{1};
    TFormMain& f = Running(0);
    ASSERT_TRUE(f.ComPort->Connected());
    for (std::uint32_t i = 0; i < 6; ++i) // three closures, while the window does not look
        line->SetModemStatus(i % 2 == 0 ? MS_DSR_ON : 0);
    ASSERT_TRUE(line->WaitForWatcher()); // every change taken into the queue
    ASSERT_GT(f.ComPort->Thread()->Queued(), 0u);
    f.EndOrderly();
    EXPECT_EQ(StopLines(), std::vector<std::string>{"3"});
    EXPECT_EQ(std::get<std::int32_t>(Stored("Counter")), 3);
}

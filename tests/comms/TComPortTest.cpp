/*
 * Exercises TComPort over the fixture's fake serial ports: its default properties, how they turn
 * into the DCB, and the timeouts, queue sizes and event mask written on Open, plus Open's errors.
 * Open runs the device steps in a fixed order, and a failing step leaves the port unconnected with
 * its device released. Close and destruction release the device and raise OnClose once per
 * connection. Settings changed while connected reach the device only at the next Open.
 */
#include "ComTestSupport.h"

#include "comms/TComThread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets a fresh fixture: its ports, a COM1 line and a port on it, whose handlers are
// cleared at teardown.
class ComPort : public ::testing::Test, public TComPortFixture {};

TEST_F(ComPort, ConstructorValues)
{
    TComPort p(&ports);
    EXPECT_EQ(p.BaudRate(), br9600);
    EXPECT_EQ(p.BaudRateUser(), 9600);
    EXPECT_EQ(p.Port(), 1);
    EXPECT_EQ(p.Parity(), prNone);
    EXPECT_EQ(p.StopBits(), sbOneStopBit);
    EXPECT_EQ(p.FlowControl(), fcNone);
    EXPECT_EQ(p.DataBits(), 8);
    EXPECT_EQ(p.Events(), TEvents::All());
    // The default events are all nine, one bit each in the low nine bits.
    EXPECT_EQ(p.Events().Bits(), 0x01FF);
    EXPECT_TRUE(p.EnableDTR());
    EXPECT_EQ(p.WriteBufSize(), 2048);
    EXPECT_EQ(p.ReadBufSize(), 2048);
    EXPECT_FALSE(p.Connected());
    EXPECT_EQ(p.Device(), nullptr);
    EXPECT_EQ(p.ModemStatus(), 0u);
    // Constructing a port opens nothing on any device.
    EXPECT_TRUE(ports.OpenAttempts().empty());
}

TEST_F(ComPort, DataBitsAreKeptWithinFiveToEight)
{
    // Values below 5 are raised to 5 and values above 8 lowered to 8; 255 covers the top of the
    // byte's range.
    const struct {
        int in, stored;
    } cases[] = {{3, 5}, {0, 5}, {9, 8}, {255, 8}, {5, 5}, {6, 6}, {7, 7}, {8, 8}};
    for (const auto& c : cases) {
        port.SetDataBits(static_cast<std::uint8_t>(c.in));
        EXPECT_EQ(port.DataBits(), c.stored) << c.in;
    }
}

TEST_F(ComPort, BaudTable)
{
    const std::uint32_t expected[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                      19200, 38400, 56000, 57600, 115200, 128000, 256000};
    // The expected table is indexed by the enum's order from br110 to br256000. The user rate
    // passed second is ignored for every named rate.
    for (int r = br110; r <= br256000; ++r)
        EXPECT_EQ(BaudRateValue(static_cast<TBaudRate>(r), 1234), expected[r]) << r;
    // br76500 has no rate of its own and gives 57600, which Open then writes to the device.
    EXPECT_EQ(BaudRateValue(br76500, 0), 57600u);

    // brUser takes its rate from BaudRateUser.
    port.SetBaudRate(brUser);
    port.SetBaudRateUser(28800);
    port.Open();
    EXPECT_EQ(line->Dcb().BaudRate, 28800u);
    // Open on an open port reopens it, so the new rate reaches the device.
    port.SetBaudRate(br76500);
    port.Open();
    EXPECT_EQ(line->Dcb().BaudRate, 57600u);
}

TEST_F(ComPort, DcbForTheFormSettings)
{
    // 9600 baud, 5 data bits, only DSR watched, and 64-byte buffers.
    UseFormSettings();
    port.Open();
    const TDcb d = line->Dcb();
    EXPECT_EQ(d.DCBlength, 28u);
    EXPECT_EQ(d.BaudRate, 9600u);
    EXPECT_TRUE(d.fBinary);
    EXPECT_FALSE(d.fParity);
    EXPECT_FALSE(d.fOutxCtsFlow);
    EXPECT_FALSE(d.fOutxDsrFlow);
    EXPECT_EQ(d.fDtrControl, kDtrControlEnable);
    EXPECT_FALSE(d.fDsrSensitivity);
    EXPECT_FALSE(d.fTXContinueOnXoff);
    EXPECT_FALSE(d.fOutX);
    EXPECT_FALSE(d.fInX);
    EXPECT_FALSE(d.fErrorChar || d.fNull || d.fAbortOnError);
    EXPECT_EQ(d.fRtsControl, kRtsControlDisable);
    // XonLim is a quarter of the write buffer: 64 / 4 = 16.
    EXPECT_EQ(d.XonLim, 16);
    EXPECT_EQ(d.XoffLim, 1);
    EXPECT_EQ(d.ByteSize, 5);
    EXPECT_EQ(d.Parity, 0);
    EXPECT_EQ(d.StopBits, 0);
    EXPECT_EQ(d.XonChar, 17);
    EXPECT_EQ(d.XoffChar, 19);
    EXPECT_EQ(d.ErrorChar | d.EofChar | d.EvtChar, 0);
    // Both buffer sizes are handed to the device as its queue sizes.
    EXPECT_EQ(line->InQueueSize(), 64u);
    EXPECT_EQ(line->OutQueueSize(), 64u);
    // Only the asked-for event is in the device mask.
    EXPECT_EQ(line->Mask(), SerialEvent::Dsr);
}

TEST_F(ComPort, DcbFollowsTheProperties)
{
    // The default write buffer gives 2048 / 4 = 512.
    EXPECT_EQ(port.BuildDcb().XonLim, 512); // write buffer 2048
    port.SetWriteBufSize(2048);
    port.SetReadBufSize(100);
    EXPECT_EQ(port.BuildDcb().XonLim, 512); // from the write size only
    port.SetWriteBufSize(4 * 70000);
    // 4 * 70000 / 4 = 70000 does not fit in 16 bits, so only its low 16 bits remain: 70000 - 65536
    // = 4464.
    EXPECT_EQ(port.BuildDcb().XonLim, static_cast<std::uint16_t>(70000)); // kept to 16 bits

    // RTS/CTS turns on CTS output flow and RTS handshaking and leaves XON/XOFF off; fcXonXoff does
    // the reverse.
    port.SetFlowControl(fcRtsCts);
    TDcb d = port.BuildDcb();
    EXPECT_TRUE(d.fOutxCtsFlow);
    EXPECT_EQ(d.fRtsControl, kRtsControlHandshake);
    EXPECT_FALSE(d.fOutX || d.fInX);
    port.SetFlowControl(fcXonXoff);
    d = port.BuildDcb();
    EXPECT_FALSE(d.fOutxCtsFlow);
    EXPECT_EQ(d.fRtsControl, kRtsControlDisable);
    EXPECT_TRUE(d.fOutX && d.fInX);

    port.SetEnableDTR(false);
    port.SetParity(prSpace);
    port.SetStopBits(sbTwoStopBits);
    d = port.BuildDcb();
    EXPECT_EQ(d.fDtrControl, kDtrControlDisable);
    // Space parity is written as 4 while the parity check stays off, and two stop bits are written
    // as 2.
    EXPECT_EQ(d.Parity, 4);
    EXPECT_FALSE(d.fParity);
    EXPECT_EQ(d.StopBits, 2);
}

TEST_F(ComPort, OpenConfiguresInOrderThenWatches)
{
    int opened = 0;
    // OnOpen is raised once, with the port as sender, after the port already counts as connected.
    port.OnOpen = [&](void* sender) {
        EXPECT_EQ(sender, &port);
        EXPECT_TRUE(port.Connected());
        ++opened;
    };
    port.Open();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(port.Connected());
    ASSERT_NE(port.Thread(), nullptr);
    // The watcher's mask holds all nine default events.
    EXPECT_EQ(port.Thread()->Mask(), 0x01FFu);
    // The device calls of one Open, in this order: the state is set first, the timeouts are read
    // before they are changed, and the mask comes last.
    const std::vector<std::string> steps = {"Open",      "SetCommState", "GetCommTimeouts", "SetCommTimeouts",
                                            "SetupComm", "SetCommMask"};
    EXPECT_EQ(line->Calls(), steps);
    const TCommTimeouts t = line->Timeouts();
    EXPECT_EQ(t.ReadIntervalTimeout, 0xFFFFFFFFu);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 0u);
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 1000u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 1500u);
    EXPECT_EQ(line->InQueueSize(), 2048u);
}

TEST_F(ComPort, DeviceNameFollowsThePortNumber)
{
    // Port n is opened under the name COM followed by n, two digits included. The fake has no such
    // line, so Open throws EComHandle.
    for (int n : {3, 10}) {
        port.SetPort(static_cast<std::uint8_t>(n));
        EXPECT_THROW(port.Open(), EComHandle);
    }
    EXPECT_EQ(ports.OpenAttempts(), (std::vector<std::string>{"COM3", "COM10"}));
}

TEST_F(ComPort, OpenFailureRaisesEComHandle)
{
    // The system's text is appended unchanged to the message, and nothing is left connected or
    // watching.
    line->FailOpen("The system cannot find the file specified.\r\n");
    try {
        port.Open();
        FAIL() << "no exception";
    } catch (const EComHandle& e) {
        EXPECT_STREQ(e.what(), "Unable to open com port: The system cannot find the file specified.\r\n");
    }
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.Thread(), nullptr);
}

// For each configuration step in turn, a fresh COM2 that fails there must throw EComState, stop at
// that step and close the device at once. It must never raise OnClose, not even on a later Close.
TEST_F(ComPort, ConfigurationFailureRaisesEComStateAndReleasesTheDevice)
{
    const struct {
        TFakeSerialStep step;
        const char* lastCall;
    } cases[] = {{TFakeSerialStep::SetCommState, "SetCommState"},
                 {TFakeSerialStep::GetCommTimeouts, "GetCommTimeouts"},
                 {TFakeSerialStep::SetCommTimeouts, "SetCommTimeouts"},
                 {TFakeSerialStep::SetupComm, "SetupComm"}};
    for (const auto& c : cases) {
        // A new line each round, removed at the end, so no call log carries over.
        auto l = ports.Add("COM2");
        l->FailStep(c.step, "The parameter is incorrect.\r\n");
        TComPort p(&ports);
        p.SetPort(2);
        bool closed = false;
        p.OnClose = [&](void*) { closed = true; };
        try {
            p.Open();
            ADD_FAILURE() << c.lastCall << ": no exception";
        } catch (const EComState& e) {
            EXPECT_STREQ(e.what(), "Unable to set com state: The parameter is incorrect.\r\n") << c.lastCall;
        }
        EXPECT_FALSE(p.Connected());
        EXPECT_EQ(p.Thread(), nullptr);
        EXPECT_FALSE(l->IsOpen()) << c.lastCall;
        const auto calls = l->Calls();
        ASSERT_GE(calls.size(), 2u);
        // The failing step is the last call before Close, so no later step ran.
        EXPECT_EQ(calls[calls.size() - 2], c.lastCall); // the later steps were not done
        EXPECT_EQ(calls.back(), "Close");
        p.Close();
        EXPECT_FALSE(closed);
        ports.Remove("COM2");
    }
}

TEST_F(ComPort, ReopenClosesFirst)
{
    std::vector<std::string> order;
    port.OnOpen = [&](void*) { order.push_back("open"); };
    port.OnClose = [&](void*) { order.push_back("close"); };
    port.Open();
    // The watcher is waiting, so reopening must retire a live wait.
    ASSERT_TRUE(line->WaitForWatcher());
    port.Open();
    EXPECT_EQ(order, (std::vector<std::string>{"open", "close", "open"}));
    EXPECT_NE(port.Thread(), nullptr);
    // The old watcher retired its wait and the device was closed before the
    // device was opened again.
    const auto calls = line->Calls();
    // Calls 0 to 5 are the first Open's six steps. The next four show the old watcher stopped and
    // the device closed before it is opened again.
    const std::vector<std::string> tail(calls.begin() + 6, calls.begin() + 10);
    EXPECT_EQ(tail, (std::vector<std::string>{"PurgeComm", "Retire", "Close", "Open"}));
    EXPECT_EQ(line->Opens(), 2);
}

TEST_F(ComPort, CloseOfAPortNeverOpenedDoesNothing)
{
    int closed = 0;
    port.OnClose = [&](void*) { ++closed; };
    // Close without a connection raises nothing, and a second Close after the first is silent too.
    port.Close();
    EXPECT_EQ(closed, 0);
    port.Open();
    port.Close();
    port.Close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(line->IsOpen());
}

TEST_F(ComPort, DestructionCloses)
{
    int closed = 0;
    {
        // Destroying a connected port closes it and raises OnClose once.
        TComPort p(&ports);
        p.OnClose = [&](void*) { ++closed; };
        p.Open();
    }
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(line->IsOpen());
}

TEST_F(ComPort, PropertiesChangedWhileConnectedWaitForTheNextOpen)
{
    port.Open();
    port.SetBaudRate(br115200);
    port.SetDataBits(7);
    // The device keeps the settings of the Open that is in force.
    EXPECT_EQ(line->Dcb().BaudRate, 9600u);
    EXPECT_EQ(line->Dcb().ByteSize, 8);
    port.Open();
    EXPECT_EQ(line->Dcb().BaudRate, 115200u);
    EXPECT_EQ(line->Dcb().ByteSize, 7);
}

TEST_F(ComPort, ModemStatusAndInputQueue)
{
    port.Open();
    line->SetModemStatus(MS_DSR_ON | MS_CTS_ON);
    line->Receive(7);
    // ModemStatus and InQueCount ask the open device; once the port is closed, ModemStatus gives
    // 0.
    EXPECT_EQ(port.ModemStatus(), MS_DSR_ON | MS_CTS_ON);
    EXPECT_EQ(port.InQueCount(), 7);
    port.Close();
    EXPECT_EQ(port.ModemStatus(), 0u);
}

TEST_F(ComPort, TagIsTheOwnersToKeep)
{
    // Open and Close leave Tag as the owner set it.
    port.SetTag(1);
    port.Open();
    port.Close();
    EXPECT_EQ(port.Tag(), 1);
}

} // namespace

/*
 * Maps the port's settings onto the device. Open closes any earlier session, opens the COMn device
 * through the ports interface, applies the DCB, timeouts and buffer sizes, then starts a
 * TComThread watcher and raises OnOpen; a failure while configuring releases the device before
 * rethrowing. Close stops and waits for the watcher before dropping the handle, then raises
 * OnClose, and FClosing guards both against re-entry from callbacks run meanwhile. The query
 * methods return 0 when no device is held.
 */
#include "comms/TComPort.h"

#include "comms/TComThread.h"

namespace {
constexpr std::uint32_t kBaudRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                        19200, 38400, 56000, 57600, 115200, 128000, 256000};
constexpr std::uint32_t kMaxDword = 0xFFFFFFFFu;
} // namespace

std::uint32_t BaudRateValue(TBaudRate rate, std::int32_t user)
{
    if (rate < brUser)
        return kBaudRates[rate];
    return static_cast<std::uint32_t>(user);
}

// A null ports pointer selects SerialPorts().
TComPort::TComPort(ISerialPorts* ports)
    : FPorts(ports ? ports : &SerialPorts())
{
}

TComPort::~TComPort()
{
    Close();
}

// Clamps to 5..8, so 9 becomes 8 and 4 becomes 5.
void TComPort::SetDataBits(std::uint8_t v)
{
    if (v == FDataBits)
        return;
    if (v > 8)
        v = 8;
    else if (v < 5)
        v = 5;
    FDataBits = v;
}

std::string TComPort::DeviceName() const
{
    return "COM" + std::to_string(FPort);
}

TDcb TComPort::BuildDcb() const
{
    TDcb d;
    d.DCBlength = 28;
    d.BaudRate = BaudRateValue(FBaudRate, FBaudRateUser);
    d.fBinary = true;
    d.fParity = false;
    d.fOutxCtsFlow = FFlowControl == fcRtsCts;
    d.fOutxDsrFlow = false;
    d.fDtrControl = FEnableDTR ? kDtrControlEnable : kDtrControlDisable;
    d.fDsrSensitivity = false;
    d.fTXContinueOnXoff = false;
    d.fOutX = d.fInX = FFlowControl == fcXonXoff;
    d.fErrorChar = d.fNull = d.fAbortOnError = false;
    d.fRtsControl = FFlowControl == fcRtsCts ? kRtsControlHandshake : kRtsControlDisable;
    // XonLim is a quarter of the write buffer size; for example, 4096 gives 1024.
    d.XonLim = static_cast<std::uint16_t>(FWriteBufSize / 4);
    d.XoffLim = 1;
    d.ByteSize = FDataBits;
    d.Parity = FParity;
    d.StopBits = FStopBits;
    d.XonChar = 17;
    d.XoffChar = 19;
    return d;
}

void TComPort::Open()
{
    if (FClosing) // a callback run while Close waits for the watcher
        throw std::logic_error("TComPort::Open called while the port is closing");
    // Closing first lets Open be called on an open port to reopen it with the current settings.
    Close();
    OpenDevice();
    try {
        ApplySettings();
        FThread = std::make_unique<TComThread>(*this);
    } catch (...) {
        // A device that cannot be configured is not kept held.
        ReleaseDevice();
        throw;
    }
    FConnected = true;
    Raise(OnOpen, this);
}

void TComPort::Close()
{
    if (!FConnected || FClosing)
        return;
    FClosing = true;
    // The watcher is ended before the handle is dropped, so it is not left using a released
    // device.
    FThread.reset(); // stops the watcher and waits for its end
    ReleaseDevice();
    FConnected = false;
    FClosing = false;
    Raise(OnClose, this);
}

void TComPort::OpenDevice()
{
    FHandle = FPorts->Open(DeviceName());
    if (!HandleValid())
        throw EComHandle("Unable to open com port: " + FPorts->LastErrorText());
}

void TComPort::RaiseState()
{
    throw EComState("Unable to set com state: " + FHandle->LastErrorText());
}

void TComPort::SetSettleTime(std::uint32_t ms)
{
    FSettleTime = ms;
    if (HandleValid())
        FHandle->SetSettleTime(ms);
}

void TComPort::ApplySettings()
{
    FHandle->SetSettleTime(FSettleTime);
    if (!FHandle->SetCommState(BuildDcb()))
        RaiseState();
    TCommTimeouts t;
    if (!FHandle->GetCommTimeouts(t))
        RaiseState();
    // In the Win32 COMMTIMEOUTS sense, a maximal interval with zero read totals makes a read
    // return at once with what is queued. Writes may take 1000 ms per byte plus 1500 ms, so 10
    // bytes allow 11,500 ms.
    t.ReadIntervalTimeout = kMaxDword;
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = 0;
    t.WriteTotalTimeoutMultiplier = 1000;
    t.WriteTotalTimeoutConstant = 1500;
    if (!FHandle->SetCommTimeouts(t))
        RaiseState();
    if (!FHandle->SetupComm(static_cast<std::uint32_t>(FReadBufSize), static_cast<std::uint32_t>(FWriteBufSize)))
        RaiseState();
}

void TComPort::ReleaseDevice()
{
    FHandle.reset();
}

std::uint32_t TComPort::ModemStatus()
{
    return HandleValid() ? FHandle->ModemStatus() : 0;
}

std::int32_t TComPort::InQueCount()
{
    return HandleValid() ? FHandle->InQueCount() : 0;
}

void TComPort::DoRxChar()
{
    if (OnRxChar)
        OnRxChar(this, InQueCount());
}

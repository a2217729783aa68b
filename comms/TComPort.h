#pragma once

#include "platform/serial/SerialDevice.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

class TComThread;

enum TBaudRate : std::uint8_t {
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br76500,
    br115200,
    br128000,
    br256000,
    brUser
};
enum TParity : std::uint8_t { prNone, prOdd, prEven, prMark, prSpace };
enum TStopBits : std::uint8_t { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TFlowControl : std::uint8_t { fcNone, fcRtsCts, fcXonXoff };
enum TEvent : std::uint8_t { evRxChar, evTxEmpty, evRxFlag, evRing, evBreak, evCTS, evDSR, evError, evRLSD };

// A set of TEvent: bit n stands for the event of ordinal n.
class TEvents {
public:
    constexpr TEvents() = default;
    constexpr TEvents(std::initializer_list<TEvent> events)
    {
        for (TEvent e : events)
            Include(e);
    }
    static constexpr TEvents FromBits(std::uint16_t bits)
    {
        TEvents s;
        s.bits_ = bits & kAll;
        return s;
    }
    static constexpr TEvents All() { return FromBits(kAll); }

    constexpr bool Contains(TEvent e) const { return (bits_ >> e) & 1u; }
    constexpr void Include(TEvent e) { bits_ = static_cast<std::uint16_t>(bits_ | (1u << e)); }
    constexpr void Exclude(TEvent e) { bits_ = static_cast<std::uint16_t>(bits_ & ~(1u << e)); }
    constexpr std::uint16_t Bits() const { return bits_; }
    constexpr bool operator==(const TEvents&) const = default;

private:
    static constexpr std::uint16_t kAll = 0x01FF;
    std::uint16_t bits_ = 0;
};

// A character was received; InQue is the number of bytes in the input queue.
using TRxCharEvent = std::function<void(void* Sender, std::int32_t InQue)>;

// The port cannot be opened.
class EComHandle : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The opened port cannot be configured.
class EComState : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bits per second of a baud-rate choice; brUser gives `user`.
std::uint32_t BaudRateValue(TBaudRate rate, std::int32_t user);

// A serial port watched for its events. Opens the device "COM<Port>",
// configures it and starts a watcher thread whose events arrive as the On...
// callbacks on the user-interface thread. Every member runs on the
// user-interface thread. The component never reads or writes data.
class TComPort {
public:
    // `ports` is where devices come from (the machine's when null); it must
    // outlive the component.
    explicit TComPort(ISerialPorts* ports = nullptr);
    ~TComPort();
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    TBaudRate BaudRate() const { return FBaudRate; }
    void SetBaudRate(TBaudRate v) { FBaudRate = v; }
    std::int32_t BaudRateUser() const { return FBaudRateUser; }
    void SetBaudRateUser(std::int32_t v) { FBaudRateUser = v; }
    std::uint8_t Port() const { return FPort; }
    void SetPort(std::uint8_t v) { FPort = v; }
    TParity Parity() const { return FParity; }
    void SetParity(TParity v) { FParity = v; }
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits v) { FStopBits = v; }
    TFlowControl FlowControl() const { return FFlowControl; }
    void SetFlowControl(TFlowControl v) { FFlowControl = v; }
    std::uint8_t DataBits() const { return FDataBits; }
    void SetDataBits(std::uint8_t v); // kept within 5..8
    TEvents Events() const { return FEvents; }
    void SetEvents(TEvents v) { FEvents = v; }
    bool EnableDTR() const { return FEnableDTR; }
    void SetEnableDTR(bool v) { FEnableDTR = v; }
    std::int32_t WriteBufSize() const { return FWriteBufSize; }
    void SetWriteBufSize(std::int32_t v) { FWriteBufSize = v; }
    std::int32_t ReadBufSize() const { return FReadBufSize; }
    void SetReadBufSize(std::int32_t v) { FReadBufSize = v; }
    // Milliseconds during which the changes of a line that follow its first
    // change are handed over with that change's tick (a contact's chatter;
    // see ISerialDevice::SetSettleTime); 0, the default, for none.
    std::uint32_t SettleTime() const { return FSettleTime; }
    void SetSettleTime(std::uint32_t ms);
    // Free for the owner; the component never reads it.
    std::int32_t Tag() const { return FTag; }
    void SetTag(std::int32_t v) { FTag = v; }

    TRxCharEvent OnRxChar;
    TNotifyEvent OnTxEmpty;
    TNotifyEvent OnBreak;
    TNotifyEvent OnRing;
    TNotifyEvent OnCTS;
    TNotifyEvent OnDSR;
    TNotifyEvent OnRLSD;
    TNotifyEvent OnRxFlag;
    TNotifyEvent OnError;
    TNotifyEvent OnOpen;
    TNotifyEvent OnClose;
    // The device went away while the port was open (an adapter pulled out):
    // its waits or status reads failed for good and the watcher has ended,
    // after raising the callbacks of every change it took. The port stays
    // Connected until Close.
    TNotifyEvent OnLost;

    // Closes the port if it is open, opens "COM<Port>", applies the settings
    // and starts the watcher. Throws EComHandle or EComState; after a throw
    // the port is not connected and the device is released.
    void Open();
    // Stops the watcher, raises the callbacks of the changes it took before
    // the stop, releases the device and raises OnClose. Nothing at all when
    // not connected.
    void Close();
    bool Connected() const { return FConnected; }
    // The modem lines (MS_* bits); 0 when not connected or unreadable.
    std::uint32_t ModemStatus();
    // Bytes waiting in the input queue; 0 when not connected.
    std::int32_t InQueCount();
    // The change whose callbacks are running (or ran last): the modem lines
    // (MS_* bits) as they stood right after it, and the millisecond tick at
    // which the watcher took it. Unlike ModemStatus, this is the line at that
    // moment, however late the callback runs.
    std::uint32_t EventModemStatus() const { return FEventStatus; }
    std::uint32_t EventTick() const { return FEventTick; }
    // Set by the watcher's dispatch before it raises a change's callbacks.
    void SetEventMoment(std::uint32_t status, std::uint32_t tick)
    {
        FEventStatus = status;
        FEventTick = tick;
    }

    // Raisers, called by the watcher's dispatch.
    void DoRxChar();
    void DoTxEmpty() { Raise(OnTxEmpty, this); }
    void DoBreak() { Raise(OnBreak, this); }
    void DoRing() { Raise(OnRing, this); }
    void DoCTS() { Raise(OnCTS, this); }
    void DoDSR() { Raise(OnDSR, this); }
    void DoRLSD() { Raise(OnRLSD, this); }
    void DoRxFlag() { Raise(OnRxFlag, this); }
    void DoError() { Raise(OnError, this); }
    void DoLost() { Raise(OnLost, this); }

    // "COM" followed by Port in decimal.
    std::string DeviceName() const;
    // The line settings Open applies for the current properties.
    TDcb BuildDcb() const;
    // The open device (null when not connected); the watcher waits on it.
    ISerialDevice* Device() const { return FHandle.get(); }
    // The watcher while connected (null otherwise).
    TComThread* Thread() const { return FThread.get(); }

private:
    void OpenDevice();
    void ApplySettings();
    void ReleaseDevice();
    bool HandleValid() const { return FHandle != nullptr; }
    [[noreturn]] void RaiseState();

    ISerialPorts* FPorts;
    TBaudRate FBaudRate = br9600;
    std::int32_t FBaudRateUser = 9600;
    std::uint8_t FPort = 1;
    TParity FParity = prNone;
    TStopBits FStopBits = sbOneStopBit;
    TFlowControl FFlowControl = fcNone;
    std::uint8_t FDataBits = 8;
    TEvents FEvents = TEvents::All();
    bool FEnableDTR = true;
    std::int32_t FWriteBufSize = 2048;
    std::int32_t FReadBufSize = 2048;
    std::int32_t FTag = 0;
    std::uint32_t FSettleTime = 0;

    std::unique_ptr<ISerialDevice> FHandle;
    std::unique_ptr<TComThread> FThread;
    bool FConnected = false;
    bool FClosing = false;
    std::uint32_t FEventStatus = 0;
    std::uint32_t FEventTick = 0;
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The serial-line layer: opening a COM port exclusively, configuring it and
// waiting for its events. Qt-free. One backend per OS (SerialDevice_win32.cpp,
// SerialDevice_posix.cpp) and a scripted fake for the tests (tests/fakes/FakeSerialDevice.h).

// Event bits a port reports when a wait completes (the Win32 EV_* values).
namespace SerialEvent {
constexpr std::uint32_t RxChar = 0x0001;
constexpr std::uint32_t RxFlag = 0x0002;
constexpr std::uint32_t TxEmpty = 0x0004;
constexpr std::uint32_t Cts = 0x0008;
constexpr std::uint32_t Dsr = 0x0010;
constexpr std::uint32_t Rlsd = 0x0020;
constexpr std::uint32_t Break = 0x0040;
constexpr std::uint32_t Err = 0x0080;
constexpr std::uint32_t Ring = 0x0100;
} // namespace SerialEvent

// Modem-status bits (the Win32 MS_* values).
constexpr std::uint32_t MS_CTS_ON = 0x0010;
constexpr std::uint32_t MS_DSR_ON = 0x0020;
constexpr std::uint32_t MS_RING_ON = 0x0040;
constexpr std::uint32_t MS_RLSD_ON = 0x0080;

// The events of the modem lines that changed (MS_* bits in, events out).
constexpr std::uint32_t ModemLineEvents(std::uint32_t changedStatus)
{
    return ((changedStatus & MS_CTS_ON) ? SerialEvent::Cts : 0u) |
           ((changedStatus & MS_DSR_ON) ? SerialEvent::Dsr : 0u) |
           ((changedStatus & MS_RING_ON) ? SerialEvent::Ring : 0u) |
           ((changedStatus & MS_RLSD_ON) ? SerialEvent::Rlsd : 0u);
}

// PurgeComm flags.
constexpr std::uint32_t PURGE_TXABORT_FLAG = 0x0001;
constexpr std::uint32_t PURGE_RXABORT_FLAG = 0x0002;
constexpr std::uint32_t PURGE_TXCLEAR_FLAG = 0x0004;
constexpr std::uint32_t PURGE_RXCLEAR_FLAG = 0x0008;

constexpr std::uint8_t kDtrControlDisable = 0;
constexpr std::uint8_t kDtrControlEnable = 1;
constexpr std::uint8_t kRtsControlDisable = 0;
constexpr std::uint8_t kRtsControlHandshake = 2;

// The line settings, field for field the Win32 device-control block.
struct TDcb {
    std::uint32_t DCBlength = 28;
    std::uint32_t BaudRate = 0;
    bool fBinary = false;
    bool fParity = false;
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    std::uint8_t fDtrControl = 0;
    bool fDsrSensitivity = false;
    bool fTXContinueOnXoff = false;
    bool fOutX = false;
    bool fInX = false;
    bool fErrorChar = false;
    bool fNull = false;
    std::uint8_t fRtsControl = 0;
    bool fAbortOnError = false;
    std::uint16_t XonLim = 0;
    std::uint16_t XoffLim = 0;
    std::uint8_t ByteSize = 0;
    std::uint8_t Parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t StopBits = 0; // 0 one, 1 one and a half, 2 two
    char XonChar = 0;
    char XoffChar = 0;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;

    bool operator==(const TDcb&) const = default;
};

// The five timeouts of a port, in milliseconds.
struct TCommTimeouts {
    std::uint32_t ReadIntervalTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;

    bool operator==(const TCommTimeouts&) const = default;
};

// The modem lines (MS_* bits) whose changes raise these events.
constexpr std::uint32_t ModemLinesOf(std::uint32_t events)
{
    return ((events & SerialEvent::Cts) ? MS_CTS_ON : 0u) | ((events & SerialEvent::Dsr) ? MS_DSR_ON : 0u) |
           ((events & SerialEvent::Ring) ? MS_RING_ON : 0u) | ((events & SerialEvent::Rlsd) ? MS_RLSD_ON : 0u);
}

// What one completed wait reported, taken on the watcher's side the moment
// it happened: the events, the modem lines as they stood right after it and
// the millisecond tick. `Changes` above 1 stands for a run of changes of the
// same lines that came faster than they could be told apart (or were merged
// in a flood): the lines of `Events` alternated that many times, the last
// change leaving `Status`.
struct TPortEvent {
    std::uint32_t Events = 0;
    std::uint32_t Status = 0;
    std::uint32_t Tick = 0;
    std::uint32_t Changes = 1;

    bool operator==(const TPortEvent&) const = default;
};

enum class TWaitResult {
    Stopped, // the stop signal was raised (it wins over a completed wait)
    Events,  // a wait completed with these event bits
    Failed,  // a wait completed but reported failure; the next may succeed
    Broken,  // waiting itself failed (device gone): stop watching
};

// One watcher's waiting on a device: a stop signal and the outstanding wait.
// Created and stopped on the user-interface thread; Wait and Retire run on the
// watcher's thread.
class ISerialEventWaiter {
public:
    virtual ~ISerialEventWaiter() = default;
    // Raises the stop signal: a Wait in progress returns Stopped at once, and
    // so does every later one. Harmless after Retire.
    virtual void SignalStop() = 0;
    // Waits without time limit for events of the device's mask or the stop.
    // On Events, the changes taken since the last call are appended to
    // `changes`, oldest first (at least one).
    virtual TWaitResult Wait(std::vector<TPortEvent>& changes) = 0;
    // Ends the outstanding wait, if any, and frees what waiting needs; after
    // it nothing writes into the waiter's records any more. Idempotent.
    virtual void Retire() = 0;
};

// An open serial line. Destroying it closes the device.
class ISerialDevice {
public:
    virtual ~ISerialDevice() = default;
    virtual bool SetCommState(const TDcb& dcb) = 0;
    virtual bool GetCommTimeouts(TCommTimeouts& timeouts) = 0;
    virtual bool SetCommTimeouts(const TCommTimeouts& timeouts) = 0;
    virtual bool SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) = 0;
    // The events a wait reports (SerialEvent bits).
    virtual bool SetCommMask(std::uint32_t mask) = 0;
    // Settling (a contact's debounce time): the changes of a modem line that
    // follow its first change within `ms` milliseconds (the contact's
    // chatter) are handed over together, as runs with the tick of that first
    // change, however late the waiter wakes to read them. The waiter reads
    // the line again no sooner than `ms` after the first change and takes
    // everything the driver's counters saw until then. 0 (the default): each
    // change is handed over as it is read. Takes effect from the next change
    // on; a backend that cannot settle ignores it.
    virtual void SetSettleTime(std::uint32_t ms) { (void)ms; }
    virtual std::unique_ptr<ISerialEventWaiter> CreateEventWaiter() = 0;
    virtual bool PurgeComm(std::uint32_t flags) = 0;
    // Clears the communication-error state, then reads the modem lines
    // (MS_* bits); 0 when the lines cannot be read.
    virtual std::uint32_t ModemStatus() = 0;
    // Clears the communication-error state and returns the bytes waiting in
    // the input queue; 0 when it cannot be read.
    virtual std::int32_t InQueCount() = 0;
    // True when the device is a real serial line (not merely some character
    // device or a port name without a UART behind it).
    virtual bool IsSerialLine() = 0;
    // The system's text for the error of the last failed call on this device.
    virtual std::string LastErrorText() = 0;
};

// The machine's serial ports, by their names "COM1" .. "COM16".
class ISerialPorts {
public:
    virtual ~ISerialPorts() = default;
    // Opens the port for reading and writing, exclusively, only if it
    // exists. nullptr on failure; LastErrorText() then says why.
    virtual std::unique_ptr<ISerialDevice> Open(const std::string& name) = 0;
    // True when the port is there, found without opening it: opening a port
    // raises its DTR and RTS lines, which resets some boards and disturbs
    // other equipment. A port that is there may still refuse to open
    // (permission, busy).
    virtual bool Exists(const std::string& name) = 0;
    // The system's text for the error of the last failed Open.
    virtual std::string LastErrorText() = 0;
    // The device the port's name stands for, as the user finds it
    // ("/dev/ttyUSB0", "\\Device\\Serial0"); empty when the system names
    // none.
    virtual std::string DevicePath(const std::string& name) = 0;
};

// The machine's own ports (the OS backend).
ISerialPorts& SystemSerialPorts();

// The process-wide serial ports; tests may put a fake in their place.
ISerialPorts& SerialPorts();
void SetSerialPorts(ISerialPorts* ports); // nullptr restores the system's

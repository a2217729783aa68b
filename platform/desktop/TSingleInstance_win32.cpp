#include "platform/desktop/TSingleInstance.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace {

std::wstring ObjectName(const std::string& name, const wchar_t* kind)
{
    // File names compare without regard to case on Windows: so do the names
    // of their locks.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), w.data(), n);
    std::transform(w.begin(), w.end(), w.begin(), [](wchar_t c) { return static_cast<wchar_t>(::towlower(c)); });
    std::replace(w.begin(), w.end(), L'\\', L'_');
    return L"Local\\PieceCount-" + w + kind;
}

} // namespace

TSingleInstance::TSingleInstance(std::string name, std::string lockDir)
    : name_(std::move(name))
    , dir_(std::move(lockDir))
{
}

TSingleInstance::~TSingleInstance()
{
    if (raiseWatch_)
        ::CloseHandle(reinterpret_cast<HANDLE>(raiseWatch_));
    if (lock_)
        ::CloseHandle(reinterpret_cast<HANDLE>(lock_));
}

TSingleInstance::TResult TSingleInstance::Acquire()
{
    if (name_.empty()) {
        problem_ = "no program name to lock";
        return TResult::Unavailable;
    }
    HANDLE m = ::CreateMutexW(nullptr, TRUE, ObjectName(name_, L"-running").c_str());
    if (!m) {
        problem_ = "CreateMutex failed: " + std::to_string(::GetLastError());
        return TResult::Unavailable;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(m);
        return TResult::Running;
    }
    lock_ = reinterpret_cast<std::intptr_t>(m);
    HANDLE e = ::CreateEventW(nullptr, FALSE, FALSE, ObjectName(name_, L"-raise").c_str());
    raiseWatch_ = reinterpret_cast<std::intptr_t>(e);
    return TResult::First;
}

bool TSingleInstance::AskToRaise()
{
    HANDLE e = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, ObjectName(name_, L"-raise").c_str());
    if (!e)
        return false;
    // We were started by the user and may pass the foreground on.
    ::AllowSetForegroundWindow(ASFW_ANY);
    const bool ok = ::SetEvent(e) != 0;
    ::CloseHandle(e);
    return ok;
}

bool TSingleInstance::TakeRaiseRequests()
{
    // The event resets itself when a wait sees it: whoever watched it and
    // calls here has already taken the request.
    if (raiseWatch_)
        ::WaitForSingleObject(reinterpret_cast<HANDLE>(raiseWatch_), 0);
    return raiseWatch_ != 0;
}

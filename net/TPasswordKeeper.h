#pragma once

#include "platform/desktop/PasswordVault.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The password vault's calls, made one after the other on a thread of their
// own: a keyring that does not answer (a session bus that takes a call and
// never replies) holds up that thread alone, never the caller's.
class TPasswordKeeper {
public:
    explicit TPasswordKeeper(IPasswordVault& vault);
    // Never waits for a call that hangs: the thread ends by itself once its
    // last call has returned.
    ~TPasswordKeeper();
    TPasswordKeeper(const TPasswordKeeper&) = delete;
    TPasswordKeeper& operator=(const TPasswordKeeper&) = delete;

    // The vault's Protect, on the keeper's thread; `done` is told there, with
    // what to store in place of the password.
    void Protect(std::string id, std::string password, std::function<void(const std::string& stored)> done);

    // The vault's Reveal, waited for at most `timeout`; empty when the vault
    // did not answer in time.
    std::optional<std::string> Reveal(std::string id, std::string stored, std::chrono::milliseconds timeout);

    struct TQueue;

private:
    void Post(std::function<void()> job);

    IPasswordVault& vault_;
    std::shared_ptr<TQueue> queue_;
};

#pragma once

#include <string>

// Keeps passwords out of the stored settings in the clear. What Protect
// returns is stored in place of the password; Reveal turns it back.
//  - Windows: "dpapi:" and the password encrypted with DPAPI for the current
//    user, in base64.
//  - Linux: "secret-service:" when the desktop's Secret Service (through
//    libsecret) took the password; where none answers, "plain:" and the
//    password itself, and the settings file is readable by its owner alone.
// A stored text without one of these prefixes is taken as the password.
class IPasswordVault {
public:
    virtual ~IPasswordVault() = default;
    // `id` names the password among the user's secrets (the settings key).
    virtual std::string Protect(const std::string& id, const std::string& password) = 0;
    // The password, or empty when it cannot be had.
    virtual std::string Reveal(const std::string& id, const std::string& stored) = 0;
};

// The system's vault. It may wait for the desktop's Secret Service: call
// Reveal off the user-interface thread where that matters.
class TSystemPasswordVault final : public IPasswordVault {
public:
    std::string Protect(const std::string& id, const std::string& password) override;
    std::string Reveal(const std::string& id, const std::string& stored) override;
};

IPasswordVault& PasswordVault();
void SetPasswordVault(IPasswordVault* vault); // nullptr restores the system's

// Base64 (RFC 4648, with padding); Decode gives empty on malformed text.
std::string Base64Encode(const std::string& bytes);
std::string Base64Decode(const std::string& text);

// The parts of a stored text: its scheme ("dpapi", "secret-service", "plain",
// or empty for a bare password) and what follows the colon.
struct TStoredPassword {
    std::string Scheme;
    std::string Data;
};
TStoredPassword SplitStoredPassword(const std::string& stored);

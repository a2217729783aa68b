/*
 * Windows system vault using DPAPI. Protect encrypts for the current user and stores base64 after
 * "dpapi:". Reveal undoes that; texts that are bare or marked "plain:" pass through, and other
 * schemes give empty.
 */
#include "platform/desktop/PasswordVault.h"

#include <windows.h>
#include <dpapi.h>

// DPAPI for the current user: only this user on this machine can decrypt.

std::string TSystemPasswordVault::Protect(const std::string&, const std::string& password)
{
    // An empty password is stored as empty text.
    if (password.empty())
        return {};
    DATA_BLOB in{static_cast<DWORD>(password.size()), reinterpret_cast<BYTE*>(const_cast<char*>(password.data()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"PieceCount MQTT password", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return {}; // better no password than one in the clear
    const std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // DPAPI allocated the output; it is copied out, then freed with LocalFree.
    LocalFree(out.pbData);
    return "dpapi:" + Base64Encode(blob);
}

std::string TSystemPasswordVault::Reveal(const std::string&, const std::string& stored)
{
    const TStoredPassword p = SplitStoredPassword(stored);
    if (p.Scheme != "dpapi")
        return p.Scheme.empty() || p.Scheme == "plain" ? p.Data : std::string();
    std::string blob = Base64Decode(p.Data);
    // Malformed base64 decodes to empty, so nothing is revealed.
    if (blob.empty())
        return {};
    DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(blob.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return {};
    std::string password(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // The decrypted bytes are wiped before the system buffer is released.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return password;
}

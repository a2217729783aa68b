#include "platform/settings/TRegistrySettingsStore.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <vector>

#include <windows.h>

namespace {

HKEY AsKey(void* key)
{
    return static_cast<HKEY>(key);
}

// The registry takes the path below the root without a leading backslash.
std::string SubKeyOf(const std::string& key)
{
    const auto first = key.find_first_not_of('\\');
    return first == std::string::npos ? std::string() : key.substr(first);
}

bool IsAscii(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// UTF-8 to UTF-16 and back; a malformed sequence becomes U+FFFD.
std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string narrow(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
    return narrow;
}

// Earlier builds handed the UTF-8 bytes of a text to the ANSI calls, which
// took each byte as a character of the ANSI code page: "Zähler" was kept as
// "ZÃ¤hler". Such a value gives its bytes back exactly when turned into the
// ANSI code page again, and they are well-formed UTF-8 of another text. Text
// that a program stored as the user sees it does not: its characters of the
// code page make no such UTF-8 (a lone "ü", "é", "°").
std::optional<std::string> TextStoredThroughAnsi(const std::wstring& stored)
{
    const bool ascii = std::all_of(stored.begin(), stored.end(), [](wchar_t c) { return c < 0x80; });
    if (ascii || GetACP() == CP_UTF8)
        return std::nullopt;
    const int length = static_cast<int>(stored.size());
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, stored.data(), length, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, stored.data(), length, bytes.data(), n, nullptr, &lossy);
    if (lossy || IsAscii(bytes))
        return std::nullopt;
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0) <= 0)
        return std::nullopt;
    return bytes;
}

LONG OpenWide(const std::wstring& subKey, REGSAM access, HKEY& opened)
{
    return RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, access, &opened);
}

} // namespace

TRegistrySettingsStore::~TRegistrySettingsStore()
{
    CloseKey();
}

bool TRegistrySettingsStore::OpenKey(const std::string& key, bool canCreate)
{
    CloseKey();
    const std::string subKey = SubKeyOf(key);
    if (subKey.empty())
        return false;
    const std::wstring wideKey = Wide(subKey);
    HKEY opened = nullptr;
    LONG rc;
    if (canCreate) {
        rc = RegCreateKeyExW(HKEY_CURRENT_USER, wideKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ | KEY_WRITE, nullptr, &opened, nullptr);
    } else {
        rc = OpenWide(wideKey, KEY_READ | KEY_WRITE, opened);
        if (rc == ERROR_ACCESS_DENIED)
            rc = OpenWide(wideKey, KEY_READ, opened);
        // Earlier builds named a key through the ANSI calls too: a program
        // whose name is not plain ASCII finds its settings there until it
        // first stores them under its name.
        if (rc == ERROR_FILE_NOT_FOUND && !IsAscii(subKey)) {
            rc = RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ | KEY_WRITE, &opened);
            if (rc == ERROR_ACCESS_DENIED)
                rc = RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &opened);
        }
    }
    if (rc != ERROR_SUCCESS)
        return false;
    key_ = opened;
    return true;
}

TSettingRead<std::int32_t> TRegistrySettingsStore::ReadInteger(const std::string& name)
{
    if (key_ == nullptr)
        return {};
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG rc = RegQueryValueExW(AsKey(key_), Wide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                     &size);
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA)
        return {}; // not there, or not readable: missing either way
    if (type != REG_DWORD || size != sizeof value)
        return {TSettingStatus::WrongType, 0};
    return {TSettingStatus::Ok, static_cast<std::int32_t>(value)};
}

TSettingRead<std::string> TRegistrySettingsStore::ReadString(const std::string& name)
{
    if (key_ == nullptr)
        return {};
    const std::wstring wideName = Wide(name);
    DWORD type = 0;
    DWORD size = 0;
    LONG rc = RegQueryValueExW(AsKey(key_), wideName.c_str(), nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return {TSettingStatus::WrongType, {}};
    // The value may grow between the two calls; try again with the new size.
    // The size is in bytes; an odd last byte is no character.
    std::vector<wchar_t> buffer;
    do {
        buffer.assign(size / sizeof(wchar_t) + 1, L'\0');
        rc = RegQueryValueExW(AsKey(key_), wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                              &size);
    } while (rc == ERROR_MORE_DATA);
    if (rc != ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return {TSettingStatus::WrongType, {}};
    // The stored text need not end with a NUL; it ends at the first one.
    buffer.resize(size / sizeof(wchar_t));
    const std::wstring stored(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
    if (std::optional<std::string> text = TextStoredThroughAnsi(stored)) {
        // Kept right from now on; a key open for reading only stays as it is.
        WriteString(name, *text);
        return {TSettingStatus::Ok, std::move(*text)};
    }
    return {TSettingStatus::Ok, Utf8(stored)};
}

bool TRegistrySettingsStore::WriteInteger(const std::string& name, std::int32_t value)
{
    if (key_ == nullptr)
        return false;
    const DWORD v = static_cast<DWORD>(value);
    return RegSetValueExW(AsKey(key_), Wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) ==
           ERROR_SUCCESS;
}

bool TRegistrySettingsStore::WriteString(const std::string& name, const std::string& value)
{
    if (key_ == nullptr)
        return false;
    // REG_SZ ends at its first NUL; store the text up to there with its NUL.
    const std::wstring text = Wide(std::string(value.c_str()));
    return RegSetValueExW(AsKey(key_), Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool TRegistrySettingsStore::CloseKey()
{
    if (key_ == nullptr)
        return true;
    const LONG rc = RegCloseKey(AsKey(key_));
    key_ = nullptr;
    return rc == ERROR_SUCCESS;
}

#include "platform/settings/TRegistrySettingsStore.h"

#include <cstring>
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
    HKEY opened = nullptr;
    LONG rc;
    if (canCreate) {
        rc = RegCreateKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ | KEY_WRITE, nullptr, &opened, nullptr);
    } else {
        rc = RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ | KEY_WRITE, &opened);
        if (rc == ERROR_ACCESS_DENIED)
            rc = RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &opened);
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
    const LONG rc = RegQueryValueExA(AsKey(key_), name.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(&value), &size);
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
    DWORD type = 0;
    DWORD size = 0;
    LONG rc = RegQueryValueExA(AsKey(key_), name.c_str(), nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return {TSettingStatus::WrongType, {}};
    // The value may grow between the two calls; try again with the new size.
    std::vector<char> buffer;
    do {
        buffer.assign(size + 1, '\0');
        rc = RegQueryValueExA(AsKey(key_), name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(buffer.data()), &size);
    } while (rc == ERROR_MORE_DATA);
    if (rc != ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return {TSettingStatus::WrongType, {}};
    // The stored text need not end with a NUL; it ends at the first one.
    buffer.resize(size);
    return {TSettingStatus::Ok, std::string(buffer.data(), strnlen(buffer.data(), buffer.size()))};
}

bool TRegistrySettingsStore::WriteInteger(const std::string& name, std::int32_t value)
{
    if (key_ == nullptr)
        return false;
    const DWORD v = static_cast<DWORD>(value);
    return RegSetValueExA(AsKey(key_), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v),
                          sizeof v)
           == ERROR_SUCCESS;
}

bool TRegistrySettingsStore::WriteString(const std::string& name, const std::string& value)
{
    if (key_ == nullptr)
        return false;
    // REG_SZ ends at its first NUL; store the text up to there with its NUL.
    const std::string text(value.c_str());
    return RegSetValueExA(AsKey(key_), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1))
           == ERROR_SUCCESS;
}

bool TRegistrySettingsStore::CloseKey()
{
    if (key_ == nullptr)
        return true;
    const LONG rc = RegCloseKey(AsKey(key_));
    key_ = nullptr;
    return rc == ERROR_SUCCESS;
}

#pragma once

#include "platform/settings/SettingsStore.h"

// Settings in the Windows registry under HKEY_CURRENT_USER: a key such as
// "\Software\count" is HKEY_CURRENT_USER\Software\count; integers are
// REG_DWORD values, texts REG_SZ values in the user's ANSI code page. Each
// write reaches the registry at once. Built on Windows only.
class TRegistrySettingsStore final : public ISettingsStore {
public:
    TRegistrySettingsStore() = default;
    ~TRegistrySettingsStore() override;
    TRegistrySettingsStore(const TRegistrySettingsStore&) = delete;
    TRegistrySettingsStore& operator=(const TRegistrySettingsStore&) = delete;

    bool OpenKey(const std::string& key, bool canCreate) override;
    TSettingRead<std::int32_t> ReadInteger(const std::string& name) override;
    TSettingRead<std::string> ReadString(const std::string& name) override;
    bool WriteInteger(const std::string& name, std::int32_t value) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    bool CloseKey() override;
    // "HKEY_CURRENT_USER\Software\count"
    std::string Where(const std::string& key) const override { return "HKEY_CURRENT_USER" + key; }

private:
    void* key_ = nullptr; // the open HKEY
};

#pragma once

#include "platform/settings/SettingsStore.h"

// Settings in the Windows registry under HKEY_CURRENT_USER: a key such as
// "\Software\count" is HKEY_CURRENT_USER\Software\count; integers are
// REG_DWORD values, texts REG_SZ values. Texts and the key's name are UTF-8
// here and UTF-16 in the registry, as Windows keeps them; a text that an
// earlier build stored as UTF-8 bytes through the ANSI calls is read right and
// stored again as it should be. Each write reaches the registry at once.
// Built on Windows only.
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

#pragma once

#include "platform/settings/SettingsStore.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

// The contents of an in-memory settings store, shared by the store objects
// made on it, so that one "run" can write what the next one reads.
struct TMemorySettings {
    using TValue = std::variant<std::int32_t, std::string>;
    std::map<std::string, std::map<std::string, TValue>> Keys;
    std::vector<std::string> Written; // names in the order they were written
    int LiveStores = 0;               // store objects not yet destroyed
    int OpenKeys = 0;                 // keys opened and not yet closed
    bool FailOpen = false;            // every OpenKey fails
    bool FailWrites = false;          // every write fails
};

// A settings store in memory, for tests. Writes take effect at once.
class TMemorySettingsStore final : public ISettingsStore {
public:
    explicit TMemorySettingsStore(TMemorySettings& data);
    ~TMemorySettingsStore() override;
    TMemorySettingsStore(const TMemorySettingsStore&) = delete;
    TMemorySettingsStore& operator=(const TMemorySettingsStore&) = delete;

    bool OpenKey(const std::string& key, bool canCreate) override;
    TSettingRead<std::int32_t> ReadInteger(const std::string& name) override;
    TSettingRead<std::string> ReadString(const std::string& name) override;
    bool WriteInteger(const std::string& name, std::int32_t value) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    bool CloseKey() override;

private:
    template <class T> TSettingRead<T> Read(const std::string& name) const;
    bool Write(const std::string& name, TMemorySettings::TValue value);

    TMemorySettings& data_;
    std::map<std::string, TMemorySettings::TValue>* key_ = nullptr;
};

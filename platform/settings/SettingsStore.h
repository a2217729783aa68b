#pragma once

#include <cstdint>
#include <memory>
#include <string>

// How a read of one stored value ended.
enum class TSettingStatus {
    Ok,        // present and of the asked type
    Missing,   // no value of that name (or no key open)
    WrongType, // present, but not of the asked type
};

// The outcome of reading one value: its status and, when Ok, the value.
template <class T> struct TSettingRead {
    TSettingStatus Status = TSettingStatus::Missing;
    T Value{};

    bool Ok() const { return Status == TSettingStatus::Ok; }
};

// A per-user store of named values grouped under a key, such as
// "\Software\count". One key is open at a time; the store closes it when it is
// destroyed. Integers are signed 32-bit, texts and key names are UTF-8. None
// of the operations throws.
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    // Where the values of `key` are kept, as the user finds them: a file's
    // path, or the registry key's full name; empty when the store cannot
    // tell.
    virtual std::string Where(const std::string& key) const
    {
        (void)key;
        return {};
    }

    // Opens the key. Without canCreate a key that does not exist is not made
    // and the call returns false. An open key is closed first.
    virtual bool OpenKey(const std::string& key, bool canCreate) = 0;

    virtual TSettingRead<std::int32_t> ReadInteger(const std::string& name) = 0;
    virtual TSettingRead<std::string> ReadString(const std::string& name) = 0;

    // False when the value could not be stored (no key open, bad name, ...).
    virtual bool WriteInteger(const std::string& name, std::int32_t value) = 0;
    virtual bool WriteString(const std::string& name, const std::string& value) = 0;

    // Closes the key, making the writes since it was opened durable. False if
    // they could not be stored; the values stored before stay as they were.
    virtual bool CloseKey() = 0;

    // Why the last OpenKey or CloseKey failed, or why the open key could not
    // be read whole (its values are then those that could be read, and it is
    // never written over); empty when nothing went wrong or the store cannot
    // tell.
    virtual std::string Problem() const { return {}; }
};

// The store of this system for the current user: the registry under
// HKEY_CURRENT_USER on Windows, a text file per key in the user's
// configuration folder elsewhere.
std::unique_ptr<ISettingsStore> CreateSettingsStore();

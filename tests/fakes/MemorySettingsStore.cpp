/*
 * Implements an in-memory settings store on a shared TMemorySettings. OpenKey picks or creates one
 * inner map and keeps a pointer to it, reads and writes go through that pointer, and CloseKey
 * drops it. The LiveStores and OpenKeys counters let a test check that each store was destroyed
 * and each key closed; the destructor closes any open key first, so both counts fall back.
 */
#include "tests/fakes/MemorySettingsStore.h"

TMemorySettingsStore::TMemorySettingsStore(TMemorySettings& data)
    : data_(data)
{
    ++data_.LiveStores;
}

TMemorySettingsStore::~TMemorySettingsStore()
{
    CloseKey();
    --data_.LiveStores;
}

bool TMemorySettingsStore::OpenKey(const std::string& key, bool canCreate)
{
    // Any key already open is closed first, so one store never adds more than one to OpenKeys.
    CloseKey();
    if (data_.FailOpen)
        return false;
    auto found = data_.Keys.find(key);
    if (found == data_.Keys.end()) {
        if (!canCreate)
            return false;
        found = data_.Keys.emplace(key, std::map<std::string, TMemorySettings::TValue>{}).first;
    }
    // The pointer stays valid while the key exists, because inserting into a std::map never moves
    // its existing nodes.
    key_ = &found->second;
    ++data_.OpenKeys;
    return true;
}

template <class T> TSettingRead<T> TMemorySettingsStore::Read(const std::string& name) const
{
    if (key_ == nullptr)
        return {};
    const auto found = key_->find(name);
    if (found == key_->end())
        return {};
    // A value stored as the other type gives WrongType with a default-constructed value rather
    // than a conversion; a missing key or name gives an empty read.
    if (const T* value = std::get_if<T>(&found->second))
        return {TSettingStatus::Ok, *value};
    return {TSettingStatus::WrongType, T{}};
}

TSettingRead<std::int32_t> TMemorySettingsStore::ReadInteger(const std::string& name)
{
    return Read<std::int32_t>(name);
}

TSettingRead<std::string> TMemorySettingsStore::ReadString(const std::string& name)
{
    return Read<std::string>(name);
}

bool TMemorySettingsStore::Write(const std::string& name, TMemorySettings::TValue value)
{
    if (key_ == nullptr || data_.FailWrites)
        return false;
    (*key_)[name] = std::move(value);
    // Only successful writes are logged, so Written shows the order in which names reached the
    // store.
    data_.Written.push_back(name);
    return true;
}

bool TMemorySettingsStore::WriteInteger(const std::string& name, std::int32_t value)
{
    return Write(name, value);
}

bool TMemorySettingsStore::WriteString(const std::string& name, const std::string& value)
{
    return Write(name, value);
}

bool TMemorySettingsStore::CloseKey()
{
    if (key_ != nullptr) {
        key_ = nullptr;
        --data_.OpenKeys;
    }
    return true;
}

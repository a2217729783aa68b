/*
 * Makes the registry store, whose keys live under HKEY_CURRENT_USER.
 */
#include "platform/settings/TRegistrySettingsStore.h"
#include "platform/settings/SettingsStore.h"

std::unique_ptr<ISettingsStore> CreateSettingsStore()
{
    return std::make_unique<TRegistrySettingsStore>();
}

/*
 * Windows builds hand out a new TRegistrySettingsStore on each call.
 */
#include "platform/RegistrySettingsStore.h"
#include "platform/SettingsStore.h"

std::unique_ptr<ISettingsStore> CreateSettingsStore()
{
    return std::make_unique<TRegistrySettingsStore>();
}

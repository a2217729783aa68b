/*
 * Makes the text-file store over the user's configuration folder; with no known folder, no key
 * opens.
 */
#include "platform/settings/TFileSettingsStore.h"
#include "platform/settings/SettingsStore.h"
#include "platform/files/UserConfigFolder.h"

std::unique_ptr<ISettingsStore> CreateSettingsStore()
{
    return std::make_unique<TFileSettingsStore>(UserConfigFolder());
}

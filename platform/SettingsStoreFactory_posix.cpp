/*
 * POSIX builds keep settings as one file per key in the folder that UserConfigFolder returns.
 */
#include "platform/FileSettingsStore.h"
#include "platform/SettingsStore.h"
#include "platform/UserConfigFolder.h"

std::unique_ptr<ISettingsStore> CreateSettingsStore()
{
    return std::make_unique<TFileSettingsStore>(UserConfigFolder());
}

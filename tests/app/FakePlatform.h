#pragma once

#include "app/mainwindow/TFormMain.h"
#include "tests/fakes/FakeRegionalFormats.h"
#include "tests/fakes/FakeSerialDevice.h"
#include "tests/fakes/FakeShell.h"
#include "tests/fakes/FakeSoundPlayer.h"
#include "tests/fakes/MemorySettingsStore.h"
#include "platform/serial/SerialDevice.h"
#include "platform/sound/Sounds.h"
#include "tests/platform/TempFolder.h"

#include <memory>

// Fakes in place of everything outside the main window but the tick count:
// sound, shell, clock, regional formats, serial ports and the settings store
// (in memory); its protocol file goes to a folder of its own. Installed while
// the object lives.
class TFakePlatform {
public:
    TFakePlatform()
    {
        SetSounds(&sounds);
        SetShell(&shell);
        SetClock(&clock);
        SetRegionalFormats(&formats);
        SetSerialPorts(&ports);
    }
    ~TFakePlatform()
    {
        SetSounds(nullptr);
        SetShell(nullptr);
        SetClock(nullptr);
        SetRegionalFormats(nullptr);
        SetSerialPorts(nullptr);
    }
    TFakePlatform(const TFakePlatform&) = delete;
    TFakePlatform& operator=(const TFakePlatform&) = delete;

    // A main window of a program "count" in dir, with its settings in settings.
    std::unique_ptr<TFormMain> MakeForm()
    {
        return std::make_unique<TFormMain>(dir.Path() / "count",
                                           [this] { return std::make_unique<TMemorySettingsStore>(settings); });
    }

    TTempFolder dir;
    FakeSoundPlayer sounds;
    FakeShell shell;
    FakeClock clock{TLocalDateTime{2026, 12, 11, 5, 14, 3, 27}};
    FakeRegionalFormats formats;
    TMemorySettings settings;
    TFakeSerialPorts ports;
};

#pragma once

#include "app/TFormMain.h"
#include "platform/FakeRegionalFormats.h"
#include "platform/FakeSerialDevice.h"
#include "platform/FakeShell.h"
#include "platform/FakeSoundPlayer.h"
#include "platform/MemorySettingsStore.h"
#include "platform/SerialDevice.h"
#include "platform/TickSource.h"
#include "tests/platform/TempFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A main window on fakes: its protocol file in a folder of its own, settings
// in memory, no real serial port, sound, shell, clock or tick count.

class FormMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTicks(&ticks);
        SetSounds(&sounds);
        SetShell(&shell);
        SetClock(&clock);
        SetRegionalFormats(&formats);
        SetSerialPorts(&ports);
    }
    void TearDown() override
    {
        form.reset();
        SetTicks(nullptr);
        SetSounds(nullptr);
        SetShell(nullptr);
        SetClock(nullptr);
        SetRegionalFormats(nullptr);
        SetSerialPorts(nullptr);
    }

    TFormMain& Make()
    {
        form.reset();
        form = std::make_unique<TFormMain>(QString::fromStdString((dir.Path() / "count").string()),
                                           [this] { return std::make_unique<TMemorySettingsStore>(settings); });
        return *form;
    }

    // The protocol's lines, without their CR LF.
    std::vector<std::string> Lines() const
    {
        const std::string text = ReadWholeFile(dir.Path() / "count.txt");
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return lines;
    }

    void Pulses(int n, std::uint32_t intervalMs)
    {
        for (int i = 0; i < n; ++i) {
            ticks.Advance(intervalMs);
            form->CountPulse();
        }
    }

    // Runs the user-interface thread's events until `done` holds; the
    // deadline is only a safety net against a hang.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

    const TMemorySettings::TValue& Stored(const std::string& name)
    {
        return settings.Keys.at("\\Software\\count").at(name);
    }

    TTempFolder dir;
    FakeTickSource ticks{100000};
    FakeSoundPlayer sounds;
    FakeShell shell;
    FakeClock clock{LocalDateTime{2026, 12, 11, 5, 14, 3, 27}};
    FakeRegionalFormats formats;
    TMemorySettings settings;
    TFakeSerialPorts ports;
    std::unique_ptr<TFormMain> form;
};


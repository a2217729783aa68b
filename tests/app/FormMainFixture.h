/*
 * Helpers drive a main window on fakes through its tick count, its pulses, its protocol file and
 * its stored settings. SetUp installs the tick source before any window is made, and TearDown ends
 * the window before removing it. Make replaces any earlier window, and the other helpers act on
 * the last one made.
 */
#pragma once

#include "app/mainwindow/TFormMain.h"
#include "tests/fakes/FakeTickSource.h"
#include "tests/EventLoop.h"
#include "tests/app/FakePlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A main window on fakes (see TFakePlatform) with a tick count that moves only
// when the test says so.
class FormMainTest : public ::testing::Test, protected TFakePlatform {
protected:
    void SetUp() override { SetTicks(&ticks); }
    void TearDown() override
    {
        // The window is destroyed while the tick source is still installed.
        form.reset();
        SetTicks(nullptr);
    }

    TFormMain& Make()
    {
        // The old window ends, and saves on its way out, before the new one is made.
        form.reset();
        form = MakeForm();
        return *form;
    }

    // The protocol's lines, without their CR LF.
    std::vector<std::string> Lines() const
    {
        const std::string text = ReadWholeFile(dir.Path() / "count.txt");
        std::vector<std::string> lines;
        std::size_t start = 0;
        // For "a\r\nb\r\n" this gives "a" and "b" and leaves start at 6, the text's size; text
        // after the last CR LF fails the check below.
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return lines;
    }

    void Pulses(int n, std::uint32_t intervalMs)
    {
        for (int i = 0; i < n; ++i) {
            // The tick moves before each pulse, so from 100000 Pulses(7, 1000) counts at 101000
            // through 107000.
            ticks.Advance(intervalMs);
            form->CountPulse();
        }
    }

    const TMemorySettings::TValue& Stored(const std::string& name)
    {
        // at() throws if the window never stored the value.
        return settings.Keys.at("\\Software\\count").at(name);
    }

    FakeTickSource ticks{100000};
    std::unique_ptr<TFormMain> form;
};

#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the
// program connects to the display, so that the first text the main window
// measures does not wait for it. On Linux that is fontconfig's set-up (its
// configuration files and caches), which the toolkit would otherwise run on
// the user-interface thread; elsewhere there is nothing to do.
//
// Finish() waits for the thread; call it before anything uses fonts, so
// that the two never both build the configuration.
class TFontWarmUp {
public:
    TFontWarmUp();
    ~TFontWarmUp() { Finish(); }
    TFontWarmUp(const TFontWarmUp&) = delete;
    TFontWarmUp& operator=(const TFontWarmUp&) = delete;

    void Finish()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

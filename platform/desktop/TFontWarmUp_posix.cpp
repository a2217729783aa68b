#include "platform/desktop/TFontWarmUp.h"

#include <system_error>

#include <dlfcn.h>

TFontWarmUp::TFontWarmUp()
{
    // fontconfig comes with the toolkit's GUI library: look it up rather than
    // link it. Its set-up is safe to run from any thread, once.
    using FcInitFn = int (*)();
    const auto fcInit = reinterpret_cast<FcInitFn>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!fcInit)
        return;
    try {
        thread_ = std::thread([fcInit] { fcInit(); });
    } catch (const std::system_error&) {
        // No thread: the toolkit reads the configuration itself, as usual.
    }
}

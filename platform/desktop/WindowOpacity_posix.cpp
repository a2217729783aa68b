#include "platform/desktop/WindowOpacity.h"

#include <dlfcn.h>

namespace {

// The three calls of Xlib this needs. The library is the toolkit's: it is
// loaded already wherever there is an X display to ask.
struct TXlib {
    using TInternAtom = unsigned long (*)(void* display, const char* name, int onlyIfExists);
    using TDeleteProperty = int (*)(void* display, unsigned long window, unsigned long property);
    using TFlush = int (*)(void* display);
    TInternAtom InternAtom = nullptr;
    TDeleteProperty DeleteProperty = nullptr;
    TFlush Flush = nullptr;
    bool Ok() const { return InternAtom && DeleteProperty && Flush; }
};

const TXlib& Xlib()
{
    static const TXlib xlib = [] {
        TXlib x;
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return x;
        x.InternAtom = reinterpret_cast<TXlib::TInternAtom>(dlsym(library, "XInternAtom"));
        x.DeleteProperty = reinterpret_cast<TXlib::TDeleteProperty>(dlsym(library, "XDeleteProperty"));
        x.Flush = reinterpret_cast<TXlib::TFlush>(dlsym(library, "XFlush"));
        return x;
    }();
    return xlib;
}

} // namespace

bool RemoveWindowOpacity(void* display, std::uintptr_t window)
{
    if (!display || window == 0)
        return false;
    const TXlib& x = Xlib();
    if (!x.Ok())
        return false;
    // Only if some client made the atom: otherwise no window has the property.
    const unsigned long atom = x.InternAtom(display, "_NET_WM_WINDOW_OPACITY", 1);
    if (atom != 0)
        x.DeleteProperty(display, window, atom);
    x.Flush(display);
    return true;
}

// No JUCE here: Xlib's macros (None, Bool, Status) clash with JUCE's names.
#include <X11/Xlib.h>
#include <initializer_list>

namespace
{
    // A bare Xvfb runs no window manager, and the window manager is what normally creates the
    // WM_* atoms. JUCE only looks those up (it never creates them), so on a display that lacks
    // them its first window fails with BadAtom. Creating them before any test opens a window
    // gives the tests the display a desktop would.
    const bool windowManagerAtomsExist = []
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                            "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);

        XCloseDisplay (display);
        return true;
    }();
} // namespace

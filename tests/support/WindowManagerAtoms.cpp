// Linked into the programs that open windows (the editor tests and the host test). They run
// against a bare virtual X display with no window manager, where the atoms a window manager
// would have created don't exist yet; JUCE's plug-in code then asks for properties named by
// atom 0, which Xlib's default error handler (a plug-in installs none) treats as fatal. Creating
// the atoms before anything opens a window gives the display the state a desktop has.

#include <X11/Xlib.h>
#include <cstdlib>

namespace
{
    const bool atomsInterned = []
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return false;

        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;

        const char* names[] = { "WM_PROTOCOLS",
                                "WM_TAKE_FOCUS",
                                "WM_DELETE_WINDOW",
                                "WM_CHANGE_STATE",
                                "WM_STATE",
                                "_NET_WM_PING",
                                "_NET_WM_WINDOW_TYPE",
                                "_NET_WM_WINDOW_TYPE_NORMAL",
                                "_NET_WM_WINDOW_TYPE_COMBO",
                                "_NET_WM_STATE",
                                "_NET_WM_STATE_HIDDEN",
                                "_NET_WM_STATE_FULLSCREEN",
                                "_NET_WM_STATE_SKIP_TASKBAR",
                                "_NET_WM_ALLOWED_ACTIONS",
                                "_NET_FRAME_EXTENTS",
                                "_NET_WORKAREA",
                                "_MOTIF_WM_HINTS" };

        for (auto* name : names)
            XInternAtom (display, name, False);

        XSync (display, False);
        XCloseDisplay (display);
        return true;
    }();
} // namespace

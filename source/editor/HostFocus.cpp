// Plain Xlib, no JUCE: Xlib's macros clash with JUCE's names.
#include "HostFocus.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace HostFocus
{
    namespace
    {
        struct Xlib
        {
            Display* (*openDisplay) (const char*) = nullptr;
            Status (*sendEvent) (Display*, Window, Bool, long, XEvent*) = nullptr;
            int (*flush) (Display*) = nullptr;
            Display* display = nullptr;

            Xlib()
            {
                auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
                if (library == nullptr)
                    return;

                openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
                sendEvent = reinterpret_cast<decltype (sendEvent)> (dlsym (library, "XSendEvent"));
                flush = reinterpret_cast<decltype (flush)> (dlsym (library, "XFlush"));

                // A connection of its own: JUCE's is not reachable from here.
                if (openDisplay != nullptr && sendEvent != nullptr && flush != nullptr)
                    display = openDisplay (nullptr);
            }
        };

        Xlib& xlib()
        {
            static Xlib instance;
            return instance;
        }
    } // namespace

    void markActive (void* nativeWindow)
    {
        auto& x = xlib();
        if (x.display == nullptr || nativeWindow == nullptr)
            return;

        XEvent event {};
        event.xfocus.type = FocusIn;
        event.xfocus.display = x.display;
        event.xfocus.window = (Window) nativeWindow;
        event.xfocus.mode = NotifyNormal;
        event.xfocus.detail = NotifyPointer;

        x.sendEvent (x.display, (Window) nativeWindow, False, FocusChangeMask, &event);
        x.flush (x.display);
    }
} // namespace HostFocus

#pragma once

/** JUCE's Linux windows count as the active application only once one of them has had the X
    keyboard focus: until then its menus close as soon as they open, call-out boxes close within
    a fifth of a second and tooltips never show. A plug-in window that leaves the keyboard with
    the host never gets that focus, so it tells its own copy of JUCE that it is active with a
    FocusIn event sent to its own native window: the keyboard stays where it was. libX11 is
    opened at run time, as JUCE itself does, so the library links no X11 (the command-line tools
    share it). Message thread only. */
namespace HostFocus
{
    /** For a native X window of the plug-in (a peer's getNativeHandle()); does nothing where
        there is no X display. */
    void markActive (void* nativeWindow);
} // namespace HostFocus

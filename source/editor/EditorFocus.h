#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the keyboard with the host. A plug-in window that takes the keyboard focus takes the
    host's keys with it: once a button, pad, box or knob has been clicked, Space, Return and the
    arrows would go to that control (Return clicking it again, the arrows stepping a box)
    instead of the DAW's transport and shortcuts. Message thread only. */
namespace EditorFocus
{
    /** Makes a component and everything inside it leave the keyboard focus alone, so a mouse
        gesture on them gives no focus to the window. Text editors keep theirs: only text
        being edited takes keys. Call it once the component's children are built. */
    void leaveKeysToHost (juce::Component& root);
} // namespace EditorFocus

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  How the plug-in window learns whether the host took a size it asked for. A window changes
    its own size (setSize); the plug-in's LV2 wrapper passes every such change on to the host
    (ui:resize) before setSize returns and records the host's answer here, on the editor
    itself. The editor reads it right after its setSize and, when the host refused, falls back
    to a size that fits. Message thread only. */
namespace HostResize
{
    enum class Answer
    {
        notAsked, // no wrapper recorded an answer (a wrapper that doesn't pass sizes on)
        accepted,
        refused // the host said no, or offers no way to ask
    };

    /** Wrappers: the host's answer to the size the editor now has. */
    void recordAnswer (juce::Component& editor, bool accepted);

    /** The answer recorded for the editor's latest size request. */
    Answer lastAnswer (const juce::Component& editor);

    /** Forgets the recorded answer (before a new setSize, so a stale one is never read). */
    void clearAnswer (juce::Component& editor);
} // namespace HostResize

/*
 * Walks the component tree recursively, switching off keyboard focus on each component and
 * stopping at any text editor.
 */
#include "EditorFocus.h"

namespace EditorFocus
{
    void leaveKeysToHost (juce::Component& root)
    {
        if (dynamic_cast<juce::TextEditor*> (&root) != nullptr)
            return;

        root.setWantsKeyboardFocus (false);
        root.setMouseClickGrabsKeyboardFocus (false);

        for (auto* child : root.getChildren())
            leaveKeysToHost (*child);
    }
} // namespace EditorFocus

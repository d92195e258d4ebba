#include "HostResize.h"

namespace HostResize
{
    namespace
    {
        const juce::Identifier answerProperty ("thrumwellHostResizeAccepted");
    }

    void recordAnswer (juce::Component& editor, bool accepted)
    {
        editor.getProperties().set (answerProperty, accepted);
    }

    Answer lastAnswer (const juce::Component& editor)
    {
        const auto* value = editor.getProperties().getVarPointer (answerProperty);

        if (value == nullptr)
            return Answer::notAsked;

        return (bool) *value ? Answer::accepted : Answer::refused;
    }

    void clearAnswer (juce::Component& editor) { editor.getProperties().remove (answerProperty); }
} // namespace HostResize

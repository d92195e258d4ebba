#pragma once

#include "DrumLookAndFeel.h"
#include "kit/KitDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

/** A small self-sizing panel for a call-out box: a bold title, one on/off toggle per switch
    parameter and an optional note below. Toggling changes the parameter at once; there is no
    OK or Cancel. The call-out box owns and deletes it. Message thread only. */
class ToggleListPopup : public juce::Component
{
public:
    ToggleListPopup (juce::AudioProcessorValueTreeState& state, const juce::String& title,
                     const std::vector<ToggleSpec>& rows, const juce::String& note);
    ~ToggleListPopup() override;

    void resized() override;

    /** The size the popup takes for n rows and a note (empty for none). */
    static juce::Point<int> sizeFor (int numRows, const juce::String& note);

    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getNoteLabel() const noexcept { return noteLabel; }
    const std::vector<std::unique_ptr<juce::ToggleButton>>& getToggles() const noexcept { return toggles; }

private:
    DrumLookAndFeel lookAndFeel;
    juce::Label titleLabel;
    juce::Label noteLabel;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleListPopup)
};

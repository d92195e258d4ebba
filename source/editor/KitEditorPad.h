#pragma once

#include "KitEditor.h"

#include <functional>

/** One sound's button in the pad grid: pressing it plays and selects the sound. The editor's
    timer writes selected, ownOut, outputLive and flash directly and repaints the pad. */
class KitEditor::Pad : public juce::Component, public juce::SettableTooltipClient
{
public:
    Pad (int index, const PadInfo& info, const juce::String& itemNoun, juce::AudioProcessorValueTreeState& state,
         std::function<void (int)> onPress, std::function<void (int)> onRelease);
    ~Pad() override;

    void setNoteInfo (const juce::String& summary, const juce::String& detail, bool learning);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    const int index;
    const juce::String name;
    const juce::Colour colour;
    const int defaultNote;
    const char* const muteParamID;
    const char* const ownOutParamID;
    const int page;

    bool selected = false;
    bool ownOut = false;
    bool outputLive = true;
    bool learning = false;
    float flash = 0.0f;
    juce::String noteText;

    juce::TextButton muteButton { "M" };

private:
    std::function<void (int)> onPress, onRelease;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> muteAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pad)
};

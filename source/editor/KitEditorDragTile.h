#pragma once

#include "KitEditor.h"

#include "Palette.h"

#include <functional>

/** Drag the selected sound out of here as a WAV file (or, in the Pattern view, the pattern as a
    MIDI file). The owner sets the name, the colour and the line under the name. */
class KitEditor::DragTile : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit DragTile (std::function<juce::File()> fileProvider);
    ~DragTile() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    std::function<juce::File()> fileProvider;
    juce::String soundName;
    juce::String subtitle { "into your DAW as a WAV" };
    juce::Colour colour { Palette::text };
    bool dragging = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragTile)
};

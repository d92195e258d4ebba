#pragma once

#include "KitEditor.h"

#include "Palette.h"

#include <utility>
#include <vector>

/** The waveform of the selected sound's offline render, with its length and peak. */
class KitEditor::WaveView : public juce::Component
{
public:
    WaveView();
    ~WaveView() override;

    /** Takes a new render: the wet buffer, the dry render's length in samples, and the sound. */
    void setWave (const juce::AudioBuffer<float>& wet, int dryLength, const juce::String& soundName,
                  juce::Colour colour);

    void paint (juce::Graphics& g) override;

    std::vector<std::pair<float, float>> columns;
    juce::String soundName;
    juce::Colour colour { Palette::text };
    double spanSeconds = 0.0;
    double dryMs = 0.0;
    double wetMs = 0.0;
    float peakDb = -100.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveView)
};

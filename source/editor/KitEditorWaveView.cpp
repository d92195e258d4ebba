#include "KitEditorWaveView.h"

// A plain stand-in of the wave view: it keeps the figures and draws the sound's name.

KitEditor::WaveView::WaveView() = default;
KitEditor::WaveView::~WaveView() = default;

void KitEditor::WaveView::setWave (const juce::AudioBuffer<float>& wet, int dryLength, const juce::String& name,
                                   juce::Colour newColour)
{
    soundName = name;
    colour = newColour;
    dryMs = dryLength * 1000.0 / 44100.0;
    wetMs = wet.getNumSamples() * 1000.0 / 44100.0;
    repaint();
}

void KitEditor::WaveView::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    g.setColour (colour);
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    g.drawText (soundName, 14, 6, 300, 14, juce::Justification::centredLeft, true);
}

#include "KitEditorWaveView.h"

#include "WaveFigures.h"

KitEditor::WaveView::WaveView() = default;
KitEditor::WaveView::~WaveView() = default;

void KitEditor::WaveView::setWave (const juce::AudioBuffer<float>& wet, int dryLength, const juce::String& name,
                                   juce::Colour newColour)
{
    soundName = name;
    colour = newColour;

    const auto wetLength = wet.getNumSamples();
    const auto span = WaveFigures::spanSamples (wetLength, dryLength);
    spanSeconds = span / WaveFigures::renderRate;
    dryMs = dryLength * 1000.0 / WaveFigures::renderRate;
    wetMs = wetLength * 1000.0 / WaveFigures::renderRate;
    peakDb = WaveFigures::peakDb (wet);
    columns = WaveFigures::columns (wet, span, getWidth() - 24);
    repaint();
}

void KitEditor::WaveView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bounds, 6.0f);

    const auto left = x + 12.0f;
    const auto pw = juce::jmax (0.0f, w - 24.0f);
    const auto top = y + 24.0f;
    const auto ph = juce::jmax (0.0f, juce::jmax (0.0f, h - 20.0f) - 14.0f);
    const auto cy = top + ph / 2.0f;

    g.setColour (Palette::surface);
    g.drawHorizontalLine (juce::roundToInt (cy), left, left + pw);

    if (spanSeconds > 0.0)
    {
        const auto step = WaveFigures::gridStep (spanSeconds);
        for (int k = 1; k * step < spanSeconds; ++k)
            g.drawVerticalLine (juce::roundToInt (left + pw * (float) (k * step / spanSeconds)), top, top + ph);
    }

    g.setColour (colour.withAlpha (0.9f));
    const auto n = (float) columns.size();
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const auto low = juce::jlimit (-1.0f, 1.0f, columns[i].first);
        const auto high = juce::jlimit (-1.0f, 1.0f, columns[i].second);
        const auto from = cy - high * ph / 2.0f;
        const auto to = cy - low * ph / 2.0f;
        g.fillRect (left + (float) i * pw / n, from, 1.2f, juce::jmax (1.0f, to - from));
    }

    g.setColour (colour);
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    g.drawText (soundName, 14, 6, 300, 14, juce::Justification::centredLeft, true);

    g.setColour (WaveFigures::isClipping (peakDb) ? Palette::red : Palette::textDim);
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.drawText (WaveFigures::figuresText (dryMs, wetMs, peakDb),
                juce::Rectangle<float> (x + w - 460.0f, 6.0f, 446.0f, 14.0f), juce::Justification::centredRight, true);
}

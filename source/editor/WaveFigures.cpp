#include "editor/WaveFigures.h"

namespace WaveFigures
{
    int spanSamples (int wetLength, int dryLength) noexcept
    {
        const auto withTail = (juce::int64) (1.15 * (double) juce::jmax (0, dryLength)) + 1;
        return (int) juce::jmin ((juce::int64) juce::jmax (wetLength, 1), withTail);
    }

    std::vector<std::pair<float, float>> columns (const juce::AudioBuffer<float>& wet, int span, int numColumns)
    {
        const auto n = juce::jmax (1, numColumns);
        std::vector<std::pair<float, float>> result ((size_t) n, { 0.0f, 0.0f });

        const auto wetLength = wet.getNumSamples();
        if (span <= 0 || wetLength <= 0 || wet.getNumChannels() == 0)
            return result;

        const auto* left = wet.getReadPointer (0);
        const auto* right = wet.getReadPointer (juce::jmin (1, wet.getNumChannels() - 1));
        const auto end = (juce::int64) juce::jmin (span, wetLength);

        for (int i = 0; i < n; ++i)
        {
            const auto from = juce::jmin ((juce::int64) span * i / n, end);
            const auto to = juce::jmin (juce::jmax ((juce::int64) span * (i + 1) / n, from + 1), end);

            auto& [low, high] = result[(size_t) i];
            for (auto s = from; s < to; ++s)
            {
                const auto mono = (left[s] + right[s]) * 0.5f;
                low = juce::jmin (low, mono);
                high = juce::jmax (high, mono);
            }
        }

        return result;
    }

    float peakDb (const juce::AudioBuffer<float>& wet)
    {
        if (wet.hasBeenCleared() || wet.getNumChannels() == 0)
            return -100.0f;

        float peak = 0.0f;
        for (int channel = 0; channel < wet.getNumChannels(); ++channel)
            peak = juce::jmax (peak, wet.getMagnitude (channel, 0, wet.getNumSamples()));

        if (peak <= 0.0f)
            return -100.0f;
        return juce::jmax (-100.0f, 20.0f * std::log10 (peak));
    }

    bool isClipping (float peakDb) noexcept { return peakDb > -0.1f; }

    juce::String lengthText (double ms)
    {
        if (ms < 2000.0)
            return juce::String (juce::roundToInt (ms)) + " ms";
        return juce::String (ms / 1000.0, 2) + " s";
    }

    juce::String figuresText (double dryMs, double wetMs, float peakDb)
    {
        auto text = lengthText (dryMs);
        if (wetMs > dryMs * 1.2 + 20.0)
            text << "  (reverb to " << lengthText (wetMs) << ")";

        // A peak just under full scale rounds to zero: shown as 0.0, not as "-0.0".
        const auto shownPeak = std::abs (peakDb) < 0.05f ? 0.0f : peakDb;
        text << juce::String (juce::CharPointer_UTF8 ("   \xc2\xb7   peak ")) << juce::String (shownPeak, 1) << " dB";

        if (isClipping (peakDb))
            text << "  (clipping: turn Level or Output down)";
        return text;
    }

    double gridStep (double spanSeconds) noexcept
    {
        if (spanSeconds > 2.0)
            return 1.0;
        if (spanSeconds > 0.3)
            return 0.1;
        return 0.01;
    }
} // namespace WaveFigures

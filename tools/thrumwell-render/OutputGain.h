#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>

namespace render
{
    /** --gain and --normalize: one gain for every file of a run, after the master stage, so
        that the stems still sum to the mix. Used on the tool's one thread. */
    class OutputGain
    {
    public:
        explicit OutputGain (double decibels = 0.0) { setDecibels (decibels); }

        void setDecibels (double decibels) noexcept;
        double decibels() const noexcept { return gainDecibels; }

        /** The block, or a copy of it with the gain applied. */
        const juce::AudioBuffer<float>& apply (const juce::AudioBuffer<float>& block, int numSamples);

        /** The highest magnitude after the gain, over everything apply() has seen. */
        float peakAfterGain() const noexcept { return peak; }

    private:
        double gainDecibels = 0.0;
        float factor = 1.0f;
        float peak = 0.0f;
        juce::AudioBuffer<float> scaled;
    };

    /** The gain that brings a peak to targetDecibels (dBFS); 0 dB for silence. */
    double normalizingGain (float peak, double targetDecibels) noexcept;

    /** A warning when the peak after the gain lies above full scale, where integer samples are
        cut off; empty otherwise. */
    juce::String fullScaleWarning (float peakAfterGain, bool floatSamples);
} // namespace render

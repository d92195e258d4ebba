#include "OutputGain.h"

namespace render
{
    void OutputGain::setDecibels (double decibels) noexcept
    {
        gainDecibels = decibels;
        factor = (float) std::pow (10.0, decibels / 20.0);
    }

    const juce::AudioBuffer<float>& OutputGain::apply (const juce::AudioBuffer<float>& block, int numSamples)
    {
        const auto* source = &block;
        if (factor != 1.0f)
        {
            scaled.setSize (block.getNumChannels(), numSamples, false, false, true);
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                juce::FloatVectorOperations::multiply (scaled.getWritePointer (channel), block.getReadPointer (channel),
                                                       factor, numSamples);
            source = &scaled;
        }

        for (int channel = 0; channel < source->getNumChannels(); ++channel)
            peak = juce::jmax (peak, source->getMagnitude (channel, 0, numSamples));
        return *source;
    }

    double normalizingGain (float peak, double targetDecibels) noexcept
    {
        return peak > 0.0f ? targetDecibels - 20.0 * std::log10 ((double) peak) : 0.0;
    }

    juce::String fullScaleWarning (float peakAfterGain, bool floatSamples)
    {
        if (peakAfterGain <= 1.0f)
            return {};

        const auto over = juce::String (20.0 * std::log10 ((double) peakAfterGain), 1);
        return "with the gain the peak lies " + over + " dB above full scale"
               + (floatSamples
                      ? juce::String ("; 32-bit float keeps it, but most players will clip it")
                      : juce::String ("; the integer samples are cut off there (--gain lower, or --bits 32f)"));
    }
} // namespace render

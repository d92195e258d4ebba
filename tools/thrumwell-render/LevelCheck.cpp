#include "LevelCheck.h"

namespace render
{
    void LevelMeter::measure (const juce::AudioBuffer<float>& block, int numSamples) noexcept
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
        {
            const auto* samples = block.getReadPointer (channel);
            for (int i = 0; i < numSamples; ++i)
            {
                const auto magnitude = std::abs (samples[i]);
                highest = juce::jmax (highest, magnitude);
                if (magnitude > clipperKnee)
                    ++shaped;
            }
        }
    }

    double levelBeforeClipper (float peak) noexcept
    {
        // The clipper: y = 0.8 + k tanh ((|x| - 0.8) / k) above the knee, k = 1 - 0.8.
        constexpr double knee = LevelMeter::clipperKnee, k = 1.0 - knee;
        if (peak <= knee)
            return peak;

        // Near full scale tanh has run flat, so that the inverse gives a lower bound.
        const auto bent = juce::jmin (((double) peak - knee) / k, 0.999999);
        return knee + k * std::atanh (bent);
    }

    juce::String levelWarning (const LevelMeter& meter, float outputDecibels, const LevelContext& context)
    {
        if (meter.shapedSamples() <= quietlyShapedSamples)
            return {};

        const auto before = levelBeforeClipper (meter.peak());
        const auto over = 20.0 * std::log10 (before / LevelMeter::clipperKnee);
        const auto suggestion = std::floor (((double) outputDecibels - over) * 10.0) / 10.0;

        juce::String text;
        text << "the level drove the master soft clipper on " << juce::String (meter.shapedSamples())
             << " samples (peak " << juce::String (meter.peak(), 3) << ", about " << juce::String (over, 1)
             << " dB past its knee at 0.8); ";

        // Each bus is clipped on its own, so the stems no longer add up to the clipped mix.
        if (context.stems)
            text << "while it works the stems do not sum to the mix; ";

        // Living and the noise draw differently on every unseeded run, and so does the peak.
        const juce::String variation =
            context.seeded ? "" : " (for this run's peak: without --seed the hit variation moves it from run to run)";

        if (suggestion >= -24.0)
            text << "for a clean render lower the level" << variation
                 << ": --set output=" << juce::String (suggestion, 1);
        else
            text << "for a clean render lower the level (--set output=-24) and the sounds' own levels" << variation;

        return text;
    }
} // namespace render

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace render
{
    /** Watches a render's output for the processor's master soft clipper, which leaves every
        sample up to 0.8 alone and shapes every one above it: so an output sample above 0.8 is
        exactly a sample that the clipper shaped. */
    class LevelMeter
    {
    public:
        static constexpr float clipperKnee = 0.8f;

        void measure (const juce::AudioBuffer<float>& block, int numSamples) noexcept;

        juce::int64 shapedSamples() const noexcept { return shaped; }
        float peak() const noexcept { return highest; }

    private:
        juce::int64 shaped = 0;
        float highest = 0.0f;
    };

    /** Up to this many shaped samples pass without a word (a single hot transient). */
    constexpr juce::int64 quietlyShapedSamples = 16;

    /** What the warning should mention besides the level. */
    struct LevelContext
    {
        bool stems = false; // stems were written: each bus went through the clipper on its own
        bool seeded = true; // --seed fixed the hit variation, so the peak repeats exactly
    };

    /** One line saying how hard the clipper worked, the peak, and an `output` level that
        keeps the loudest peak below the knee; empty when it stayed (nearly) idle.
        outputDecibels is the level the render used. The suggested level always ends the
        line. */
    juce::String levelWarning (const LevelMeter& meter, float outputDecibels, const LevelContext& context = {});

    /** The level before the clipper that gave an output of peak (the clipper inverted). */
    double levelBeforeClipper (float peak) noexcept;
} // namespace render

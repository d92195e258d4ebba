#pragma once

#include "engine/voices/Voice.h"

#include <vector>

namespace voice_test
{
    /** Everything one directly driven voice wrote, and what it left behind in the voice and
        the random generator. */
    struct VoiceHit
    {
        std::vector<float> left, right, sendLeft, sendRight;
        bool ended = false;
        int endAge = 0;
        juce::int64 seedAfterSetup = 0, seedAfterRender = 0;
        float send = 0.0f;

        std::vector<float> mid() const;
    };

    /** How to drive one hit: which sound slot, how long, in which chunk sizes (cycled). */
    struct VoiceRun
    {
        int sound = 0;
        int numSamples = 4800;
        std::vector<int> chunks { 64 };
        float livingAmount = 0.0f;
        float semitones = 0.0f;
        juce::int64 seed = 0;
    };

    using SetUpFunction = void (*) (Voice&, VoiceContext&, bool);
    using RenderFunction = void (*) (Voice&, VoiceContext&, const VoiceBuffers&, int);

    /** Sets a voice up with setUp (passing setUpFlag through) and renders run.numSamples samples
        with render into fresh zeroed chunk buffers. */
    VoiceHit renderVoiceHit (const KitParams& params, const VoiceRun& run, SetUpFunction setUp, bool setUpFlag,
                             RenderFunction render);

    /** RMS of x over length samples from start. */
    float windowRms (const std::vector<float>& x, int start, int length);
} // namespace voice_test

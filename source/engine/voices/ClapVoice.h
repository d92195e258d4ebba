#pragma once

#include "engine/dsp/DspRules.h"
#include "engine/voices/VoiceContext.h"

struct Voice;

/** Per-hit state of the clap voice: a train of short noise bursts ("hands") ending in a longer
    tail, band-passed in mid and side by two filters with the same coefficients. */
struct ClapState
{
    static constexpr int maxBursts = 6;

    int burstCount = 2;
    int burstTimes[maxBursts] = {}; // sample offsets from the start of the hit
    int nextBurst = 0;
    float burstEnv = 0.0f, burstStep = 1.0f;
    float tailEnv = 0.0f, tailStep = 1.0f;
    float bandGain = 1.0f;
    dsp_rules::SvfCoefficients bandPass;
    dsp_rules::SvfState midBand, sideBand;
};

/** Sets up a freshly allocated voice for a clap hit: draws its Living deviations and writes
    level, send and width. Called by the engine on the audio thread; never allocates. */
void setUpClap (Voice& voice, VoiceContext& context);

/** Adds up to numSamples samples of the voice into the buffers, stopping when the voice ends. */
void renderClap (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept;

#pragma once

#include "engine/dsp/DspRules.h"
#include "engine/voices/VoiceContext.h"

struct Voice;

/** Per-hit state of the snare voice: two sine oscillators with a pitch drop (the body), stereo
    band-limited noise (the wires) and a short burst of raw noise (the click). */
struct SnareState
{
    double phase1 = 0.0, phase2 = 0.0;
    float inc1 = 0.0f, inc2 = 0.0f;

    float drop = 0.0f, pitchEnv = 1.0f, pitchStep = 1.0f;

    float amp1 = 0.0f, amp2 = 0.0f;
    float env1 = 1.0f, env1Step = 1.0f, env2 = 1.0f, env2Step = 1.0f;

    float wireLevel = 0.0f, wireEnv = 1.0f, wireStep = 1.0f;
    float clickLevel = 0.0f, clickEnv = 1.0f, clickStep = 1.0f;

    // Both noise paths share the coefficients: a high-pass then a low-pass each.
    dsp_rules::SvfCoefficients highPass, lowPass;
    dsp_rules::SvfState midHighPass, midLowPass, sideHighPass, sideLowPass;
};

/** Sets up a freshly allocated voice for a snare hit: draws its Living deviations and writes
    level, send and width. */
void setUpSnare (Voice& voice, VoiceContext& context);

/** Adds up to numSamples samples of the voice into the buffers, stopping when the voice ends. */
void renderSnare (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept;

#pragma once

#include "engine/dsp/DspRules.h"
#include "engine/voices/VoiceContext.h"

struct Voice;

/** Per-hit state of the kick voice: a driven sine body with a pitch sweep, an undriven sub
    tail, a short click and an optional low-pass over the whole kick. */
struct KickState
{
    // Body oscillator and its pitch sweep
    double phase = 0.0;
    float phaseInc = 0.0f;
    float sweepDepth = 0.0f; // semitones above the tuned note at the first sample
    float sweepSamples = 1.0f;
    float sweepCurve = 1.0f;

    // Body and sub envelope
    int attackSamples = 0, holdSamples = 0;
    float bodyEnv = 1.0f, bodyStep = 1.0f;

    float punchAmount = 0.0f, punchEnv = 1.0f, punchStep = 1.0f;
    float driveGain = 1.0f, driveNorm = 1.0f;
    float subLevel = 0.0f, subEnv = 1.0f, subStep = 1.0f;

    // Click
    int clickType = 0; // 0 Noise, 1 Tick, 2 Pulse
    int pulseSamples = 1;
    float clickLevel = 0.0f, clickEnv = 1.0f, clickStep = 1.0f, clickInc = 0.0f;
    double clickPhase = 0.0;
    dsp_rules::SvfCoefficients clickFilter;
    dsp_rules::SvfState clickState;

    // Tone low-pass
    bool toneOn = false;
    dsp_rules::SvfCoefficients toneFilter;
    dsp_rules::SvfState toneState;
};

/** Sets up a freshly allocated voice for a kick hit: draws its Living deviations and writes
    level, send and width. */
void setUpKick (Voice& voice, VoiceContext& context);

/** Adds up to numSamples samples of the voice into the buffers, stopping when the voice ends. */
void renderKick (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept;

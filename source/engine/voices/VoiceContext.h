#pragma once

#include "engine/KitParams.h"

/** What a voice routine may read while it sets up or renders a hit. The engine owns all of it;
    the routines only borrow it for the duration of one call. */
struct VoiceContext
{
    const KitParams& params;
    juce::Random& random; // the engine's only source of randomness
    double sampleRate;
    float sampleRateF;
    float livingAmount; // the hit's Living amount; 0 outside setup or with Living off
    float semitoneOffset; // the trigger's Keys offset; 0 outside setup

    /** A Living deviation spread evenly over +-livingAmount * scale. Draws a random number
        only when the target is on (even at a Living amount of 0), so the draw count depends
        only on the target switches. */
    float livingDeviation (bool targetOn, float scale) noexcept
    {
        if (! targetOn)
            return 0.0f;

        return (2.0f * random.nextFloat() - 1.0f) * livingAmount * scale;
    }
};

/** The scratch buffers a voice adds its chunk into: its sound's pair and the shared send pair. */
struct VoiceBuffers
{
    float* left;
    float* right;
    float* sendLeft;
    float* sendRight;
};

#pragma once

#include "engine/KitEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Renders one hit of one sound into a stereo buffer for the wave view, the WAV export and the
    drag-out: the hit without Living at full velocity, through the output level and soft clipper,
    trimmed to its last audible sample plus 10 ms and faded over its last 64 samples.

    Runs on the message thread with an engine of its own (never the live one); allocates the
    result. Returns an empty buffer for a sample rate or length that cannot be rendered.
*/
juce::AudioBuffer<float> renderHit (KitEngine& engine, int sound, double sampleRate, float outputDb, double maxSeconds);

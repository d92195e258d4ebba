#pragma once

#include "KitEngine.h"

/** Renders one hit of one sound offline into a trimmed stereo buffer. */
juce::AudioBuffer<float> renderHit (KitEngine& engine, int sound, double sampleRate, float outputDb, double maxSeconds);

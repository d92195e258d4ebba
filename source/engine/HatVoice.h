#pragma once

#include "VoiceContext.h"

struct Voice;

/** Per-hit state of the hat voice. */
struct HatState
{
};

/** Sets up a freshly allocated voice for a hat hit: draws its Living deviations and writes
    level, send and width. */
void setUpHat (Voice& voice, VoiceContext& context, bool openHat);

/** Adds up to numSamples samples of the voice into the buffers, stopping when the voice ends. */
void renderHat (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept;

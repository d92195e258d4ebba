#pragma once

#include "VoiceContext.h"

struct Voice;

/** Per-hit state of the kick voice. */
struct KickState
{
};

/** Sets up a freshly allocated voice for a kick hit: draws its Living deviations and writes
    level, send and width. */
void setUpKick (Voice& voice, VoiceContext& context);

/** Adds up to numSamples samples of the voice into the buffers, stopping when the voice ends. */
void renderKick (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept;

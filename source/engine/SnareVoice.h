#pragma once

#include "VoiceContext.h"

struct Voice;

/** Per-hit state of the snare voice. */
struct SnareState
{
};

/** Sets up a freshly allocated voice for a snare hit: draws its Living deviations and writes
    level, send and width. */
void setUpSnare (Voice& voice, VoiceContext& context);

/** Adds up to numSamples samples of the voice into the buffers, stopping when the voice ends. */
void renderSnare (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept;

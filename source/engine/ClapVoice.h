#pragma once

#include "VoiceContext.h"

struct Voice;

/** Per-hit state of the clap voice. */
struct ClapState
{
};

/** Sets up a freshly allocated voice for a clap hit: draws its Living deviations and writes
    level, send and width. */
void setUpClap (Voice& voice, VoiceContext& context);

/** Adds up to numSamples samples of the voice into the buffers, stopping when the voice ends. */
void renderClap (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept;

#pragma once

#include "engine/voices/Voice.h"

namespace hat_reference
{
    /** The hat routine written plainly, one sample at a time, straight from its formulas: the
        reference that the engine's block renderer must match bit for bit, draw for draw. It
        reads and writes the same voice fields as renderHat, so a voice set up by setUpHat can
        be rendered by either. Slow, and meant to be. */
    void renderHat (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept;

    /** One oscillator's square with its two step corrections, at a phase and an increment. */
    float bandLimitedSquare (double phase, float increment);
} // namespace hat_reference

#pragma once

#include "engine/voices/HatVoice.h"

/** The metal of the hat: its six band-limited squares summed at each sample of a block, bit for
    bit as a per-sample loop sums them (oscillator order, 0 first). Called on the audio thread by
    the hat's block renderer; never allocates. */
namespace hat_squares
{
    constexpr int numOscillators = HatState::numOscillators;
    constexpr int maxLength = 128;

    using PhaseRow = double[numOscillators];

    /** Writes sums[0 .. length - 1] from the six phases at each sample (phases[i][o]) and the
        six increments. length is at most maxLength. The rows must follow one another as
        dsp_rules::advancePhase steps a phase: the steps are found from the first row and
        the increments, and each square is formed in full only around them. */
    void sumSquares (const PhaseRow* phases, const float* increments, int length, float* sums) noexcept;
} // namespace hat_squares

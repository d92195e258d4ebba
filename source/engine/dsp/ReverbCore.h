#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Eight-wide comb steps where the processor has them (chosen at run time; same bits either way).
#if JUCE_USE_SSE_INTRINSICS && defined(__GNUC__) && defined(__x86_64__)
#define THRUMWELL_REVERB_WIDE_LANES 1
#else
#define THRUMWELL_REVERB_WIDE_LANES 0
#endif

/** The shared reverb's room: the same algorithm as juce::Reverb (eight parallel combs and four
    series all-passes per channel, 10 ms parameter smoothing) with the same arithmetic for every
    sample, so its output is bit for bit that of juce::Reverb.

    Only the order of work differs: it runs block by block, each stage over the whole block
    (the delay lines are longer than a block, so no sample needs one computed later), four combs
    at a time in vector registers (eight, and the all-passes eight samples at a time, on a
    processor with 256-bit registers: the same operations per lane, so the same bits), and its
    delay-line indices wrap by comparison instead of an integer division. The comb outputs are
    still summed one by one in the original order, as they are read, without a store of their own.
    The combs never wrap inside a block: a comb line that a block runs past the end of has its
    first slots copied behind its end before the block and back after it.

    setSampleRate allocates; everything else is allocation-free and safe on the audio thread.
*/
class ReverbCore
{
public:
    using Parameters = juce::Reverb::Parameters;

    ReverbCore();

    void setParameters (const Parameters& newParameters) noexcept;
    void setSampleRate (double sampleRate);
    void reset() noexcept;
    void processStereo (float* left, float* right, int numSamples) noexcept;

    /** What reset does, and every parameter ramp jumps to its target: the room as a reverb
        that had run on silence long enough would hold it, without its rounding residue. */
    void clear() noexcept;

    /** The largest magnitude held anywhere in the room: every delay line's samples and every
        comb's filter state. 0 exactly when the room is silent and stays silent without input. */
    float peakOfState() const noexcept;

    /** Whether the combs may run eight wide on a processor that can (the default). The samples
        are the same bits either way; turning it off is for comparing the two. */
    void setWideLanesAllowed (bool allowed) noexcept;

    /** Length in samples of the longest comb: a room that ran for less than that since it was
        cleared has not returned everything it was fed. */
    int longestCombLength() const noexcept;

private:
    static constexpr int blockSize = 256;
    static constexpr int numCombs = 16; // eight for the left channel, then eight for the right
    static constexpr int numAllPasses = 4; // per channel

    /** A delay line: one sample read and one written per step, at the same position. The
        buffer holds blockSize slots more than the line, for a block that runs past its end. */
    struct DelayLine
    {
        juce::HeapBlock<float> buffer;
        int size = 0, index = 0;

        void setSize (int newSize);
        void clear() noexcept { buffer.clear ((size_t) size); }

        /** How many steps can run before the index wraps. */
        int stepsBeforeWrap() const noexcept { return size - index; }

        void advance (int steps) noexcept
        {
            index += steps;
            if (index >= size)
                index -= size;
        }

        /** Before steps (at most size and blockSize) that run past the end: the slots they reach
            there are the first slots of the line, copied behind its end. */
        void mirrorIn (int steps) noexcept
        {
            if (const auto past = index + steps - size; past > 0)
                std::copy (buffer.get(), buffer + past, buffer + size);
        }

        /** After those steps: what they wrote behind the end goes back to the first slots. */
        void mirrorOut (int steps) noexcept
        {
            if (const auto past = index + steps - size; past > 0)
                std::copy (buffer + size, buffer + size + past, buffer.get());
        }
    };

    void processBlock (float* left, float* right, int numSamples) noexcept;
    void processCombs (int numSamples) noexcept;
    void processCombSteps (int start, int steps) noexcept;
    int processCombsWide (int start, int steps) noexcept;
#if THRUMWELL_REVERB_WIDE_LANES
    template <bool steady>
    __attribute__ ((target ("avx"))) int processCombTilesWide (int start, int tiles) noexcept;
#endif
    static void takeValues (juce::SmoothedValue<float>& smoother, float* values, int numSamples) noexcept;
    void processAllPass (DelayLine& line, float* samples, int numSamples) noexcept;
    void updateDamping() noexcept;

    Parameters parameters;
    float gain = 0.015f;

    bool wideLanes = false;
    DelayLine combs[numCombs];
    int shortestComb = 1;
    alignas (16) float combLast[numCombs] {};
    DelayLine allPasses[2][numAllPasses];

    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    // Per-block working buffers.
    bool constantRamps = false; // damping and feedback the same at every step of the block
    float steadyDamp = 0.0f, steadyKeep = 1.0f, steadyFeedback = 0.0f; // their values then
    alignas (16) float input[blockSize] {};
    alignas (16) float dampValues[blockSize] {};
    alignas (16) float keepValues[blockSize] {};
    alignas (16) float feedbackValues[blockSize] {};
    alignas (16) float sumLeft[blockSize] {};
    alignas (16) float sumRight[blockSize] {};

    JUCE_DECLARE_NON_COPYABLE (ReverbCore)
};

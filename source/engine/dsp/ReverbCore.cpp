#include "engine/dsp/ReverbCore.h"
#include "engine/dsp/SampleLanes.h"

#if JUCE_USE_SSE_INTRINSICS
#include <xmmintrin.h>
#endif

#if THRUMWELL_REVERB_WIDE_LANES
#include <immintrin.h>
#endif

#if JUCE_USE_SSE_INTRINSICS
namespace
{
    /** One step of a group of combs, a comb per lane, in any vector width: the sample read
        (output) goes through the comb's damping into its state and back with the feedback,
        each stage rid of tiny values as JUCE_UNDENORMALISE does (+0.1, then -0.1). Both widths
        do exactly the scalar loop's operations in its order; nothing is fused. Arguments by
        reference, so that a 256-bit vector never crosses a function boundary of code built
        for plain x86-64. */
    template <typename Vector>
    inline __attribute__ ((always_inline)) void stepCombLanes (Vector& output, Vector& state, const Vector& keep,
                                                               const Vector& damp, const Vector& in,
                                                               const Vector& feedback, const Vector& tenth) noexcept
    {
        state = output * keep + state * damp;
        state = (state + tenth) - tenth;
        const Vector temp = in + state * feedback;
        output = (temp + tenth) - tenth;
    }
} // namespace
#endif

ReverbCore::ReverbCore()
{
    setParameters (Parameters());
    setSampleRate (44100.0);
    setWideLanesAllowed (true);
}

void ReverbCore::setWideLanesAllowed (bool allowed) noexcept
{
#if THRUMWELL_REVERB_WIDE_LANES
    // Checks the operating system's support for the wide registers too. The check may run before
    // the runtime's own initialisation (a room made during static initialisation).
    __builtin_cpu_init();
    wideLanes = allowed && __builtin_cpu_supports ("avx");
#else
    juce::ignoreUnused (allowed);
#endif
}

void ReverbCore::setParameters (const Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    gain = newParameters.freezeMode >= 0.5f ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void ReverbCore::updateDamping() noexcept
{
    const float roomScaleFactor = 0.28f;
    const float roomOffset = 0.7f;
    const float dampScaleFactor = 0.4f;

    if (parameters.freezeMode >= 0.5f)
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * dampScaleFactor);
        feedback.setTargetValue (parameters.roomSize * roomScaleFactor + roomOffset);
    }
}

void ReverbCore::DelayLine::setSize (int newSize)
{
    newSize = std::max (1, newSize);

    if (newSize != size)
    {
        index = 0;
        buffer.malloc (newSize + blockSize);
        size = newSize;
    }

    clear();
}

void ReverbCore::setSampleRate (double sampleRate)
{
    static const short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44100 Hz
    static const short allPassTunings[] = { 556, 441, 341, 225 };
    const int stereoSpread = 23;
    const int intSampleRate = (int) sampleRate;

    for (int i = 0; i < 8; ++i)
    {
        combs[i].setSize ((intSampleRate * combTunings[i]) / 44100);
        combs[8 + i].setSize ((intSampleRate * (combTunings[i] + stereoSpread)) / 44100);
    }

    shortestComb = combs[0].size;

    for (const auto& line : combs)
        shortestComb = std::min (shortestComb, line.size);

    for (auto& last : combLast)
        last = 0.0f;

    for (int i = 0; i < numAllPasses; ++i)
    {
        allPasses[0][i].setSize ((intSampleRate * allPassTunings[i]) / 44100);
        allPasses[1][i].setSize ((intSampleRate * (allPassTunings[i] + stereoSpread)) / 44100);
    }

    const double smoothTime = 0.01;
    damping.reset (sampleRate, smoothTime);
    feedback.reset (sampleRate, smoothTime);
    dryGain.reset (sampleRate, smoothTime);
    wetGain1.reset (sampleRate, smoothTime);
    wetGain2.reset (sampleRate, smoothTime);
}

void ReverbCore::reset() noexcept
{
    for (int i = 0; i < numCombs; ++i)
    {
        combs[i].clear();
        combLast[i] = 0.0f;
    }

    for (auto& channel : allPasses)
        for (auto& line : channel)
            line.clear();
}

void ReverbCore::clear() noexcept
{
    reset();

    for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
}

float ReverbCore::peakOfState() const noexcept
{
    auto peak = sample_lanes::peakMagnitude (combLast, numCombs, 0.0f);

    for (const auto& line : combs)
        peak = sample_lanes::peakMagnitude (line.buffer, line.size, peak);

    for (const auto& channel : allPasses)
        for (const auto& line : channel)
            peak = sample_lanes::peakMagnitude (line.buffer, line.size, peak);

    return peak;
}

int ReverbCore::longestCombLength() const noexcept
{
    auto longest = 0;

    for (const auto& line : combs)
        longest = std::max (longest, line.size);

    return longest;
}

void ReverbCore::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int done = 0; done < numSamples; done += blockSize)
        processBlock (left + done, right + done, std::min (blockSize, numSamples - done));
}

void ReverbCore::processBlock (float* left, float* right, int n) noexcept
{
    // The smoothers are independent of each other, so each one's per-sample values can be taken
    // for the whole block at once.
    for (int i = 0; i < n; ++i)
        input[i] = (left[i] + right[i]) * gain;

    // At rest, damping and feedback are one value each for the whole block.
    constantRamps = ! (damping.isSmoothing() || feedback.isSmoothing());

    if (constantRamps)
    {
        steadyDamp = damping.getTargetValue();
        steadyFeedback = feedback.getTargetValue();
        steadyKeep = 1.0f - steadyDamp;
    }
    else
    {
        takeValues (damping, dampValues, n);
        takeValues (feedback, feedbackValues, n);

        for (int i = 0; i < n; ++i)
            keepValues[i] = 1.0f - dampValues[i];
    }

    processCombs (n);

    for (int j = 0; j < numAllPasses; ++j)
    {
        processAllPass (allPasses[0][j], sumLeft, n);
        processAllPass (allPasses[1][j], sumRight, n);
    }

    if (! (dryGain.isSmoothing() || wetGain1.isSmoothing() || wetGain2.isSmoothing()))
    {
        const float dry = dryGain.getTargetValue();
        const float wet1 = wetGain1.getTargetValue();
        const float wet2 = wetGain2.getTargetValue();

        for (int i = 0; i < n; ++i)
        {
            left[i] = sumLeft[i] * wet1 + sumRight[i] * wet2 + left[i] * dry;
            right[i] = sumRight[i] * wet1 + sumLeft[i] * wet2 + right[i] * dry;
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        left[i] = sumLeft[i] * wet1 + sumRight[i] * wet2 + left[i] * dry;
        right[i] = sumRight[i] * wet1 + sumLeft[i] * wet2 + right[i] * dry;
    }
}

void ReverbCore::takeValues (juce::SmoothedValue<float>& smoother, float* values, int n) noexcept
{
    // A smoother at rest returns its target on every call.
    if (! smoother.isSmoothing())
    {
        std::fill (values, values + n, smoother.getTargetValue());
        return;
    }

    for (int i = 0; i < n; ++i)
        values[i] = smoother.getNextValue();
}

namespace
{
    /** One all-pass over a stretch of samples that ends before its delay line wraps: no position
        repeats, so the samples are free of dependencies between them. */
    inline void allPassStretch (float* buffer, float* x, int steps) noexcept
    {
        for (int k = 0; k < steps; ++k)
        {
            const float bufferedValue = buffer[k];
            float temp = x[k] + (bufferedValue * 0.5f);
            JUCE_UNDENORMALISE (temp);
            buffer[k] = temp;
            x[k] = bufferedValue - x[k];
        }
    }

#if THRUMWELL_REVERB_WIDE_LANES
    /** The same loop compiled for eight-wide registers: the same operations on every sample. */
    __attribute__ ((target ("avx"))) void allPassStretchWide (float* buffer, float* x, int steps) noexcept
    {
        allPassStretch (buffer, x, steps);
    }
#endif
} // namespace

void ReverbCore::processAllPass (DelayLine& line, float* samples, int n) noexcept
{
    for (int i = 0; i < n;)
    {
        const auto steps = std::min (n - i, line.stepsBeforeWrap());
        float* const buffer = line.buffer + line.index;
        float* const x = samples + i;

#if THRUMWELL_REVERB_WIDE_LANES
        if (wideLanes)
            allPassStretchWide (buffer, x, steps);
        else
#endif
            allPassStretch (buffer, x, steps);

        line.advance (steps);
        i += steps;
    }
}

void ReverbCore::processCombs (int n) noexcept
{
    // Each comb line is read and written in one run over the block, past its end where the block
    // reaches that far (mirrorIn, mirrorOut); only a comb shorter than a block (at a low rate)
    // takes the block in parts, as a part may not touch one slot twice.
    for (int i = 0; i < n;)
    {
        const auto steps = std::min (n - i, shortestComb);

        for (auto& line : combs)
            line.mirrorIn (steps);

        processCombSteps (i, steps);

        for (auto& line : combs)
        {
            line.mirrorOut (steps);
            line.advance (steps);
        }

        i += steps;
    }
}

void ReverbCore::processCombSteps (int i, int steps) noexcept
{
    int k = 0;

#if THRUMWELL_REVERB_WIDE_LANES
    if (wideLanes)
        k = processCombsWide (i, steps);
#endif

#if JUCE_USE_SSE_INTRINSICS
    // Four steps of all sixteen combs at a time: read each comb's four samples, turn them into
    // four steps of four combs per group, run the four groups' recurrences side by side (they
    // are independent, so their latencies overlap), turn the results back and write them.
    // The delay-line positions are taken once per stretch, and with damping and feedback at
    // rest their broadcasts once per block: fewer instructions in a loop that is limited by
    // how many it issues.
    const auto tenth = _mm_set1_ps (0.1f);
    const auto steady = constantRamps;
    const auto keepAll = _mm_set1_ps (steadyKeep);
    const auto dampAll = _mm_set1_ps (steadyDamp);
    const auto feedbackAll = _mm_set1_ps (steadyFeedback);
    float* lines[numCombs];

    for (int c = 0; c < numCombs; ++c)
        lines[c] = combs[c].buffer + combs[c].index;

    __m128 last[4];
    for (int g = 0; g < 4; ++g)
        last[g] = _mm_load_ps (combLast + 4 * g);

    for (; k + 4 <= steps; k += 4)
    {
        __m128 values[4][4];

        // Each channel's comb outputs summed in comb order from zero, four samples at a time.
        auto sums = _mm_setzero_ps();

        for (int g = 0; g < 4; ++g)
        {
            if (g == 2)
            {
                _mm_storeu_ps (sumLeft + i + k, sums);
                sums = _mm_setzero_ps();
            }

            for (int c = 0; c < 4; ++c)
            {
                const auto comb = 4 * g + c;
                values[g][c] = _mm_loadu_ps (lines[comb] + k);
                sums = _mm_add_ps (sums, values[g][c]);
            }

            if (g == 3)
                _mm_storeu_ps (sumRight + i + k, sums);

            _MM_TRANSPOSE4_PS (values[g][0], values[g][1], values[g][2], values[g][3]);
        }

        for (int t = 0; t < 4; ++t)
        {
            const auto at = i + k + t;
            const auto keep = steady ? keepAll : _mm_set1_ps (keepValues[at]);
            const auto damp = steady ? dampAll : _mm_set1_ps (dampValues[at]);
            const auto in = _mm_set1_ps (input[at]);
            const auto fb = steady ? feedbackAll : _mm_set1_ps (feedbackValues[at]);

            for (int g = 0; g < 4; ++g)
                stepCombLanes (values[g][t], last[g], keep, damp, in, fb, tenth);
        }

        for (int g = 0; g < 4; ++g)
        {
            _MM_TRANSPOSE4_PS (values[g][0], values[g][1], values[g][2], values[g][3]);

            for (int c = 0; c < 4; ++c)
            {
                const auto comb = 4 * g + c;
                _mm_storeu_ps (lines[comb] + k, values[g][c]);
            }
        }
    }

    for (int g = 0; g < 4; ++g)
        _mm_store_ps (combLast + 4 * g, last[g]);
#endif

    for (; k < steps; ++k)
    {
        const auto at = i + k;
        const auto keep = constantRamps ? steadyKeep : keepValues[at];
        const auto damp = constantRamps ? steadyDamp : dampValues[at];
        const auto feedbackValue = constantRamps ? steadyFeedback : feedbackValues[at];
        auto left = 0.0f, right = 0.0f;

        for (int c = 0; c < numCombs; ++c)
        {
            float& stored = combs[c].buffer[combs[c].index + k];
            auto& state = combLast[c];

            const float output = stored;
            state = (output * keep) + (state * damp);
            JUCE_UNDENORMALISE (state);

            float temp = input[at] + (state * feedbackValue);
            JUCE_UNDENORMALISE (temp);
            stored = temp;
            (c < numCombs / 2 ? left : right) += output;
        }

        sumLeft[at] = left;
        sumRight[at] = right;
    }
}

#if THRUMWELL_REVERB_WIDE_LANES
namespace
{
    /** Rows become columns: eight vectors of eight floats, transposed in place. */
    __attribute__ ((target ("avx"))) inline void transpose8 (__m256 (&rows)[8]) noexcept
    {
        __m256 low[4], high[4];

        for (int r = 0; r < 4; ++r)
        {
            low[r] = _mm256_unpacklo_ps (rows[2 * r], rows[2 * r + 1]);
            high[r] = _mm256_unpackhi_ps (rows[2 * r], rows[2 * r + 1]);
        }

        __m256 quads[8];

        for (int r = 0; r < 2; ++r)
        {
            quads[4 * r + 0] = _mm256_shuffle_ps (low[2 * r], low[2 * r + 1], _MM_SHUFFLE (1, 0, 1, 0));
            quads[4 * r + 1] = _mm256_shuffle_ps (low[2 * r], low[2 * r + 1], _MM_SHUFFLE (3, 2, 3, 2));
            quads[4 * r + 2] = _mm256_shuffle_ps (high[2 * r], high[2 * r + 1], _MM_SHUFFLE (1, 0, 1, 0));
            quads[4 * r + 3] = _mm256_shuffle_ps (high[2 * r], high[2 * r + 1], _MM_SHUFFLE (3, 2, 3, 2));
        }

        for (int c = 0; c < 4; ++c)
        {
            rows[c] = _mm256_permute2f128_ps (quads[c], quads[c + 4], 0x20);
            rows[c + 4] = _mm256_permute2f128_ps (quads[c], quads[c + 4], 0x31);
        }
    }
} // namespace

namespace
{
    /** A tile: eight steps of one channel's eight combs, a vector of the eight combs per step. */
    using CombTile = float[8][8];

    /** Reads eight steps of a channel's eight comb lines into a tile, and their sum over the
        combs, in comb order from zero, into sums. */
    __attribute__ ((target ("avx"))) inline void readCombTile (float* const* lines, int k, float* sums,
                                                               CombTile& tile) noexcept
    {
        __m256 rows[8];
        auto sum = _mm256_setzero_ps();

        for (int c = 0; c < 8; ++c)
        {
            rows[c] = _mm256_loadu_ps (lines[c] + k);
            sum = _mm256_add_ps (sum, rows[c]);
        }

        _mm256_storeu_ps (sums, sum);
        transpose8 (rows);

        for (int t = 0; t < 8; ++t)
            _mm256_store_ps (tile[t], rows[t]);
    }

    /** Writes a tile back to the eight comb lines it was read from. */
    __attribute__ ((target ("avx"))) inline void writeCombTile (float* const* lines, int k,
                                                                const CombTile& tile) noexcept
    {
        __m256 rows[8];

        for (int t = 0; t < 8; ++t)
            rows[t] = _mm256_load_ps (tile[t]);

        transpose8 (rows);

        for (int c = 0; c < 8; ++c)
            _mm256_storeu_ps (lines[c] + k, rows[c]);
    }
} // namespace

__attribute__ ((target ("avx"))) int ReverbCore::processCombsWide (int i, int steps) noexcept
{
    return constantRamps ? processCombTilesWide<true> (i, steps / 8) : processCombTilesWide<false> (i, steps / 8);
}

template <bool steady>
__attribute__ ((target ("avx"))) int ReverbCore::processCombTilesWide (int i, int tiles) noexcept
{
    // The four-wide loop's work, eight wide: one channel's eight combs per vector, eight steps at
    // a time. Every lane does exactly that loop's operations in the same order (no fused
    // multiply-adds), so the samples are the same bits; there are only half as many
    // instructions to issue.
    //
    // The combs' recurrences are the only chain; the rest (reading a tile of eight steps and
    // turning it, turning one back and writing it) is independent of it. In a plain loop that
    // work queues behind the chain and the chain waits for it at every tile; here the next tile
    // is read and the last one written while the current tile's steps run, so the processor has
    // that work at hand while the chain waits for its own results.
    if (tiles == 0)
        return 0;

    float* lines[numCombs];

    for (int c = 0; c < numCombs; ++c)
        lines[c] = combs[c].buffer + combs[c].index;

    // Three tiles of both channels are in use at a time: the one running, the next (read ahead)
    // and the last (written back).
    alignas (32) CombTile tileMemory[3][2];

    const auto tenth = _mm256_set1_ps (0.1f);
    const auto keepAll = _mm256_set1_ps (steadyKeep);
    const auto dampAll = _mm256_set1_ps (steadyDamp);
    const auto feedbackAll = _mm256_set1_ps (steadyFeedback);
    __m256 last[2] = { _mm256_loadu_ps (combLast), _mm256_loadu_ps (combLast + 8) };

    readCombTile (lines, 0, sumLeft + i, tileMemory[0][0]);
    readCombTile (lines + 8, 0, sumRight + i, tileMemory[0][1]);

    for (int tile = 0; tile < tiles; ++tile)
    {
        auto& current = tileMemory[tile % 3];

        // Unrolled, so that the other tiles' reads and writes sit at fixed places among the
        // steps, with no branch between them.
#pragma GCC unroll 8
        for (int t = 0; t < 8; ++t)
        {
            const auto at = i + 8 * tile + t;
            const auto keep = steady ? keepAll : _mm256_set1_ps (keepValues[at]);
            const auto damp = steady ? dampAll : _mm256_set1_ps (dampValues[at]);
            const auto in = _mm256_set1_ps (input[at]);
            const auto fb = steady ? feedbackAll : _mm256_set1_ps (feedbackValues[at]);

            for (int g = 0; g < 2; ++g)
            {
                auto value = _mm256_load_ps (current[g][t]);
                stepCombLanes (value, last[g], keep, damp, in, fb, tenth);
                _mm256_store_ps (current[g][t], value);
            }

            // The next tile's slots and the last tile's are other slots of the lines than this
            // tile's, so their reads and writes may come in any order with its steps.
            if (t == 1 && tile + 1 < tiles)
            {
                const auto k = 8 * (tile + 1);
                auto& next = tileMemory[(tile + 1) % 3];
                readCombTile (lines, k, sumLeft + i + k, next[0]);
                readCombTile (lines + 8, k, sumRight + i + k, next[1]);
            }

            if (t == 4 && tile > 0)
            {
                const auto k = 8 * (tile - 1);
                const auto& previous = tileMemory[(tile + 2) % 3];
                writeCombTile (lines, k, previous[0]);
                writeCombTile (lines + 8, k, previous[1]);
            }
        }
    }

    const auto k = 8 * (tiles - 1);
    writeCombTile (lines, k, tileMemory[(tiles - 1) % 3][0]);
    writeCombTile (lines + 8, k, tileMemory[(tiles - 1) % 3][1]);

    _mm256_storeu_ps (combLast, last[0]);
    _mm256_storeu_ps (combLast + 8, last[1]);
    _mm256_zeroupper();
    return 8 * tiles;
}
#endif

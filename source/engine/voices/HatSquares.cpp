#include "engine/voices/HatSquares.h"

#include "engine/dsp/SampleLanes.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace
{
    using hat_squares::maxLength;
    using hat_squares::numOscillators;
    using hat_squares::PhaseRow;

    using Lanes = float __attribute__ ((vector_size (16))); // four samples of one oscillator
    using PhasePair = double __attribute__ ((vector_size (16)));
    using Bits = unsigned __attribute__ ((vector_size (16)));

    // Between these increments a square is written as plain +-1 and formed in full only around
    // its steps. Below, a step's neighbourhood spans a great many samples; above, the four
    // samples formed around a step may reach the neighbourhood of the next one, where the other
    // correction is not zero, and the steps come so often that forming every sample costs
    // little more.
    constexpr double minPlainIncrement = 1.0e-4, maxPlainIncrement = 1.0 / 16.0;

    // The steps of one oscillator that reach a block: at most 2 * (maxLength + 2) * increment + 1.
    constexpr int maxSteps = (int) (2.0 * (maxLength + 2) * maxPlainIncrement) + 2;

    // A step this much further behind the block's first phase than one increment is still
    // looked at: far above the error of the predicted phases, which is below 1e-13.
    constexpr double stepMargin = 1.0e-6;

    /** Two-sided polynomial band-limited step correction for a phase t with increment dt. */
    inline float polyBlep (float t, float dt) noexcept
    {
        if (t < dt)
        {
            const auto x = t / dt;
            return 2.0f * x - x * x - 1.0f;
        }

        if (t > 1.0f - dt)
        {
            const auto x = (t - 1.0f) / dt;
            return x * x + 2.0f * x + 1.0f;
        }

        return 0.0f;
    }

    inline float bandLimitedSquare (double phase, float increment) noexcept
    {
        auto halfWay = phase + 0.5;

        if (halfWay >= 1.0)
            halfWay -= 1.0;

        const auto square = phase < 0.5 ? 1.0f : -1.0f;
        return square + polyBlep ((float) phase, increment) - polyBlep ((float) halfWay, increment);
    }

    /** polyBlep in four lanes without a branch: both sides' operations are done and the one that
        applies is selected, the rising side first as polyBlep tests it first. */
    inline Lanes polyBleps (Lanes t, float dt) noexcept
    {
        const auto rising = t < dt;
        const auto falling = t > 1.0f - dt;
        const auto x = (rising ? t : t - 1.0f) / dt;
        const auto risingValue = 2.0f * x - x * x - 1.0f;
        const auto fallingValue = x * x + 2.0f * x + 1.0f;
        return rising ? risingValue : (falling ? fallingValue : Lanes {});
    }

    inline Lanes toSingle (PhasePair a, PhasePair b) noexcept
    {
        return (Lanes) _mm_movelh_ps (_mm_cvtpd_ps ((__m128d) a), _mm_cvtpd_ps ((__m128d) b));
    }

    /** One oscillator's phases at four consecutive samples from start, two to a vector. */
    struct FourPhases
    {
        PhasePair early, late;

        FourPhases (const PhaseRow* phases, int oscillator, int start) noexcept
        {
            const auto* first = &phases[start][oscillator];
            early = PhasePair { first[0], first[numOscillators] };
            late = PhasePair { first[2 * numOscillators], first[3 * numOscillators] };
        }

        /** The squares before their corrections: +1 below half a period. */
        Lanes squares() const noexcept
        {
            // The low halves of the two-lane masks are the four one-lane masks.
            const auto below =
                (Bits) _mm_shuffle_ps ((__m128) (early < 0.5), (__m128) (late < 0.5), _MM_SHUFFLE (2, 0, 2, 0));
            return below != 0u ? Lanes { 1.0f, 1.0f, 1.0f, 1.0f } : Lanes { -1.0f, -1.0f, -1.0f, -1.0f };
        }

        /** The phases moved on by offset and wrapped, then rounded to single precision. */
        Lanes movedOn (double offset) const noexcept
        {
            const auto wrapped = [offset] (PhasePair phase)
            {
                const auto sum = phase + offset;
                return sum >= 1.0 ? sum - 1.0 : sum;
            };

            return toSingle (wrapped (early), wrapped (late));
        }
    };

    /** bandLimitedSquare of one oscillator at four consecutive samples from start. */
    inline Lanes bandLimitedSquares (const PhaseRow* phases, int oscillator, int start, float increment) noexcept
    {
        const FourPhases four (phases, oscillator, start);
        return four.squares() + polyBleps (toSingle (four.early, four.late), increment)
               - polyBleps (four.movedOn (0.5), increment);
    }

    /** bandLimitedSquare at four consecutive samples from start near a step that only one of
        the two corrections sees: the one of the phase near its wrap (halfStep false), or the
        one of the phase half a period on near its half. The other is zero at these samples,
        and adding or taking away zero changes no bit, so one correction is formed and added
        with its sign. */
    inline Lanes squaresNearStep (const PhaseRow* phases, int oscillator, int start, float increment,
                                  bool halfStep) noexcept
    {
        const FourPhases four (phases, oscillator, start);
        // A phase below 1 moved on by 0 never wraps: the same bits as the phase itself.
        const auto correction = (Bits) polyBleps (four.movedOn (halfStep ? 0.5 : 0.0), increment);
        return four.squares() + (Lanes) (correction ^ (halfStep ? 0x80000000u : 0u));
    }

    inline void store (float* target, Lanes x) noexcept { std::memcpy (target, &x, sizeof (x)); }

    /** The oscillator's +-1 at every sample, rounded up to a multiple of four: -1 where the whole
        part of twice the unwrapped phase (startPhase + i * increment) is odd. Kept in fixed point
        with 25 bits below the point, the phase is off by less than 2e-6 over a block: far less
        than the distance to a step of any sample outside the four formed around it (more than
        one increment). The counter is kept shifted so that the bit of the half periods is the
        sign bit; the whole periods above it fall off. */
    void writePlainSquares (float* square, double startPhase, double increment, int length) noexcept
    {
        constexpr double scale = (double) (1 << 25);
        const auto first = (unsigned) (startPhase * scale + 0.5) << 7;
        const auto step = (unsigned) (increment * scale + 0.5) << 7;
        auto phase = Bits { first, first + step, first + 2 * step, first + 3 * step };

        for (int i = 0; i < length; i += 4)
        {
            const auto bits = (phase & 0x80000000u) | 0x3f800000u;
            std::memcpy (square + i, &bits, sizeof (bits));
            phase += 4 * step;
        }
    }

    void writeFullSquares (float* square, const PhaseRow* phases, int oscillator, float increment, int length) noexcept
    {
        for (int i = 0; i < length; i += 4)
        {
            const auto start = std::min (i, length - 4);
            store (square + start, bandLimitedSquares (phases, oscillator, start, increment));
        }
    }
} // namespace

void hat_squares::sumSquares (const PhaseRow* phases, const float* increments, int length, float* sums) noexcept
{
    int i = 0;

    if (length >= 4)
    {
        // Each square over the whole block first, a row to an oscillator: its +-1, then in full
        // at the four samples around each step. Every stage is four samples wide, and none
        // branches on a phase.
        alignas (16) float squares[numOscillators][maxLength];
        double samplesPerPhase[numOscillators];
        int firstStep[numOscillators], stepCount[numOscillators];
        int mostSteps = 0;

        for (int o = 0; o < numOscillators; ++o)
            samplesPerPhase[o] = 1.0 / (double) increments[o];

        for (int o = 0; o < numOscillators; ++o)
        {
            const auto increment = (double) increments[o];
            const auto startPhase = phases[0][o];
            firstStep[o] = 0;
            stepCount[o] = 0;

            if (increment >= minPlainIncrement && increment <= maxPlainIncrement && startPhase >= 0.0
                && startPhase < 1.0)
            {
                writePlainSquares (squares[o], startPhase, increment, length);

                // The steps lie at the multiples of one half of the unwrapped phase. The first
                // that matters is at most one increment (and a margin) behind the first phase,
                // floor (2 * (startPhase - increment - stepMargin)) + 1 with an argument above
                // -1; the last is at most length + 1 increments ahead.
                firstStep[o] = (int) (2.0 * (startPhase - increment - stepMargin) + 2.0) - 1;
                const auto lastStep = (int) (2.0 * (startPhase + (length + 1) * increment));
                stepCount[o] = std::min (lastStep - firstStep[o] + 1, maxSteps);
                mostSteps = std::max (mostSteps, stepCount[o]);
            }
            else
            {
                writeFullSquares (squares[o], phases, o, increments[o], length);

                // Its list entries are all overwritten or left unread, but they are still
                // computed: with no steps to place they must stay finite (an increment of 0, or
                // one far below the plain ones, would make them infinite or overflow an int).
                samplesPerPhase[o] = 0.0;
            }
        }

        // Where the four samples around each step start, all oscillators' steps in one list:
        // every oscillator writes as many entries as the one with the most steps, and the next
        // one's overwrite those past its own count, so that no loop here ends on a phase.
        int stepOscillator[numOscillators * maxSteps], stepIndex[numOscillators * maxSteps];
        int stepStart[numOscillators * maxSteps];
        int numSteps = 0;

        for (int o = 0; o < numOscillators; ++o)
        {
            const auto startPhase = phases[0][o];

            for (int n = 0; n < mostSteps; ++n)
            {
                // The first sample at or past the step: a ceiling of a value above -2. A step
                // met exactly by a sample comes out one later, which the four still cover.
                const auto k = firstStep[o] + n;
                const auto past = (int) ((0.5 * k - startPhase) * samplesPerPhase[o] + 4.0) - 3;
                stepOscillator[numSteps + n] = o;
                stepIndex[numSteps + n] = k;
                stepStart[numSteps + n] = std::clamp (past - 2, 0, length - 4);
            }

            numSteps += stepCount[o];
        }

        for (int s = 0; s < numSteps; ++s)
        {
            const auto o = stepOscillator[s], start = stepStart[s];
            store (squares[o] + start, squaresNearStep (phases, o, start, increments[o], (stepIndex[s] & 1) != 0));
        }

        for (; i + 4 <= length; i += 4)
        {
            auto sum = Lanes {};

            for (int o = 0; o < numOscillators; ++o)
                sum += sample_lanes::load<Lanes> (squares[o] + i);

            store (sums + i, sum);
        }

        for (; i < length; ++i)
        {
            auto sum = 0.0f;

            for (int o = 0; o < numOscillators; ++o)
                sum += squares[o][i];

            sums[i] = sum;
        }

        return;
    }

    for (; i < length; ++i)
    {
        auto sum = 0.0f;

        for (int o = 0; o < numOscillators; ++o)
            sum += bandLimitedSquare (phases[i][o], increments[o]);

        sums[i] = sum;
    }
}

// The hat's six squares summed a block at a time (hat_squares::sumSquares, which finds the steps
// from the block's first phases) against the reference's per-sample sum: the same bits at every
// sample, for phases that meet a step exactly or just miss it, increments at and around the ends
// of its plain path, zero and above one, and blocks of every length from 1 to 128.

#include "HatReference.h"

#include "engine/dsp/DspRules.h"
#include "engine/voices/HatSquares.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

namespace
{
    constexpr int numOscillators = hat_squares::numOscillators;

    struct SquaresCase
    {
        const char* label;
        double phases[numOscillators];
        float increments[numOscillators];
    };

    void PrintTo (const SquaresCase& c, std::ostream* os) { *os << c.label; }

    /** Renders numSamples samples of phases stepped as the draw loop steps them, in blocks whose
        lengths cycle through blockLengths, and describes the first sample whose bits differ from
        the per-sample sum (empty when none does). */
    std::string firstDifference (const double* startPhases, const float* increments, int numSamples,
                                 const std::vector<int>& blockLengths)
    {
        std::vector<hat_squares::PhaseRow> rows ((size_t) numSamples);
        double phases[numOscillators];
        std::copy (startPhases, startPhases + numOscillators, phases);

        for (auto& row : rows)
            for (int o = 0; o < numOscillators; ++o)
            {
                row[o] = phases[o];
                dsp_rules::advancePhase (phases[o], increments[o]);
            }

        float sums[hat_squares::maxLength];

        for (int start = 0, block = 0; start < numSamples; ++block)
        {
            const auto length = std::min (blockLengths[(size_t) block % blockLengths.size()], numSamples - start);
            hat_squares::sumSquares (rows.data() + start, increments, length, sums);

            for (int i = 0; i < length; ++i)
            {
                const auto& row = rows[(size_t) (start + i)];
                auto expected = 0.0f;

                for (int o = 0; o < numOscillators; ++o)
                    expected += hat_reference::bandLimitedSquare (row[o], increments[o]);

                if (std::memcmp (&expected, &sums[i], sizeof (float)) != 0)
                {
                    std::ostringstream text;
                    text.precision (17);
                    text << "sample " << start + i << " (block of " << length << " from " << start << "): " << sums[i]
                         << " instead of " << expected << "; phases";
                    for (int o = 0; o < numOscillators; ++o)
                        text << ' ' << row[o];
                    return text.str();
                }
            }

            start += length;
        }

        return {};
    }

    // Every length from 1 to 128 once, then whole blocks.
    std::vector<int> everyBlockLength()
    {
        std::vector<int> lengths;
        for (int length = 1; length <= hat_squares::maxLength; ++length)
            lengths.push_back (length);
        lengths.push_back (hat_squares::maxLength);
        return lengths;
    }

    const double justBelow = 0x1.0p-40;
    const float plainLimit = 1.0f / 16, plainFloor = 1.0e-4f;

    // clang-format off
    const SquaresCase cases[] = {
        { "DefaultPitchAt48k", { 0.0, 0.37, 0.74, 0.11, 0.48, 0.85 },
          { 205.3f / 48000.0f, 304.4f / 48000.0f, 369.6f / 48000.0f, 522.7f / 48000.0f, 540.0f / 48000.0f, 800.0f / 48000.0f } },
        { "StepsMetExactly", { 0.0, 0.5, 0.25, 0.5, 0.0, 0.75 },
          { 1.0f / 64, 1.0f / 32, 1.0f / 16, 1.0f / 128, 1.0f / 256, 1.0f / 8 } },
        { "StepsJustMissed", { 0.5 - justBelow, 1.0 - justBelow, 0.5 - 0x1.0p-54, 1.0 - 0x1.0p-53, 0.5 - 1.0e-9, 1.0e-300 },
          { 1.0f / 64, 1.0f / 32, 0.01f, 0.0123f, 1.0f / 1024, 0.02f } },
        { "StepsJustBehindTheStart", { 0.01, 0.01 + 1.0e-7, 0.51, 0.51 + 5.0e-7, 0.99, 0.49 },
          { 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f } },
        { "AroundTheLargestPlainIncrement", { 0.1, 0.2, 0.3, 0.4, 0.6, 0.9 },
          { plainLimit, std::nextafter (plainLimit, 0.0f), std::nextafter (plainLimit, 1.0f), 0.0624f, 0.0626f, 0.0833f } },
        { "AnEighthAndAround", { 0.1, 0.2, 0.3, 0.4, 0.6, 0.9 },
          { 0.125f, std::nextafter (0.125f, 0.0f), std::nextafter (0.125f, 1.0f), 0.1249f, 0.1251f, 0.124999f } },
        { "AroundTheSmallestPlainIncrement", { 0.5 - 0.01, 1.0 - 0.004, 0.5 - 1.0e-4, 0.999, 0.0, 0.5 },
          { plainFloor, std::nextafter (plainFloor, 0.0f), std::nextafter (plainFloor, 1.0f), 2.0e-4f, 1.0e-4f, 1.0e-4f } },
        { "ZeroAndTinyIncrements", { 0.0, 0.5, 0.5 - 1.0e-6, 1.0 - 1.0e-8, 0.3, 0.7 },
          { 0.0f, 0.0f, 1.0e-7f, 1.0e-6f, 0x1.0p-20f, 5.0e-5f } },
        { "ZeroAndTinyBesidePlainIncrements", { 0.0, 0.3, 0.25, 0.9, 0.5, 0.1 },
          { 0.0f, 0.01f, 0.0f, 0.02f, 1.0e-12f, 0.005f } },
        { "NearHalfAndAboveOne", { 0.0, 0.25, 0.5, 0.75, 0.9, 0.1 },
          { 0.2f, 0.49f, 0.5f, 0.75f, 1.0f, 1.7f } },
        { "FourOctavesDownAt96k", { 0.0, 0.37, 0.74, 0.11, 0.48, 0.85 },
          { 205.3f / 16 / 96000.0f, 304.4f / 16 / 96000.0f, 369.6f / 16 / 96000.0f, 522.7f / 16 / 96000.0f, 540.0f / 16 / 96000.0f, 800.0f / 16 / 96000.0f } },
        { "ThreeOctavesUpAt44k", { 0.0, 0.37, 0.74, 0.11, 0.48, 0.85 },
          { 205.3f * 8 / 44100.0f, 304.4f * 8 / 44100.0f, 369.6f * 8 / 44100.0f, 522.7f * 8 / 44100.0f, 540.0f * 8 / 44100.0f, 800.0f * 8 / 44100.0f } },
    };
    // clang-format on
} // namespace

class HatSquares : public testing::TestWithParam<SquaresCase>
{};

TEST_P (HatSquares, EqualThePerSampleSumBitForBitInBlocksOfEveryLength)
{
    const auto& c = GetParam();
    EXPECT_EQ (firstDifference (c.phases, c.increments, 20000, everyBlockLength()), "");
    EXPECT_EQ (firstDifference (c.phases, c.increments, 20000, { 64 }), "");
}

INSTANTIATE_TEST_SUITE_P (Hat, HatSquares, testing::ValuesIn (cases),
                          [] (const testing::TestParamInfo<SquaresCase>& tested)
                          { return std::string (tested.param.label); });

TEST (HatSquaresRandom, EqualThePerSampleSumBitForBitForRandomPhasesAndIncrements)
{
    constexpr unsigned seed = 20261230;
    SCOPED_TRACE (testing::Message() << "seed " << seed);
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> phase (0.0, 1.0), exponent (-6.0, 0.3);

    for (int trial = 0; trial < 2000; ++trial)
    {
        double phases[numOscillators];
        float increments[numOscillators];

        for (int o = 0; o < numOscillators; ++o)
        {
            phases[o] = phase (generator);
            increments[o] = (float) std::pow (10.0, exponent (generator));
        }

        const auto difference = firstDifference (phases, increments, 300, { 128, 37, 4, 128, 3 });
        ASSERT_EQ (difference, "") << "trial " << trial;
    }
}

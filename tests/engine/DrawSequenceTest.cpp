/*
 * Compares DrawSequence with juce::Random, which serves as the reference: jumping ahead must land
 * on the seed that stepping reaches, and converting that seed must give the number that was drawn.
 * Random seeds cover the general case, and seedBefore constructs the rare draws at the top of the
 * range.
 */
#include "engine/dsp/DrawSequence.h"

#include <gtest/gtest.h>

namespace
{
    /** The seed whose next draw leaves the generator at the given seed. */
    juce::uint64 seedBefore (juce::uint64 next)
    {
        // An odd number is its own inverse modulo 8, so the start has 3 correct bits. Each round
        // doubles them: 6, 12, 24, 48, then all 64.
        auto inverse = lcg::multiplier; // Newton's iteration for the inverse modulo 2^64

        for (int i = 0; i < 6; ++i)
            inverse *= 2 - lcg::multiplier * inverse;

        return ((next - lcg::addend) * inverse) & lcg::mask;
    }

    void expectSameDraws (juce::int64 seed)
    {
        juce::Random random (seed);
        const auto start = (juce::uint64) seed;

        for (int steps = 1; steps <= 4; ++steps)
        {
            // Draw first: getSeed then returns the state behind this value.
            const auto value = random.nextFloat();
            ASSERT_EQ (DrawSequence::ahead (start, steps), (juce::uint64) random.getSeed()) << seed << " " << steps;
            ASSERT_EQ (DrawSequence::toFloat ((juce::uint64) random.getSeed()), value) << seed << " " << steps;
            ASSERT_EQ (DrawSequence::toNoise ((juce::uint64) random.getSeed()), 2.0f * value - 1.0f) << seed;
        }
    }
} // namespace

TEST (DrawSequence, JumpsAheadToTheSeedsAndNumbersOfSuccessiveNextFloatCalls)
{
    juce::Random seeds (99);

    for (int i = 0; i < 10000; ++i)
        expectSameDraws (seeds.nextInt64() & (juce::int64) lcg::mask);

    expectSameDraws (0);
    expectSameDraws ((juce::int64) lcg::mask);
}

TEST (DrawSequence, KeepsNextFloatsClampBelowOne)
{
    // Draws whose 32 bits round up to 2^32 as a float, and the largest that do not.
    for (const auto top : { 0xffffffffull, 0xffffff80ull, 0xffffff7full, 0xfffffe00ull, 0xffffff00ull })
    {
        // nextFloat uses the 32 bits above the state's low 16. Floats just below 2^32 are 256
        // apart, so 0xffffff80 lies midway and ties up to 2^32, while 0xffffff7f rounds down to
        // 0xffffff00.
        const auto before = seedBefore (top << 16);
        juce::Random random ((juce::int64) before);
        const auto value = random.nextFloat();

        ASSERT_EQ (DrawSequence::ahead (before, 1), top << 16);
        EXPECT_EQ (DrawSequence::toFloat (top << 16), value);
        EXPECT_EQ (DrawSequence::toNoise (top << 16), 2.0f * value - 1.0f);
        EXPECT_LT (value, 1.0f);
    }
}

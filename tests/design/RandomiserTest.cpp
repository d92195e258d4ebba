#include "design/Randomiser.h"
#include "processor/KitProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr int seeds = 300;
    constexpr float amounts[] = { 0.1f, 0.25f, 0.5f, 1.0f };

    float normalised (size_t i, float value) { return parameterTable[i].normalisableRange().convertTo0to1 (value); }

    /** Upward zero crossings per second between two times of a buffer's left channel. */
    double crossingFrequency (const juce::AudioBuffer<float>& buffer, double rate, double from, double to)
    {
        const auto start = (int) (from * rate), end = juce::jmin (buffer.getNumSamples(), (int) (to * rate));
        int crossings = 0, first = -1, last = -1;

        for (int i = start + 1; i < end; ++i)
        {
            if (buffer.getSample (0, i - 1) < 0.0f && buffer.getSample (0, i) >= 0.0f)
            {
                ++crossings;
                first = first < 0 ? i : first;
                last = i;
            }
        }

        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }

    class RandomiserTest : public ::testing::Test
    {
    protected:
        ~RandomiserTest() override { thrumwell_test::clearTemporaryHome(); }
    };
} // namespace

TEST (DesignRanges, HaveOneRowPerKitParameterInsideItsRange)
{
    for (size_t i = 0; i < std::size (designRanges); ++i)
    {
        const auto& spec = parameterTable[i];
        const auto& rule = designRanges[i];
        SCOPED_TRACE (spec.id);

        EXPECT_STREQ (rule.id, spec.id);
        EXPECT_NE (rule.sounds, 0u);

        if (rule.move == DesignRange::Move::within)
        {
            EXPECT_LT (rule.low, rule.high);
            EXPECT_GE (rule.low, spec.range.minimum);
            EXPECT_LE (rule.high, spec.range.maximum);
        }

        EXPECT_EQ (rule.move == DesignRange::Move::choice, spec.recipe == ParameterRecipe::choice);
    }
}

TEST (Randomiser, IsTheSameForTheSameSeedAndOtherwiseNot)
{
    const auto kit = kit_values::defaults();
    EXPECT_TRUE (randomiser::randomise (kit, design_sounds::kit, 0.5f, 42)
                 == randomiser::randomise (kit, design_sounds::kit, 0.5f, 42));
    EXPECT_FALSE (randomiser::randomise (kit, design_sounds::kit, 0.5f, 42)
                  == randomiser::randomise (kit, design_sounds::kit, 0.5f, 43));
}

TEST (Randomiser, StaysInRangeAndSpreadsMoreWithMoreAmount)
{
    const auto start = kit_values::defaults();
    std::vector<std::array<double, (size_t) numParameters>> spread (std::size (amounts));

    for (size_t a = 0; a < std::size (amounts); ++a)
    {
        for (int seed = 0; seed < seeds; ++seed)
        {
            const auto result = randomiser::randomise (start, design_sounds::kit, amounts[a], seed);

            for (size_t i = 0; i < result.values.size(); ++i)
            {
                const auto& rule = designRanges[i];
                const auto value = result.values[i];
                SCOPED_TRACE (juce::String (rule.id) + " at " + juce::String (amounts[a]) + ", seed "
                              + juce::String (seed));

                if (rule.move == DesignRange::Move::never)
                {
                    ASSERT_EQ (value, start.values[i]);
                }
                else if (rule.move == DesignRange::Move::within)
                {
                    ASSERT_TRUE (value >= rule.low && value <= rule.high) << value;
                }
                else
                {
                    ASSERT_TRUE (value >= 0.0f && value < (float) parameterTable[i].numChoices
                                 && (amounts[a] >= 0.5f || value == start.values[i]))
                        << "a choice changes only at 50 % and above";
                }

                const auto d = normalised (i, value) - normalised (i, start.values[i]);
                spread[a][i] += d * d / seeds;
            }
        }
    }

    for (size_t i = 0; i < (size_t) numParameters; ++i)
    {
        if (designRanges[i].move != DesignRange::Move::within)
            continue;

        SCOPED_TRACE (designRanges[i].id);
        // Steps of a coarse parameter (the clap's bursts) may all round away at small amounts.
        for (size_t a = 1; a < std::size (amounts); ++a)
            EXPECT_GE (spread[a][i], spread[a - 1][i]) << "amount " << amounts[a];

        EXPECT_GT (spread.back()[i], 1.5 * spread.front()[i]);
    }
}

TEST (Randomiser, ASoundsDiceMovesOnlyThatSound)
{
    const auto start = kit_values::defaults();

    for (const auto& target : design_ranges::targets)
    {
        SCOPED_TRACE (target.id);
        const auto result = randomiser::randomise (start, target.sounds, 1.0f, 7);
        auto moved = 0;

        for (size_t i = 0; i < result.values.size(); ++i)
        {
            if ((designRanges[i].sounds & target.sounds) == 0)
            {
                EXPECT_EQ (result.values[i], start.values[i]) << designRanges[i].id;
            }
            moved += result.values[i] != start.values[i] ? 1 : 0;
        }

        EXPECT_GT (moved, 3);
    }
}

TEST_F (RandomiserTest, RandomisedKitsStaySaneAndAKickStaysAKick)
{
    KitProcessor processor;
    constexpr double rate = 44100.0;
    int kicksMeasured = 0;

    for (int seed = 0; seed < 24; ++seed)
    {
        processor.presetManager.loadInit();
        processor.randomise (design_sounds::kit, 1.0f, seed);

        for (int pad = 0; pad < 5; ++pad)
        {
            SCOPED_TRACE ("seed " + juce::String (seed) + ", pad " + juce::String (pad));
            const auto hit = processor.renderOffline (pad, true, rate, 3.0);
            ASSERT_GT (hit.getNumSamples(), 0);

            for (int c = 0; c < hit.getNumChannels(); ++c)
                for (int i = 0; i < hit.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (hit.getSample (c, i)));

            EXPECT_LE (hit.getMagnitude (0, hit.getNumSamples()), 1.0f);
            EXPECT_GT (hit.getMagnitude (0, hit.getNumSamples()), 0.01f) << "still makes a sound";

            const auto dry = pad == 0 ? processor.renderOffline (pad, false, rate, 3.0) : juce::AudioBuffer<float>();

            if (pad == 0 && dry.getNumSamples() > (int) (0.35 * rate))
            {
                // After the longest pitch sweep the kick sits at its tune.
                const auto frequency = crossingFrequency (dry, rate, 0.22, 0.42);
                const auto tune = processor.state.getRawParameterValue ("kickTune")->load();
                EXPECT_NEAR (frequency, tune, 0.1 * tune);
                EXPECT_GE (frequency, 34.0);
                EXPECT_LE (frequency, 82.0);
                ++kicksMeasured;
            }
        }
    }

    EXPECT_GE (kicksMeasured, 12);
}

TEST_F (RandomiserTest, IsOneUndoStepNamedWithItsSeed)
{
    KitProcessor processor;
    const auto before = kit_values::read (processor.state);
    processor.randomise (design_sounds::snare, 0.25f, 1234);

    EXPECT_TRUE (kit_values::read (processor.state)
                 == randomiser::randomise (before, design_sounds::snare, 0.25f, 1234));
    EXPECT_EQ (processor.editHistory().undoName(), "Randomise Snare 25 % (seed 1234)");

    processor.editHistory().undo();
    EXPECT_TRUE (kit_values::read (processor.state) == before);
}

/*
 * Pins down the numbers and text behind the waveform display: how much of a render is shown, its
 * reduction to minimum and maximum pairs, its peak in decibels, the caption and the grid spacing.
 * The WaveFigures functions are called directly on small hand-made buffers or plain numbers,
 * without an editor. Several checks sit exactly on a limit, so changing a comparison from
 * inclusive to exclusive breaks them.
 */
#include "editor/WaveFigures.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String dot (juce::CharPointer_UTF8 ("   \xc2\xb7   "));

    // The left list sets the buffer length, so right must have the same number of values: fewer
    // leave samples uninitialised, more write past the end.
    juce::AudioBuffer<float> stereo (std::initializer_list<float> left, std::initializer_list<float> right)
    {
        juce::AudioBuffer<float> buffer (2, (int) left.size());
        int i = 0;
        for (auto v : left)
            buffer.setSample (0, i++, v);
        i = 0;
        for (auto v : right)
            buffer.setSample (1, i++, v);
        return buffer;
    }
} // namespace

TEST (WaveSpan, ShowsTheDrySoundPlusFifteenPercentButNeverPastTheWetRender)
{
    // 15 percent over 10000 is 11500, and the span is one sample more; a shorter wet render caps
    // it, and it never drops below 1.
    EXPECT_EQ (WaveFigures::spanSamples (100000, 10000), 11501);
    EXPECT_EQ (WaveFigures::spanSamples (11000, 10000), 11000);
    EXPECT_EQ (WaveFigures::spanSamples (0, 10000), 1);
    EXPECT_EQ (WaveFigures::spanSamples (500, 0), 1);
}

TEST (WaveColumns, HoldTheMonoMixRangeAndAlwaysTheZeroLine)
{
    // Mono mix: 0.5, 0.25, -0.5, -0.75, 0.1, 0.3
    const auto wet = stereo ({ 1.0f, 0.5f, -1.0f, -1.0f, 0.2f, 0.2f }, { 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.4f });

    // Six samples in three columns make pairs: samples 2 and 3 mix to -0.5 and -0.75, so column 1
    // spans -0.75 to 0.
    const auto three = WaveFigures::columns (wet, 6, 3);
    ASSERT_EQ (three.size(), 3u);
    EXPECT_FLOAT_EQ (three[0].first, 0.0f); // both samples positive: the minimum stays at zero
    EXPECT_FLOAT_EQ (three[0].second, 0.5f);
    EXPECT_FLOAT_EQ (three[1].first, -0.75f);
    EXPECT_FLOAT_EQ (three[1].second, 0.0f);
    EXPECT_FLOAT_EQ (three[2].first, 0.0f);
    EXPECT_FLOAT_EQ (three[2].second, 0.3f);

    // More columns than samples: each still covers one sample and none reads past the span.
    const auto many = WaveFigures::columns (wet, 4, 10);
    ASSERT_EQ (many.size(), 10u);
    EXPECT_FLOAT_EQ (many[0].second, 0.5f);
    EXPECT_FLOAT_EQ (many[9].first, -0.75f);
    for (const auto& [low, high] : many)
        EXPECT_GE (low, -0.75f);

    // A span longer than the render stops at its end; no columns asked for still gives one.
    EXPECT_FLOAT_EQ (WaveFigures::columns (wet, 1000, 1)[0].first, -0.75f);
    EXPECT_EQ (WaveFigures::columns (wet, 6, 0).size(), 1u);
    EXPECT_EQ (WaveFigures::columns ({}, 6, 5), (std::vector<std::pair<float, float>> (5, { 0.0f, 0.0f })));
}

TEST (WavePeak, IsTheLargestSampleOfAnyChannelInDecibels)
{
    EXPECT_NEAR (WaveFigures::peakDb (stereo ({ 0.1f, -0.25f }, { 0.5f, -0.2f })), -6.0206f, 1e-3f);
    EXPECT_NEAR (WaveFigures::peakDb (stereo ({ 0.1f, -1.0f }, { 0.5f, -0.2f })), 0.0f, 1e-6f);
    EXPECT_EQ (WaveFigures::peakDb (stereo ({ 0.0f, 0.0f }, { 0.0f, 0.0f })), -100.0f);
    // 1e-9 would be -180 dB, so the result is the floor of -100.
    EXPECT_EQ (WaveFigures::peakDb (stereo ({ 1e-9f }, { 0.0f })), -100.0f);
    EXPECT_EQ (WaveFigures::peakDb ({}), -100.0f);

    // clear() also sets the buffer's internal cleared flag, which writing zeros with setSample
    // does not.
    juce::AudioBuffer<float> cleared (2, 64);
    cleared.clear();
    EXPECT_EQ (WaveFigures::peakDb (cleared), -100.0f);
}

namespace
{
    struct FiguresCase
    {
        // Becomes part of the test name, so it must be unique and hold only letters, digits or
        // underscores.
        const char* label;
        double dryMs, wetMs;
        float peakDb;
        juce::String expected;
        bool red;
    };

    class WaveFiguresText : public ::testing::TestWithParam<FiguresCase>
    {};
} // namespace

TEST_P (WaveFiguresText, ReadsAsWritten)
{
    const auto& c = GetParam();
    EXPECT_EQ (WaveFigures::figuresText (c.dryMs, c.wetMs, c.peakDb), c.expected);
    EXPECT_EQ (WaveFigures::isClipping (c.peakDb), c.red);
}

// The reverb part is absent at 1.25 and 1.4 times the dry length and present at about 4.7. The
// unit is chosen before rounding, so 1999.6 prints as 2000 ms. Clipping holds at -0.004 dB, which
// prints as 0.0, but not at -0.1.
INSTANTIATE_TEST_SUITE_P (
    Figures, WaveFiguresText,
    ::testing::Values (
        FiguresCase { "WithReverb", 412.3, 1930.2, -3.24f, "412 ms  (reverb to 1930 ms)" + dot + "peak -3.2 dB",
                      false },
        FiguresCase { "ShortTailShowsNoReverb", 400.0, 500.0, -6.0f, "400 ms" + dot + "peak -6.0 dB", false },
        FiguresCase { "TailJustAtTheThreshold", 100.0, 140.0, -6.0f, "100 ms" + dot + "peak -6.0 dB", false },
        FiguresCase { "RoundsBelowTwoSeconds", 1999.6, 1999.6, -12.0f, "2000 ms" + dot + "peak -12.0 dB", false },
        FiguresCase { "SecondsFromTwoSeconds", 2000.0, 5123.0, -1.0f,
                      "2.00 s  (reverb to 5.12 s)" + dot + "peak -1.0 dB", false },
        FiguresCase { "ClippingHint", 300.0, 300.0, 0.0f,
                      "300 ms" + dot + "peak 0.0 dB  (clipping: turn Level or Output down)", true },
        FiguresCase { "JustUnderFullScaleReadsZero", 300.0, 300.0, -0.004f,
                      "300 ms" + dot + "peak 0.0 dB  (clipping: turn Level or Output down)", true },
        FiguresCase { "JustBelowClippingStaysGrey", 300.0, 300.0, -0.1f, "300 ms" + dot + "peak -0.1 dB", false },
        FiguresCase { "Silence", 0.0, 0.0, -100.0f, "0 ms" + dot + "peak -100.0 dB", false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST (WaveGrid, StepsInSecondsTenthsOrHundredths)
{
    // The limits belong to the finer step: exactly 2.0 s still gives tenths and exactly 0.3 s
    // hundredths.
    EXPECT_EQ (WaveFigures::gridStep (2.5), 1.0);
    EXPECT_EQ (WaveFigures::gridStep (2.0), 0.1);
    EXPECT_EQ (WaveFigures::gridStep (0.31), 0.1);
    EXPECT_EQ (WaveFigures::gridStep (0.3), 0.01);
}

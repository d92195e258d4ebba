#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{
    /** A kick stripped to its body: no sweep, click, sub, punch or tone filter. */
    void makePlainKick (ParameterTree& tree)
    {
        tree.set ("kickPitch", 0.0f);
        tree.set ("kickClick", 0.0f);
        tree.set ("kickSub", 0.0f);
        tree.set ("kickPunch", 0.0f);
        tree.set ("kickDrive", 0.0f);
        tree.set ("kickAttack", 0.0f);
        tree.set ("kickHold", 0.0f);
        tree.set ("kickTone", 20000.0f);
    }

    std::vector<float> renderKick (ParameterTree& tree, int numSamples, float semitones = 0.0f)
    {
        DrumEngine engine (7);
        engine.setParameters (tree.snapshot());
        engine.trigger (0, 0, false, 1.0f, semitones);
        return render (engine, numSamples).left;
    }

    struct PitchCase
    {
        const char* label;
        float tune;
        float semitones;
        double expectedHz;
    };

    class KickPitch : public ::testing::TestWithParam<PitchCase>
    {};
} // namespace

TEST_P (KickPitch, WithoutSweepIsASineAtTheTunedNote)
{
    const auto& c = GetParam();
    ParameterTree tree;
    makePlainKick (tree);
    tree.set ("kickTune", c.tune);
    tree.set ("kickDecay", 2500.0f);

    const auto out = renderKick (tree, samplesFor (1.0), c.semitones);
    const auto measured = zeroCrossingFrequency (out, samplesFor (0.05), samplesFor (0.95));

    EXPECT_NEAR (measured, c.expectedHz, c.expectedHz * 0.002) << c.label;
}

INSTANTIATE_TEST_SUITE_P (
    Kick, KickPitch,
    ::testing::Values (PitchCase { "Low30Hz", 30.0f, 0.0f, 30.0 }, PitchCase { "Default50Hz", 50.0f, 0.0f, 50.0 },
                       PitchCase { "Top120Hz", 120.0f, 0.0f, 120.0 }, PitchCase { "KeysOctaveUp", 50.0f, 12.0f, 100.0 },
                       PitchCase { "KeysFifthDown", 60.0f, -7.0f, 60.0 * std::pow (2.0, -7.0 / 12.0) }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST (KickSweep, StartsHighAndLandsOnTheTunedNote)
{
    ParameterTree tree;
    makePlainKick (tree);
    tree.set ("kickPitch", 24.0f);
    tree.set ("kickPitchTime", 100.0f);
    tree.set ("kickDecay", 2500.0f);

    const auto out = renderKick (tree, samplesFor (0.6));
    const auto early = zeroCrossingFrequency (out, 0, samplesFor (0.02));
    const auto settled = zeroCrossingFrequency (out, samplesFor (0.15), samplesFor (0.55));

    EXPECT_GT (early, 100.0);
    EXPECT_NEAR (settled, 50.0, 0.2);
}

namespace
{
    class KickDecay : public ::testing::TestWithParam<float>
    {};
} // namespace

TEST_P (KickDecay, ReachesMinus60DecibelsAtTheDecayTime)
{
    const auto decayMs = GetParam();
    ParameterTree tree;
    makePlainKick (tree);
    tree.set ("kickTune", 100.0f);
    tree.set ("kickDecay", decayMs);

    const auto out = renderKick (tree, samplesFor (decayMs * 0.001 + 0.05));
    const auto period = samplesFor (0.01); // one period of the 100 Hz sine
    const auto at = samplesFor (decayMs * 0.001);
    const auto start = rms (out, 0, period);
    const auto end = rms (out, at, at + period);

    EXPECT_NEAR (decibels (end / start), -60.0, 1.5);
}

INSTANTIATE_TEST_SUITE_P (Kick, KickDecay, ::testing::Values (100.0f, 380.0f, 2000.0f),
                          [] (const auto& testInfo) { return std::to_string ((int) testInfo.param) + "ms"; });

TEST (KickEnvelope, ZeroAttackAndHoldStartAtFullLevelAndTheVoiceEnds)
{
    ParameterTree tree;
    makePlainKick (tree);
    tree.set ("kickTune", 100.0f);
    tree.set ("kickDecay", 100.0f);

    DrumEngine engine (7);
    engine.setParameters (tree.snapshot());
    engine.trigger (0, 0, false, 1.0f, 0.0f);
    const auto out = render (engine, samplesFor (0.2)).left;

    // Full level within the first quarter period of the sine.
    EXPECT_GT (peak (out, 0, samplesFor (0.0025)), 0.3f);
    EXPECT_FALSE (engine.isSounding());
}

TEST (KickEnvelope, AttackFadesInLinearly)
{
    ParameterTree tree;
    makePlainKick (tree);
    tree.set ("kickAttack", 30.0f);
    tree.set ("kickHold", 100.0f);
    tree.set ("kickTune", 100.0f);

    const auto out = renderKick (tree, samplesFor (0.1));
    const auto period = samplesFor (0.01);
    const auto atTen = peak (out, samplesFor (0.01), samplesFor (0.01) + period);
    const auto full = peak (out, samplesFor (0.05), samplesFor (0.05) + period);

    EXPECT_LT (peak (out, 0, samplesFor (0.002)), 0.1f * full);
    EXPECT_NEAR (atTen / full, 0.5, 0.2);
}

TEST (KickSub, WithoutSubTheVoiceEndsWithTheBodyWhateverTheSubLength)
{
    ParameterTree tree;
    makePlainKick (tree);
    tree.set ("kickDecay", 50.0f);
    tree.set ("kickSubLength", 3000.0f);

    DrumEngine engine (7);
    engine.setParameters (tree.snapshot());
    engine.trigger (0, 0, false, 1.0f, 0.0f);
    render (engine, samplesFor (0.1));
    EXPECT_FALSE (engine.isSounding());
}

TEST (KickTone, AtAndAbove19500HzTheLowPassIsOff)
{
    const auto renderWithTone = [] (float tone)
    {
        ParameterTree tree;
        tree.set ("kickClickType", 1.0f); // Tick: no random draws
        tree.set ("kickTone", tone);
        return renderKick (tree, samplesFor (0.1));
    };

    const auto open = renderWithTone (20000.0f);
    EXPECT_EQ (renderWithTone (19500.0f), open);
    EXPECT_NE (renderWithTone (19000.0f), open);
    EXPECT_LT (rms (renderWithTone (200.0f), 0, samplesFor (0.1)), rms (open, 0, samplesFor (0.1)));
}

namespace
{
    class KickClickType : public ::testing::TestWithParam<int>
    {};
} // namespace

TEST_P (KickClickType, EveryClickAddsAShortAttackThatDiesAway)
{
    const auto renderClick = [] (float clickAmount)
    {
        ParameterTree tree;
        makePlainKick (tree);
        tree.set ("kickClickType", (float) GetParam());
        tree.set ("kickClick", clickAmount);
        tree.set ("kickClickLength", 5.0f);
        return renderKick (tree, samplesFor (0.1));
    };

    const auto with = renderClick (100.0f);
    const auto without = renderClick (0.0f);

    std::vector<float> click (with.size());
    for (size_t i = 0; i < with.size(); ++i)
        click[i] = with[i] - without[i];

    EXPECT_GT (peak (click, 0, samplesFor (0.005)), 0.01f);
    EXPECT_LT (peak (click, samplesFor (0.02), samplesFor (0.1)), 1.0e-4f);
}

namespace
{
    std::string clickTypeName (const ::testing::TestParamInfo<int>& testInfo)
    {
        const char* names[] = { "Noise", "Tick", "Pulse" };
        return names[testInfo.param];
    }
} // namespace

INSTANTIATE_TEST_SUITE_P (Kick, KickClickType, ::testing::Values (0, 1, 2), clickTypeName);

TEST (KickClick, TheTickKeepsItsAngleHoweverFarItsPhaseHasRun)
{
    // The tick's phase counts whole cycles (640 of them in 40 ms at 16 kHz); its angle must
    // come from the fraction alone, not from the phase rounded to single precision.
    for (const auto cycles : { 0.0, 1.0, 640.0, 5000.0 })
        for (const auto fraction : { 0.0, 0.1, 0.25, 0.4, 0.75, 0.9 })
            EXPECT_NEAR (dsp_rules::sineOfUnwrappedPhase (cycles + fraction),
                         std::sin (juce::MathConstants<double>::twoPi * fraction), 1.0e-6)
                << cycles << " cycles + " << fraction;
}

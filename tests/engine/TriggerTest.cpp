/*
 * Checks what a trigger or stop does to the engine's pool of voices: which slot a hit takes, which
 * ringing voices it cuts and how fast, and how velocity and living variation shape it. Most tests
 * share a fixture with long snare tails, so a voice ends early only when something ends it. They
 * advance time by rendering and then read voice fields such as age, fadeGain and active. Where a
 * side effect would not show in those fields, a second engine with the same seed and history
 * serves as the reference for the samples.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{
    // The bare numbers used further down are 2 for the clap, 3 for the closed hat and 4 for the
    // open hat.
    constexpr int kick = 0, snare = 1;

    class TriggerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Long tails keep snares active for a whole test, even with 32 of them started one
            // after another.
            tree.set ("snareDecay", 1500.0f);
            tree.set ("snareBody", 800.0f);
            tree.set ("kickClickType", 1.0f); // Tick: the kick then draws no random numbers
            apply();
        }

        // Changes to the tree reach the engine only through this call, so a test that sets more
        // parameters must call it again before triggering.
        void apply() { engine.setParameters (tree.snapshot()); }

        // A voice that is fading out still counts until its fade has ended.
        int activeVoices() const
        {
            int count = 0;
            for (int i = 0; i < DrumEngine::numVoices; ++i)
                count += engine.getVoice (i).active ? 1 : 0;
            return count;
        }

        ParameterTree tree;
        DrumEngine engine { 99 };
    };
} // namespace

TEST_F (TriggerTest, InvalidSoundsChangeNothingNotEvenTheRandomState)
{
    DrumEngine reference (99);
    reference.setParameters (tree.snapshot());

    // 5 comes directly after the open hat, the highest sound used in these tests.
    for (auto sound : { 5, -1, 16, 1000 })
        engine.trigger (sound, 0, true, 1.0f, 0.0f);

    EXPECT_EQ (activeVoices(), 0);
    EXPECT_FALSE (engine.isSounding());

    // A snare is made of random noise, so a single extra draw by the rejected triggers would shift
    // its whole output away from the reference.
    engine.trigger (snare, 0, true, 1.0f, 0.0f);
    reference.trigger (snare, 0, true, 1.0f, 0.0f);

    const auto a = render (engine, samplesFor (0.2));
    const auto b = render (reference, samplesFor (0.2));
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.reverbLeft, b.reverbLeft);
}

TEST_F (TriggerTest, The33rdOverlappingHitStealsTheOldestVoice)
{
    for (int i = 0; i < DrumEngine::numVoices; ++i)
    {
        engine.trigger (snare, 0, true, 1.0f, 0.0f);
        // Ten samples between hits give every voice its own age: after the loop voice i is 320 -
        // 10 * i samples old.
        render (engine, 10);
    }

    ASSERT_EQ (activeVoices(), DrumEngine::numVoices);
    EXPECT_EQ (engine.getVoice (0).age, 320);

    engine.trigger (kick, 0, true, 1.0f, 0.0f);
    EXPECT_EQ (engine.getVoice (0).sound, kick);
    EXPECT_EQ (engine.getVoice (0).age, 0);
    EXPECT_EQ (engine.getVoice (1).sound, snare);

    // Voice 0 has just restarted at age 0, which leaves voice 1 as the oldest at 310. After it is
    // stolen, voice 2 still has its 320 - 20 = 300 samples.
    engine.trigger (snare, 0, true, 1.0f, 0.0f);
    EXPECT_EQ (engine.getVoice (1).age, 0);
    EXPECT_EQ (engine.getVoice (2).age, 300);
    EXPECT_EQ (activeVoices(), DrumEngine::numVoices);
}

TEST_F (TriggerTest, OnEqualAgesTheLowestIndexIsStolen)
{
    // Nothing is rendered between the hits, so all the voices have the same age and only the index
    // can decide.
    for (int i = 0; i < DrumEngine::numVoices; ++i)
        engine.trigger (snare, 0, true, 1.0f, 0.0f);

    render (engine, 100);
    engine.trigger (kick, 0, true, 1.0f, 0.0f);
    EXPECT_EQ (engine.getVoice (0).sound, kick);

    // The first kick made voice 0 the youngest, so the lowest index among the remaining equals is
    // now 1.
    engine.trigger (kick, 0, true, 1.0f, 0.0f);
    EXPECT_EQ (engine.getVoice (1).sound, kick);
    EXPECT_EQ (engine.getVoice (2).sound, snare);
}

TEST_F (TriggerTest, AFreeVoiceIsTakenBeforeAnyIsStolen)
{
    engine.trigger (snare, 0, true, 1.0f, 0.0f);
    engine.trigger (snare, 0, true, 1.0f, 0.0f);
    engine.stopSound (snare);
    // Far longer than the stop fade, so both slots are free again and the kick must take the first
    // of them.
    render (engine, samplesFor (0.05));
    EXPECT_EQ (activeVoices(), 0);

    engine.trigger (kick, 0, true, 1.0f, 0.0f);
    EXPECT_EQ (engine.getVoice (0).sound, kick);
    EXPECT_EQ (activeVoices(), 1);
}

TEST_F (TriggerTest, ASecondKickCutsTheFirstWithinAbout4Ms)
{
    // Engines with the same history: both kicks, the second alone and the first alone. What
    // remains of the first kick is both minus the second; its gain is that over the first alone.
    DrumEngine secondOnly (99), firstOnly (99);
    secondOnly.setParameters (tree.snapshot());
    firstOnly.setParameters (tree.snapshot());

    engine.trigger (kick, 0, true, 1.0f, 0.0f);
    firstOnly.trigger (kick, 0, true, 1.0f, 0.0f);
    render (engine, samplesFor (0.1));
    // Renders silence on purpose, so that this engine has run for as long as the others when its
    // kick starts.
    render (secondOnly, samplesFor (0.1));
    render (firstOnly, samplesFor (0.1));

    engine.trigger (kick, 0, true, 1.0f, 0.0f);
    secondOnly.trigger (kick, 0, true, 1.0f, 0.0f);
    const auto both = render (engine, samplesFor (0.02)).left;
    const auto second = render (secondOnly, samplesFor (0.02)).left;
    const auto first = render (firstOnly, samplesFor (0.02)).left;

    const auto remainingDb = [&] (double seconds)
    {
        // A window of 0.1 ms to each side keeps the fade nearly constant within it, while summing
        // several samples avoids dividing by a single one near a zero crossing.
        const auto from = samplesFor (seconds - 0.0001), to = samplesFor (seconds + 0.0001);
        double remaining = 0.0, original = 0.0;
        for (int i = from; i < to; ++i)
        {
            // The subtraction leaves the first kick only if the second is the same in both
            // engines. A noise click would break that, since the first kick would already have
            // advanced one of the generators.
            const auto r = (double) both[(size_t) i] - second[(size_t) i];
            remaining += r * r;
            original += (double) first[(size_t) i] * first[(size_t) i];
        }
        // These are sums of squares, so the factor is 10 and not 20.
        return 10.0 * std::log10 (remaining / original);
    };

    // An exponential fade is a straight line in decibels: 60 dB in 4 ms is 30 dB in 2 ms. It
    // passes -80 dB after about 5.3 ms, so only the second kick is left after the 20 ms rendered.
    EXPECT_NEAR (remainingDb (0.002), -30.0, 3.0);
    EXPECT_NEAR (remainingDb (0.004), -60.0, 3.0);
    EXPECT_EQ (activeVoices(), 1);
}

TEST_F (TriggerTest, SnaresRingOnOverEachOther)
{
    engine.trigger (snare, 0, true, 1.0f, 0.0f);
    render (engine, samplesFor (0.05));
    engine.trigger (snare, 0, true, 1.0f, 0.0f);
    render (engine, samplesFor (0.2));

    ASSERT_EQ (activeVoices(), 2);
    // Exact equality holds because an uncut voice multiplies its fade by a step of exactly 1.
    EXPECT_EQ (engine.getVoice (0).fadeGain, 1.0f);
    EXPECT_EQ (engine.getVoice (1).fadeGain, 1.0f);
}

TEST_F (TriggerTest, StopSoundFadesThatSoundOutWithin10Ms)
{
    engine.trigger (snare, 0, true, 1.0f, 0.0f);
    engine.trigger (kick, 0, true, 1.0f, 0.0f);
    render (engine, samplesFor (0.02));

    engine.stopSound (snare);
    render (engine, samplesFor (0.01));
    EXPECT_TRUE (engine.getVoice (0).active); // -60 dB after 10 ms, ends at -80 dB
    // At 60 dB per 10 ms the fade reaches -80 dB after about 13.3 ms, between the checks at 10 and
    // 15 ms.
    render (engine, samplesFor (0.005));
    EXPECT_FALSE (engine.getVoice (0).active);
    EXPECT_TRUE (engine.getVoice (1).active);
}

TEST_F (TriggerTest, StopSoundWithoutActiveVoicesOrOutOfRangeHasNoEffect)
{
    DrumEngine reference (99);
    reference.setParameters (tree.snapshot());

    engine.trigger (kick, 0, true, 1.0f, 0.0f);
    reference.trigger (kick, 0, true, 1.0f, 0.0f);
    // None of these three calls may touch the ringing kick: the first names a sound with no voice,
    // the others are no sounds at all.
    engine.stopSound (snare);
    engine.stopSound (-1);
    engine.stopSound (7);

    EXPECT_EQ (render (engine, samplesFor (0.1)).left, render (reference, samplesFor (0.1)).left);
}

TEST_F (TriggerTest, VelocityZeroAtFullVelocityDepthIsSilentButStillArmsTheGate)
{
    tree.set ("velocity", 100.0f);
    tree.set ("snareSpace", 50.0f);
    tree.set ("reverbGate", 200.0f);
    apply();

    engine.trigger (snare, 0, true, 0.0f, 0.0f);
    EXPECT_EQ (activeVoices(), 1);
    EXPECT_EQ (engine.getReverbGate().getHoldSamples(), samplesFor (0.2));

    const auto out = render (engine, samplesFor (0.1));
    // The level is a factor of every sample, so the output is exactly zero. The voice ends by its
    // envelopes and not by its loudness, which is why it stays active.
    EXPECT_EQ (peak (out.left), 0.0f);
    EXPECT_EQ (peak (out.reverbLeft), 0.0f);
    EXPECT_TRUE (engine.getVoice (0).active);
}

namespace
{
    // The expected gain is (1 - d) + d * v^1.5, with d the depth from 0 to 1 and v the velocity
    // limited to 0..1. Depth 50 and velocity 0.25 give 0.5 + 0.5 * 0.125 = 0.5625, about -5 dB;
    // depth 50 and velocity -1 give 0.5, about -6 dB.
    struct VelocityCase
    {
        const char* label;
        float depth; // the Velocity parameter in %
        float velocity;
        double expectedDb; // relative to a full-velocity hit
    };

    class VelocityRule : public ::testing::TestWithParam<VelocityCase>
    {};
} // namespace

TEST_P (VelocityRule, ScalesTheHitLevel)
{
    const auto& c = GetParam();

    const auto hitPeak = [&c] (float velocity)
    {
        ParameterTree tree;
        tree.set ("velocity", c.depth);
        tree.set ("kickClickType", 1.0f);
        // Both hits use a new engine and no living variation, so their peaks differ by the
        // velocity gain alone.
        DrumEngine engine (5);
        engine.setParameters (tree.snapshot());
        engine.trigger (kick, 0, false, velocity, 0.0f);
        return peak (render (engine, samplesFor (0.1)).left);
    };

    EXPECT_NEAR (decibels (hitPeak (c.velocity) / hitPeak (1.0f)), c.expectedDb, 0.01) << c.label;
}

INSTANTIATE_TEST_SUITE_P (
    Trigger, VelocityRule,
    ::testing::Values (VelocityCase { "DepthZeroIgnoresVelocity", 0.0f, 0.25f, 0.0 },
                       VelocityCase { "FullDepthHalfVelocity", 100.0f, 0.5f, 20.0 * std::log10 (std::pow (0.5, 1.5)) },
                       VelocityCase { "HalfDepthQuarterVelocity", 50.0f, 0.25f, 20.0 * std::log10 (0.5 + 0.5 * 0.125) },
                       VelocityCase { "AboveOneCountsAsOne", 100.0f, 1.5f, 0.0 },
                       VelocityCase { "NegativeCountsAsZero", 50.0f, -1.0f, 20.0 * std::log10 (0.5) }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST_F (TriggerTest, LivingVariesRepeatedHitsOnlyWhenAsked)
{
    tree.set ("kickLiving", 100.0f);
    apply();

    const auto hit = [this] (bool living)
    {
        // Ends the previous hit so that it cannot ring into this one. The random state has to run
        // on through the reset, or the two living hits would come out the same.
        engine.reset();
        engine.trigger (kick, 0, living, 1.0f, 0.0f);
        return render (engine, samplesFor (0.05)).left;
    };

    EXPECT_NE (hit (true), hit (true));
    EXPECT_EQ (hit (false), hit (false));
}

namespace
{
    // The first sound is left ringing for 50 ms before the second is triggered.
    struct ChokeCase
    {
        const char* label;
        bool choke;
        int first, second;
    };

    class HatChoke : public ::testing::TestWithParam<ChokeCase>
    {};
} // namespace

TEST_P (HatChoke, AnyHatCutsEveryRingingHatOnlyWithChokeOn)
{
    const auto& c = GetParam();
    ParameterTree tree;
    tree.set ("hatChoke", c.choke ? 1.0f : 0.0f);
    tree.set ("hatOpenDecay", 2000.0f);
    tree.set ("hatClosedDecay", 400.0f);
    DrumEngine engine (8);
    engine.setParameters (tree.snapshot());

    engine.trigger (c.first, 0, true, 1.0f, 0.0f);
    render (engine, samplesFor (0.05));
    engine.trigger (c.second, 0, true, 1.0f, 0.0f);

    render (engine, samplesFor (0.006));
    EXPECT_TRUE (engine.getVoice (0).active); // still fading after 6 ms
    render (engine, samplesFor (0.01));
    // Both decays are long enough to outlast the 66 ms rendered, so without choke the first hat is
    // still active here.
    EXPECT_EQ (engine.getVoice (0).active, ! c.choke) << c.label;
    // The new hat must not be cut by the choke it sets off itself, even when both hits are the
    // same sound.
    EXPECT_TRUE (engine.getVoice (1).active);
}

INSTANTIATE_TEST_SUITE_P (Trigger, HatChoke,
                          ::testing::Values (ChokeCase { "OpenCutByClosed", true, 4, 3 },
                                             ChokeCase { "ClosedCutByOpen", true, 3, 4 },
                                             ChokeCase { "OpenCutByOpen", true, 4, 4 },
                                             ChokeCase { "ChokeOffBothRing", false, 4, 3 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST_F (TriggerTest, OtherSoundsDoNotChokeHats)
{
    tree.set ("hatOpenDecay", 2000.0f);
    apply();

    engine.trigger (4, 0, true, 1.0f, 0.0f);
    for (int sound : { 0, 1, 2 })
        engine.trigger (sound, 0, true, 1.0f, 0.0f);
    render (engine, samplesFor (0.05));

    EXPECT_TRUE (engine.getVoice (0).active);
    // Checked besides the active flag, because a slow fade could have begun without having ended
    // the voice yet.
    EXPECT_EQ (engine.getVoice (0).fadeGain, 1.0f);
}

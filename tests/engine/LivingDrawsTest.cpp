/*
 * Checks which settings of a Living hit use up random numbers. Each run plays one Living hit on a
 * freshly seeded engine, lets it die, then records a plain snare whose noise depends on how many
 * draws came before it. Comparing those snare recordings shows whether two settings drew the same
 * amount, without reading the generator itself.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{
    /** Plays one Living hit of a sound until it has died, then a plain snare. The snare's noise
        shows where the random sequence stood after the first hit. */
    std::vector<float> snareAfter (int sound, const std::vector<std::pair<const char*, float>>& settings)
    {
        ParameterTree tree;
        tree.set ("kickClickType", 1.0f); // Tick: the kick draws only its Living deviations
        tree.set ("snareSpace", 0.0f);
        tree.set ("hatSpace", 0.0f);
        tree.set ("clapSpace", 0.0f);
        for (const auto& [id, value] : settings)
            tree.set (id, value);

        // The fixed seed gives each run the same random sequence, so a difference between
        // recordings can only come from the settings.
        DrumEngine engine (31);
        engine.setParameters (tree.snapshot());
        engine.trigger (sound, 0, true, 1.0f, 0.0f);
        render (engine, samplesFor (0.05));
        engine.stopSound (sound);
        render (engine, samplesFor (0.05));
        EXPECT_FALSE (engine.isSounding());

        engine.trigger (1, 0, false, 1.0f, 0.0f);
        return render (engine, samplesFor (0.05)).left;
    }

    struct DrawCase
    {
        const char* label;
        int sound;
        const char* amountID;
        const char* targetID;
    };

    class LivingDraws : public ::testing::TestWithParam<DrawCase>
    {};
} // namespace

TEST_P (LivingDraws, DependOnTheTargetSwitchesNotOnTheAmount)
{
    const auto& c = GetParam();
    // Equal recordings mean a zero amount still makes its draws, so turning the amount up does not
    // shift later hits. Switching the target off skips draws, which moves the snare to another
    // place in the sequence.
    const auto atZero = snareAfter (c.sound, { { c.amountID, 0.0f } });
    const auto atFull = snareAfter (c.sound, { { c.amountID, 100.0f } });
    const auto targetOff = snareAfter (c.sound, { { c.amountID, 100.0f }, { c.targetID, 0.0f } });

    EXPECT_EQ (atZero, atFull) << c.label;
    EXPECT_NE (atZero, targetOff) << c.label;
}

INSTANTIATE_TEST_SUITE_P (Living, LivingDraws,
                          ::testing::Values (DrawCase { "KickPitch", 0, "kickLiving", "kickLivPitch" },
                                             DrawCase { "KickClick", 0, "kickLiving", "kickLivClick" },
                                             DrawCase { "SnareEnvelope", 1, "snareLiving", "snareLivEnv" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });

// The comparison above relies on this: its second hit is not Living, so the amount itself must
// leave it unchanged.
TEST (Living, AHitWithoutLivingSoundsTheSameAtAnyAmount)
{
    const auto hit = [] (float amount)
    {
        ParameterTree tree;
        tree.set ("snareLiving", amount);
        DrumEngine engine (31);
        engine.setParameters (tree.snapshot());
        engine.trigger (1, 0, false, 1.0f, 0.0f);
        return render (engine, samplesFor (0.2)).left;
    };

    EXPECT_EQ (hit (0.0f), hit (100.0f));
}

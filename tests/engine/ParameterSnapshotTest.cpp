/*
 * Checks how values in the parameter tree reach the engine's KitParams. updateParameters reads a
 * tree's state and converts it: percents become fractions, choices become integers and switches
 * become bools, while other values keep their units. The tests cover the defaults, one conversion
 * of each sort, and the rule that changes arrive only with an update.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace engine_test;

TEST (ParameterSnapshot, DefaultsOfTheTreeMatchTheSnapshotDefaults)
{
    ParameterTree tree;
    DrumEngine engine (1);
    // A copy, not a reference: the update below changes the engine's own parameters, and a
    // reference would compare them with themselves.
    const KitParams before = engine.getParameters();
    engine.updateParameters (tree.state());
    const auto& after = engine.getParameters();

    // Compares bytes, so a default that differs between the tree and KitParams fails here without
    // the field being named.
    EXPECT_EQ (std::memcmp (&before, &after, sizeof (KitParams)), 0);
}

TEST (ParameterSnapshot, ConvertsPercentsSwitchesAndChoices)
{
    ParameterTree tree;
    tree.set ("kickTune", 61.3f);
    tree.set ("kickPitchCurve", 80.0f);
    tree.set ("kickClickType", 2.0f);
    tree.set ("kickLivClick", 0.0f);
    tree.set ("snareType", 5.0f);
    tree.set ("snareTone", -40.0f);
    tree.set ("clapBursts", 6.0f);
    tree.set ("hatChoke", 0.0f);
    tree.set ("openHatLiving", 75.0f);
    tree.set ("reverbGate", 250.0f);
    tree.set ("output", -3.5f);
    tree.set ("openHatOwnOut", 1.0f);

    DrumEngine engine (1);
    engine.updateParameters (tree.state());
    const auto& p = engine.getParameters();

    EXPECT_FLOAT_EQ (p.kickTune, 61.3f);
    EXPECT_FLOAT_EQ (p.kickPitchCurve, 0.8f);
    EXPECT_EQ (p.kickClickType, 2);
    EXPECT_FALSE (p.kickLivClick);
    // Never set above, so this and reverbOwnOut also show that untouched switches keep their
    // defaults, one on and one off.
    EXPECT_TRUE (p.kickLivPitch);
    EXPECT_EQ (p.snareType, 5);
    EXPECT_FLOAT_EQ (p.snareTone, -0.4f);
    EXPECT_EQ (p.clapBursts, 6);
    EXPECT_FALSE (p.hatChoke);
    EXPECT_FLOAT_EQ (p.openHatLiving, 0.75f);
    EXPECT_FLOAT_EQ (p.reverbGate, 250.0f);
    EXPECT_FLOAT_EQ (p.output, -3.5f);
    EXPECT_TRUE (p.openHatOwnOut);
    EXPECT_FALSE (p.reverbOwnOut);
}

TEST (ParameterSnapshot, FollowsChangesOnEveryUpdate)
{
    ParameterTree tree;
    DrumEngine engine (1);
    engine.updateParameters (tree.state());

    tree.set ("snareDecay", 900.0f);
    // Still the default of 220: setting the tree does not touch the engine until the next
    // updateParameters.
    EXPECT_FLOAT_EQ (engine.getParameters().snareDecay, 220.0f);
    engine.updateParameters (tree.state());
    EXPECT_FLOAT_EQ (engine.getParameters().snareDecay, 900.0f);

    // A second tree is read on its own, not through the first tree's values.
    ParameterTree other;
    other.set ("snareDecay", 40.0f);
    engine.updateParameters (other.state());
    EXPECT_FLOAT_EQ (engine.getParameters().snareDecay, 40.0f);
}

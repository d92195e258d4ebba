/*
 * Checks how ParameterSnapshot turns the values in an AudioProcessorValueTreeState into a
 * KitParams. A hand-written table of field offsets and sizes lets two KitParams be compared field
 * by field, with the differences reported by name. The tests move parameters through the tree and
 * look at what comes out. There, read returns a new KitParams, fill writes into an existing one,
 * and refresh does so only if something has moved since the last refresh.
 */
#include "kit/ParameterLayout.h"
#include "processor/ParameterSnapshot.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{
    /** Every KitParams field by name, written out independently of the parameter table, so a
        parameter that feeds the wrong field (or a field of the wrong name) is caught. */
    struct FieldInfo
    {
        const char* name;
        // Both in bytes, the offset counted from the start of KitParams.
        size_t offset, size;
    };

// Takes the label, offset and size from one token, so a row cannot pair a label with another
// field, and a name that KitParams lacks does not compile.
#define FIELD(name) \
    FieldInfo { #name, offsetof(KitParams, name), sizeof(KitParams::name) }
    // clang-format off
    const FieldInfo kitParamsFields[] = {
        FIELD (kickTune),
        FIELD (kickPitch),
        FIELD (kickPitchTime),
        FIELD (kickPitchCurve),
        FIELD (kickAttack),
        FIELD (kickHold),
        FIELD (kickDecay),
        FIELD (kickPunch),
        FIELD (kickSub),
        FIELD (kickSubLength),
        FIELD (kickClick),
        FIELD (kickClickTone),
        FIELD (kickClickLength),
        FIELD (kickClickType),
        FIELD (kickDrive),
        FIELD (kickTone),
        FIELD (kickLevel),
        FIELD (kickSpace),
        FIELD (kickLiving),
        FIELD (kickLivPitch),
        FIELD (kickLivEnv),
        FIELD (kickLivClick),
        FIELD (snareType),
        FIELD (snareTune),
        FIELD (snareSnap),
        FIELD (snareTone),
        FIELD (snareBody),
        FIELD (snareDecay),
        FIELD (snareWidth),
        FIELD (snareLevel),
        FIELD (snareSpace),
        FIELD (snareLiving),
        FIELD (snareLivPitch),
        FIELD (snareLivTone),
        FIELD (snareLivEnv),
        FIELD (clapBursts),
        FIELD (clapSpread),
        FIELD (clapTone),
        FIELD (clapReso),
        FIELD (clapDecay),
        FIELD (clapWidth),
        FIELD (clapLevel),
        FIELD (clapSpace),
        FIELD (clapLiving),
        FIELD (clapLivTiming),
        FIELD (clapLivTone),
        FIELD (clapLivReso),
        FIELD (clapLivEnv),
        FIELD (hatMetal),
        FIELD (hatPitch),
        FIELD (hatFizz),
        FIELD (hatCutoff),
        FIELD (hatReso),
        FIELD (hatTone),
        FIELD (hatAttackTone),
        FIELD (hatAttack),
        FIELD (hatClosedDecay),
        FIELD (hatOpenDecay),
        FIELD (hatChoke),
        FIELD (hatWidth),
        FIELD (hatClosedLevel),
        FIELD (hatOpenLevel),
        FIELD (hatSpace),
        FIELD (hatLiving),
        FIELD (hatLivFilter),
        FIELD (hatLivReso),
        FIELD (hatLivPitch),
        FIELD (hatLivEnv),
        FIELD (openHatLiving),
        FIELD (openHatLivFilter),
        FIELD (openHatLivReso),
        FIELD (openHatLivPitch),
        FIELD (openHatLivEnv),
        FIELD (reverbSize),
        FIELD (reverbGate),
        FIELD (reverbReturn),
        FIELD (velocity),
        FIELD (output),
        FIELD (kickMute),
        FIELD (snareMute),
        FIELD (clapMute),
        FIELD (closedHatMute),
        FIELD (openHatMute),
        FIELD (kickOwnOut),
        FIELD (snareOwnOut),
        FIELD (clapOwnOut),
        FIELD (closedHatOwnOut),
        FIELD (openHatOwnOut),
        FIELD (reverbOwnOut),
    };
    // clang-format on
#undef FIELD

    // Looks only at the field's own bytes, so padding between fields plays no part and floats,
    // ints and bools need no separate code. Equality means equal bits: 0.0f and -0.0f would count
    // as different.
    bool fieldDiffers (const FieldInfo& field, const KitParams& a, const KitParams& b)
    {
        const auto* pa = reinterpret_cast<const char*> (&a) + field.offset;
        const auto* pb = reinterpret_cast<const char*> (&b) + field.offset;
        return std::memcmp (pa, pb, field.size) != 0;
    }

    // Gives the names in table order, and an empty list when the fields all match. Tests compare
    // the joined names, so a failure prints which fields went wrong.
    juce::StringArray differingFields (const KitParams& a, const KitParams& b)
    {
        juce::StringArray names;
        for (const auto& field : kitParamsFields)
            if (fieldDiffers (field, a, b))
                names.add (field.name);
        return names;
    }

    // The member order matters: the state is built on the processor and the snapshot on the state,
    // and destruction runs the other way round.
    struct Tree
    {
        thrumwell_test::BareProcessor processor;
        juce::AudioProcessorValueTreeState state { processor, nullptr, "Thrumwell", createParameterLayout() };
        ParameterSnapshot snapshot { state };

        // Takes the value in the parameter's own units, such as 80 for a percentage, and converts
        // it to the 0 to 1 scale that setValueNotifyingHost expects. An unknown id fails the test,
        // but only this helper returns early.
        void set (const char* id, float plainValue)
        {
            auto* parameter = state.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        }
    };
} // namespace

TEST (ParameterSnapshot, EveryKitParamsFieldIsFedByTheParameterOfItsName)
{
    // A parameter added without a row in the table breaks this count, so its field cannot go
    // uncompared unnoticed.
    EXPECT_EQ ((int) std::size (kitParamsFields), numParameters);

    Tree tree;
    ASSERT_EQ (tree.processor.getParameters().size(), numHostParameters);
    const auto defaults = tree.snapshot.read();

    for (auto* base : tree.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        ASSERT_NE (parameter, nullptr);

        // As far from the default as the range allows: every kind of field changes.
        const auto defaultValue = parameter->getDefaultValue();
        // On the 0 to 1 scale, a default of 0.2 goes to 1 and one of 0.5 goes to 0, so the move is
        // at least half the range.
        parameter->setValueNotifyingHost (defaultValue < 0.5f ? 1.0f : 0.0f);

        // The performance parameters (Morph) feed no field of their own.
        const auto expected = findParameterSpec (parameter->paramID) != nullptr ? parameter->paramID : juce::String();
        EXPECT_EQ (differingFields (defaults, tree.snapshot.read()).joinIntoString (", "), expected)
            << "fields changed by " << parameter->paramID;

        // Back to the default, or the next round would report this field along with its own.
        parameter->setValueNotifyingHost (defaultValue);
    }
}

// The initialisers in KitParams and the defaults in the parameter layout must agree. The
// comparison is by bits, so a default that needs converting must also arrive at exactly the same
// float.
TEST (ParameterSnapshot, DefaultsOfTheTreeEqualTheEngineDefaults)
{
    Tree tree;
    EXPECT_EQ (differingFields (KitParams {}, tree.snapshot.read()).joinIntoString (", "), "");
}

TEST (ParameterSnapshot, ConvertsPercentsSwitchesAndChoices)
{
    Tree tree;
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

    // Percentages are divided by 100, so 80 becomes 0.8 and -40 becomes -0.4, while tune, gate and
    // output pass through unscaled. kickLivPitch and reverbOwnOut were not set above, so they show
    // their defaults, on and off.
    const auto p = tree.snapshot.read();

    EXPECT_FLOAT_EQ (p.kickTune, 61.3f);
    EXPECT_FLOAT_EQ (p.kickPitchCurve, 0.8f);
    EXPECT_EQ (p.kickClickType, 2);
    EXPECT_FALSE (p.kickLivClick);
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

// The tree holds a single parameter, so fill may write snareDecay only. The 123 put into kickDecay
// beforehand must survive instead of being reset to a default.
TEST (ParameterSnapshot, FillKeepsFieldsOfParametersTheTreeLacks)
{
    thrumwell_test::BareProcessor processor;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "snareDecay", 1 }, "Snare Decay",
                                                             juce::NormalisableRange<float> { 40.0f, 1500.0f },
                                                             900.0f));
    juce::AudioProcessorValueTreeState partial (processor, nullptr, "Partial", std::move (layout));

    KitParams params;
    params.kickDecay = 123.0f;
    ParameterSnapshot (partial).fill (params);

    EXPECT_FLOAT_EQ (params.snareDecay, 900.0f);
    EXPECT_FLOAT_EQ (params.kickDecay, 123.0f);
}

TEST (ParameterSnapshot, RefreshFillsOnlyAfterAParameterMoved)
{
    Tree tree;
    KitParams params;
    // A marker outside normal use: once refresh has filled the struct it is gone, and if it is
    // still there, nothing was written.
    params.kickTune = -1.0f;
    ASSERT_TRUE (tree.snapshot.refresh (params)) << "the first refresh fills";
    EXPECT_FLOAT_EQ (params.kickTune, 50.0f);

    // Unchanged parameters: the snapshot taken before is still current and is left alone.
    params.kickTune = -1.0f;
    EXPECT_FALSE (tree.snapshot.refresh (params));
    EXPECT_FLOAT_EQ (params.kickTune, -1.0f);

    tree.set ("hatTone", 9000.0f);
    // One moved parameter refills the whole struct, so the marker in kickTune gives way to 50 as
    // well.
    ASSERT_TRUE (tree.snapshot.refresh (params));
    EXPECT_FLOAT_EQ (params.hatTone, 9000.0f);
    EXPECT_FLOAT_EQ (params.kickTune, 50.0f);
    EXPECT_FALSE (tree.snapshot.refresh (params));

    // A whole new state (a preset, a host's project) moves parameters through the same path.
    auto restored = tree.state.copyState();
    // Edits a detached copy, so the live parameters stay as they are until replaceState.
    for (auto child : restored)
        if (child.getProperty ("id").toString() == "kickDecay")
            child.setProperty ("value", 1200.0f, nullptr);
    tree.state.replaceState (restored);
    ASSERT_TRUE (tree.snapshot.refresh (params));
    EXPECT_FLOAT_EQ (params.kickDecay, 1200.0f);
    // Covers the parameters the edit left alone too, such as hatTone, which must still match the
    // tree.
    EXPECT_EQ (differingFields (tree.snapshot.read(), params).joinIntoString (", "), "");
}

#include "processor/KitProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    float valueOf (KitProcessor& p, const char* id) { return p.state.getRawParameterValue (id)->load(); }

    void set (KitProcessor& p, const char* id, float value)
    {
        auto* parameter = p.state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::MemoryBlock save (KitProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void load (KitProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    juce::MemoryBlock wrapped (const juce::String& text)
    {
        auto xml = juce::parseXML (text);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    class KitSlotsTest : public ::testing::Test
    {
    protected:
        ~KitSlotsTest() override { thrumwell_test::clearTemporaryHome(); }

        KitProcessor processor;
        KitSlots& slots = processor.kitSlots();
    };
} // namespace

TEST_F (KitSlotsTest, BStartsAsACopyOfAAndEachSlotKeepsItsOwnEdits)
{
    set (processor, "kickTune", 44.0f);
    EXPECT_FALSE (slots.secondKitUsed());

    slots.select (KitSlots::slotB);
    EXPECT_EQ (slots.selected(), KitSlots::slotB);
    EXPECT_FLOAT_EQ (valueOf (processor, "kickTune"), 44.0f) << "B is a copy of A when first used";

    set (processor, "kickTune", 90.0f);
    set (processor, "snareType", 3.0f);

    slots.select (KitSlots::slotA);
    EXPECT_FLOAT_EQ (valueOf (processor, "kickTune"), 44.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "snareType"), 0.0f);
    EXPECT_FLOAT_EQ (slots.kit (KitSlots::slotB).values[0], 90.0f);

    slots.select (KitSlots::slotB);
    EXPECT_FLOAT_EQ (valueOf (processor, "kickTune"), 90.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "snareType"), 3.0f);
}

TEST_F (KitSlotsTest, CopyingAToBWorksFromEitherSlot)
{
    set (processor, "kickDecay", 900.0f);
    slots.copyAToB();
    EXPECT_TRUE (slots.secondKitUsed());
    EXPECT_EQ (slots.selected(), KitSlots::slotA);
    EXPECT_FLOAT_EQ (valueOf (processor, "kickDecay"), 900.0f);
    EXPECT_TRUE (slots.kit (KitSlots::slotB) == slots.kit (KitSlots::slotA));

    slots.select (KitSlots::slotB);
    set (processor, "kickDecay", 100.0f);
    slots.copyAToB();
    EXPECT_FLOAT_EQ (valueOf (processor, "kickDecay"), 900.0f) << "B, selected, takes A's kit";
}

TEST_F (KitSlotsTest, BothSlotsAndMorphSurviveSaveAndReopenByteForByte)
{
    set (processor, "kickTune", 41.0f);
    slots.select (KitSlots::slotB);
    set (processor, "kickTune", 77.0f);
    set (processor, "hatChoke", 0.0f);
    set (processor, morphParameterID, 37.5f);

    const auto saved = save (processor);

    KitProcessor reopened;
    load (reopened, saved);

    EXPECT_EQ (reopened.kitSlots().selected(), KitSlots::slotB);
    EXPECT_FLOAT_EQ (valueOf (reopened, "kickTune"), 77.0f);
    EXPECT_FLOAT_EQ (valueOf (reopened, "hatChoke"), 0.0f);
    EXPECT_FLOAT_EQ (reopened.kitSlots().kit (KitSlots::slotA).values[0], 41.0f);
    EXPECT_FLOAT_EQ (valueOf (reopened, morphParameterID), 37.5f);
    EXPECT_EQ (save (reopened), saved);
}

TEST_F (KitSlotsTest, AStateWithoutSlotsOrMorphRestoresAsBefore)
{
    set (processor, morphParameterID, 60.0f);
    slots.select (KitSlots::slotB);

    // What a build without slots and Morph writes: the kit's parameters and the note map only.
    load (processor, wrapped ("<Thrumwell presetName='Old'><PARAM id='kickTune' value='66'/>"
                              "<NOTES keysPad='-1'/></Thrumwell>"));

    EXPECT_FALSE (processor.kitSlots().secondKitUsed());
    EXPECT_EQ (processor.kitSlots().selected(), KitSlots::slotA);
    EXPECT_FLOAT_EQ (valueOf (processor, "kickTune"), 66.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, morphParameterID), 0.0f);

    auto xml = juce::AudioProcessor::getXmlFromBinary (save (processor).getData(), (int) save (processor).getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("KITSLOTS"), nullptr);
}

TEST_F (KitSlotsTest, AHostileSlotElementIsCleanedUp)
{
    load (processor, wrapped ("<Thrumwell><PARAM id='kickTune' value='50'/><KITSLOTS selected='B'>"
                              "<SLOT name='A'><PARAM id='kickTune' value='nan'/><PARAM id='kickTune' value='1e9'/>"
                              "<PARAM id='snareType' value='-4'/><PARAM id='nothing' value='3'/></SLOT>"
                              "<SLOT/><FOO/></KITSLOTS></Thrumwell>"));

    ASSERT_TRUE (processor.kitSlots().secondKitUsed());
    EXPECT_EQ (processor.kitSlots().selected(), KitSlots::slotB);

    const auto a = processor.kitSlots().kit (KitSlots::slotA);
    EXPECT_FLOAT_EQ (a.values[0], 120.0f) << "NaN skipped, the next value clamped to the range";
    EXPECT_FLOAT_EQ (a.values[22], 0.0f) << "snareType clamped";

    const auto saved = save (processor);
    KitProcessor reopened;
    load (reopened, saved);
    EXPECT_EQ (save (reopened), saved);
}

TEST_F (KitSlotsTest, PresetsNeitherStoreNorMoveMorph)
{
    set (processor, morphParameterID, 25.0f);
    ASSERT_TRUE (processor.presetManager.savePreset ("Mine"));

    auto xml = juce::parseXML (processor.presetManager.presetsFolder().getChildFile ("Mine.twpreset"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), numParameters);

    set (processor, morphParameterID, 80.0f);
    ASSERT_TRUE (processor.presetManager.loadPreset ("Mine"));
    EXPECT_FLOAT_EQ (valueOf (processor, morphParameterID), 80.0f);

    // And the state written after the load still carries it.
    KitProcessor reopened;
    load (reopened, save (processor));
    EXPECT_FLOAT_EQ (valueOf (reopened, morphParameterID), 80.0f);
}

#include "presets/PresetName.h"
#include "presets/XmlReading.h"
#include "support/StateSnapshot.h"
#include "processor/KitProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    using Snapshot = thrumwell_test::StateSnapshot;

    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
            block.append (&v, 1);
        return block;
    }

    juce::MemoryBlock wrapped (const char* text)
    {
        auto xml = juce::parseXML (juce::String (text));
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    juce::MemoryBlock truncatedValid()
    {
        auto block = wrapped ("<Thrumwell presetName='Cut'><PARAM id='kickTune' value='99'/></Thrumwell>");
        block.setSize (block.getSize() / 2);
        return block;
    }

    class PluginState : public ::testing::Test
    {
    protected:
        ~PluginState() override { thrumwell_test::clearTemporaryHome(); }

        // Moves every parameter away from its current value by a step that depends on the salt, and
        // rewrites the map and Keys settings.
        static void changeEverything (KitProcessor& p, int salt)
        {
            int i = 0;
            for (auto* parameter : p.getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                const auto current = ranged->getValue();
                auto target = std::fmod (0.13f * (float) (++i + salt) + 0.5f, 1.0f);

                // Switches and choices snap, so make sure the snapped value moved too.
                if (ranged->convertFrom0to1 (target) == ranged->convertFrom0to1 (current))
                    target = current < 0.5f ? 1.0f : 0.0f;

                ranged->setValueNotifyingHost (target);
            }

            p.clearNotes (0);
            p.clearNotes (3);
            p.loadNotes (juce::ValueTree::fromXml ("<NOTES keysPad='" + juce::String (salt % 5) + "' keysLow='"
                                                   + juce::String (30 + salt) + "' keysHigh='20' keysRoot='"
                                                   + juce::String (90 - salt)
                                                   + "'>"
                                                     "<NOTE note='"
                                                   + juce::String (salt) + "' pad='4' variant='"
                                                   + juce::String (salt * 7) + "' semitones='-" + juce::String (salt)
                                                   + "'/>"
                                                     "<NOTE note='100' pad='2' semitones='5'/></NOTES>"));
            p.presetManager.currentName = "Folder/Saved " + juce::String (salt);
        }

        static juce::MemoryBlock save (KitProcessor& p)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            return block;
        }

        static void load (KitProcessor& p, const juce::MemoryBlock& block)
        {
            p.setStateInformation (block.getData(), (int) block.getSize());
        }

        KitProcessor processor;
    };

    TEST_F (PluginState, RestoresEveryParameterTheMapKeysAndPresetName)
    {
        changeEverything (processor, 3);
        const Snapshot saved (processor);
        const auto block = save (processor);

        changeEverything (processor, 11);
        const Snapshot changed (processor);
        ASSERT_FALSE (changed == saved);

        int differing = 0;
        for (const auto& [id, value] : saved.parameters)
            differing += changed.parameters.at (id) != value ? 1 : 0;
        ASSERT_EQ (differing, (int) saved.parameters.size()) << "the test must move every parameter";
        const auto version = processor.getNotesVersion();

        load (processor, block);

        const Snapshot restored (processor);
        EXPECT_EQ (restored.parameters, saved.parameters);
        EXPECT_EQ (restored.notes, saved.notes);
        EXPECT_EQ (restored.keysPad, 3);
        EXPECT_EQ (restored.keysLow, 33);
        EXPECT_EQ (restored.keysHigh, 20);
        EXPECT_EQ (restored.keysRoot, 87);
        EXPECT_EQ (restored.presetName, "Folder/Saved 3");
        EXPECT_TRUE (restored == saved);
        EXPECT_GT (processor.getNotesVersion(), version);
    }

    TEST_F (PluginState, MovesIntoAFreshInstance)
    {
        changeEverything (processor, 5);
        const auto block = save (processor);

        KitProcessor fresh;
        load (fresh, block);

        EXPECT_TRUE (Snapshot (fresh) == Snapshot (processor));
        EXPECT_EQ (fresh.resolveNote (5)->pad, 4);
    }

    TEST_F (PluginState, BlobIsTheStateTreeWithPresetNameAndOneNotesChildLast)
    {
        processor.presetManager.currentName = "Factory/Jungle";
        const auto block = save (processor);

        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Thrumwell");
        EXPECT_EQ (xml->getStringAttribute ("presetName"), "Factory/Jungle");
        ASSERT_EQ (xml->getNumChildElements(), 94);

        int params = 0, notes = 0;
        for (auto* child : xml->getChildIterator())
        {
            params += child->hasTagName ("PARAM") ? 1 : 0;
            notes += child->hasTagName ("NOTES") ? 1 : 0;
        }

        EXPECT_EQ (params, 92) << "the kit's 89, Morph, Pattern and Sequencer";
        EXPECT_EQ (notes, 1);
        EXPECT_TRUE (xml->getChildElement (92)->hasTagName ("NOTES"));
        EXPECT_EQ (xml->getChildElement (92)->getNumChildElements(), 9);
        EXPECT_EQ (xml->getChildByName ("KITSLOTS"), nullptr) << "no slot element while B was never used";
        EXPECT_TRUE (xml->getChildElement (93)->hasTagName ("SEQUENCER"));
    }

    struct IgnoredBlob
    {
        const char* label;
        juce::MemoryBlock block;
    };

    class IgnoredState : public PluginState, public ::testing::WithParamInterface<IgnoredBlob>
    {};

    TEST_P (IgnoredState, ChangesNothing)
    {
        changeEverything (processor, 2);
        const Snapshot before (processor);
        const auto version = processor.getNotesVersion();

        load (processor, GetParam().block);

        EXPECT_TRUE (Snapshot (processor) == before);
        EXPECT_EQ (processor.getNotesVersion(), version);
    }

    INSTANTIATE_TEST_SUITE_P (
        PluginState, IgnoredState,
        ::testing::Values (
            IgnoredBlob { "OtherRootName", wrapped ("<Other presetName='X'><PARAM id='kickTune' value='99'/>"
                                                    "<NOTES keysPad='1'><NOTE note='1' pad='1'/></NOTES></Other>") },
            IgnoredBlob { "RootNameDiffersInCase",
                          wrapped ("<THRUMWELL presetName='X'><PARAM id='kickTune' value='99'/></THRUMWELL>") },
            IgnoredBlob { "Empty", {} },
            IgnoredBlob { "RandomBytes", bytes ({ 0x21, 0x43, 0x65, 0x87, 0x10, 0x00, 0x00, 0x00, 0x3c, 0x54 }) },
            IgnoredBlob { "PlainXmlWithoutTheWrapper", juce::MemoryBlock ("<Thrumwell presetName='X'/>", 27) },
            IgnoredBlob { "TruncatedWrapper", truncatedValid() }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    TEST_F (PluginState, StateWithoutNotesKeepsTheMapAndKeys)
    {
        changeEverything (processor, 4);
        const Snapshot before (processor);
        const auto version = processor.getNotesVersion();

        load (processor, wrapped ("<Thrumwell presetName='Old Project'><PARAM id='kickTune' value='99'/></Thrumwell>"));

        EXPECT_FLOAT_EQ (processor.state.getRawParameterValue ("kickTune")->load(), 99.0f);
        EXPECT_EQ (processor.presetManager.currentName, "Old Project");
        EXPECT_EQ (Snapshot (processor).notes, before.notes);
        EXPECT_EQ (processor.getKeysPad(), before.keysPad);
        EXPECT_EQ (processor.getNotesVersion(), version);
    }

    TEST_F (PluginState, StateWithoutPresetNameIsInit)
    {
        processor.presetManager.currentName = "Something";

        load (processor, wrapped ("<Thrumwell><PARAM id='snareDecay' value='500'/></Thrumwell>"));

        EXPECT_EQ (processor.presetManager.currentName, "Init");
        EXPECT_FLOAT_EQ (processor.state.getRawParameterValue ("snareDecay")->load(), 500.0f);
    }

    TEST_F (PluginState, NotesChildMakesItsNotesPlayAndIsNotKeptOnTheTree)
    {
        const auto version = processor.getNotesVersion();

        load (processor, wrapped ("<Thrumwell presetName='P'><NOTES><NOTE note='50' pad='4'/></NOTES></Thrumwell>"));

        ASSERT_TRUE (processor.resolveNote (50).has_value());
        EXPECT_EQ (processor.resolveNote (50)->pad, 4);
        EXPECT_FALSE (processor.resolveNote (36).has_value());
        EXPECT_EQ (processor.getNotesVersion(), version + 1);
        EXPECT_FALSE (processor.state.state.getChildWithName ("NOTES").isValid());
        EXPECT_EQ (processor.state.state.getProperty ("presetName").toString(), "P");
    }

    TEST_F (PluginState, HostileValuesEndInsideTheirRanges)
    {
        load (processor,
              wrapped ("<Thrumwell><PARAM id='kickTune' value='nan'/><PARAM id='kickDecay' value='1e300'/>"
                       "<PARAM id='snareType' value='-9'/><PARAM id='hatChoke' value='7'/>"
                       "<PARAM id='unknown' value='3'/><NOTES keysPad='99999999999'><NOTE note='5' pad='1e9'/></NOTES>"
                       "<NOTES><NOTE note='6' pad='1'/></NOTES></Thrumwell>"));

        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto value = processor.state.getRawParameterValue (ranged->paramID)->load();
            const auto& range = ranged->getNormalisableRange();

            EXPECT_TRUE (std::isfinite (value)) << ranged->paramID;
            EXPECT_GE (value, range.start) << ranged->paramID;
            EXPECT_LE (value, range.end) << ranged->paramID;
        }

        // Too large for a float: treated like a missing parameter, which the state resets.
        EXPECT_FLOAT_EQ (processor.state.getRawParameterValue ("kickDecay")->load(), 380.0f);
        EXPECT_FLOAT_EQ (processor.state.getRawParameterValue ("snareType")->load(), 0.0f);
        EXPECT_FLOAT_EQ (processor.state.getRawParameterValue ("hatChoke")->load(), 1.0f);
        EXPECT_GE (processor.getKeysPad(), -1);
        EXPECT_LE (processor.getKeysPad(), 4);
        EXPECT_FALSE (processor.state.state.getChildWithName ("NOTES").isValid());
    }

    TEST_F (PluginState, NotesFromALoadedPresetFileNeverShadowTheCurrentMap)
    {
        auto file = processor.presetManager.presetsFolder().getChildFile ("WithNotes.twpreset");
        ASSERT_TRUE (file.replaceWithText ("<Thrumwell><PARAM id='kickTune' value='70'/>"
                                           "<NOTES><NOTE note='77' pad='3'/></NOTES></Thrumwell>"));
        ASSERT_TRUE (processor.presetManager.loadPreset ("WithNotes"));

        processor.loadNotes (juce::ValueTree::fromXml ("<NOTES><NOTE note='50' pad='1'/></NOTES>"));
        const auto block = save (processor);

        KitProcessor fresh;
        load (fresh, block);

        EXPECT_EQ (fresh.resolveNote (50)->pad, 1);
        EXPECT_FALSE (fresh.resolveNote (77).has_value());
        EXPECT_EQ (fresh.presetManager.currentName, "WithNotes");
    }
    //==============================================================================
    // Accepted hostile states: whatever a restore takes must save in a form the reader takes
    // and that restores to the same parameters, notes and name.
    juce::String repeated (const juce::String& text, int times) { return juce::String::repeatedString (text, times); }

    juce::String manyAttributes (int count)
    {
        juce::String text;
        for (int i = 0; i < count; ++i)
            text << " a" << i << "='" << i << "'";
        return text;
    }

    struct AcceptedBlob
    {
        const char* label;
        juce::String xml;
        juce::String expectedName;
    };

    class AcceptedHostileState : public PluginState, public ::testing::WithParamInterface<AcceptedBlob>
    {};

    TEST_P (AcceptedHostileState, SavesWhatTheReaderTakesAndRestoresTheSame)
    {
        const auto input = wrapped (GetParam().xml.toRawUTF8());
        ASSERT_NE (XmlReading::parseStateBlob (input.getData(), (int) input.getSize()), nullptr) << "case is accepted";

        load (processor, input);
        const Snapshot restored (processor);
        EXPECT_EQ (restored.presetName, GetParam().expectedName);

        const auto saved = save (processor);
        auto xml = XmlReading::parseStateBlob (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr) << "the reader takes what the writer wrote";
        EXPECT_LE (xml->getNumAttributes(), 2);
        EXPECT_EQ (xml->getNumChildElements(), 94);

        KitProcessor fresh;
        fresh.presetManager.currentName = "Before";
        load (fresh, saved);
        EXPECT_TRUE (Snapshot (fresh) == restored);
        EXPECT_EQ (save (fresh), saved) << "a second round trip writes the same bytes";
    }

    INSTANTIATE_TEST_SUITE_P (
        PluginState, AcceptedHostileState,
        ::testing::Values (
            AcceptedBlob { "SixtyFourRootAttributes", "<Thrumwell" + manyAttributes (64) + "/>", "Init" },
            AcceptedBlob { "ThousandUnknownElements",
                           "<Thrumwell presetName='Many'>" + repeated ("<X a='1'/>", 1000)
                               + "<PARAM id='kickTune' value='70'/></Thrumwell>",
                           "Many" },
            AcceptedBlob { "MillionCharacterName", "<Thrumwell presetName='" + repeated ("n", 1000000) + "'/>",
                           repeated ("n", PresetName::maxLength) },
            AcceptedBlob { "ControlCharactersInName", "<Thrumwell presetName='a&#x1;b&#x7f;c&#9;d&#10;'/>", "abcd" },
            AcceptedBlob { "OnlyControlCharactersInName", "<Thrumwell presetName='&#x1;&#x2;'/>", "Init" },
            AcceptedBlob { "RepeatedAndForeignParameters",
                           "<Thrumwell presetName='P' factoryVersion='x'><PARAM id='kickTune' value='nan'/>"
                           "<PARAM id='kickTune' value='80' extra='1'/><Y id='kickTune' value='90'/>"
                           "<PARAM id='kickDecay'/><PARAM id='kickDecay' value='900'/>"
                           "<PARAM id='snareType' value='2.7'/></Thrumwell>",
                           "P" },
            AcceptedBlob { "NotesInsideForeignChildren",
                           "<Thrumwell presetName='N'><Z><NOTES><NOTE note='1' pad='1'/></NOTES></Z>"
                           "<NOTES keysPad='2' extra='x'><NOTE note='60' pad='3' more='y'/><Q/></NOTES></Thrumwell>",
                           "N" }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    TEST_F (PluginState, LargestStateTheWriterMakesIsAccepted)
    {
        auto notes = juce::ValueTree ("NOTES");
        for (int note = 0; note < 128; ++note)
            notes.appendChild (
                juce::ValueTree ("NOTE", { { "note", note }, { "pad", 4 }, { "variant", 255 }, { "semitones", -128 } }),
                nullptr);
        processor.loadNotes (notes);

        // Characters XML must escape, and four-byte ones, at the longest a name may be.
        juce::String name;
        while (name.length() < PresetName::maxLength)
            name += juce::String::charToString ((juce::juce_wchar) (name.length() % 2 == 0 ? '&' : 0x1F941));
        ASSERT_TRUE (PresetName::isAcceptable (name));
        processor.presetManager.currentName = name;

        // Far beyond the limit: what the writer does with a name set behind the reader's back.
        KitProcessor other;
        other.presetManager.currentName = repeated ("\x01", 1) + repeated ("x", 5000);

        for (auto* p : { &processor, &other })
        {
            const auto saved = save (*p);
            ASSERT_NE (XmlReading::parseStateBlob (saved.getData(), (int) saved.getSize()), nullptr);

            KitProcessor fresh;
            load (fresh, saved);
            EXPECT_EQ (save (fresh), saved);
        }

        EXPECT_EQ (other.presetManager.currentName.length(), 5001);
        KitProcessor fresh;
        load (fresh, save (processor));
        EXPECT_EQ (fresh.presetManager.currentName, name);
        EXPECT_EQ (fresh.noteEntry (0), NoteMap::pack (4, 255, -128));
    }

    TEST_F (PluginState, PresetWithUnknownChildrenLoadsAndTheProjectSavedAfterItRestores)
    {
        auto file = processor.presetManager.presetsFolder().getChildFile ("Junk.twpreset");
        ASSERT_TRUE (file.replaceWithText ("<Thrumwell junk='1'><PARAM id='kickTune' value='70'/>"
                                           + repeated ("<J/>", 1000) + "</Thrumwell>"));
        ASSERT_TRUE (processor.presetManager.loadPreset ("Junk"));

        const auto saved = save (processor);
        KitProcessor fresh;
        load (fresh, saved);

        EXPECT_EQ (fresh.presetManager.currentName, "Junk");
        EXPECT_FLOAT_EQ (fresh.state.getRawParameterValue ("kickTune")->load(), 70.0f);
        EXPECT_TRUE (Snapshot (fresh) == Snapshot (processor));

        ASSERT_TRUE (processor.presetManager.savePreset ("Clean"));
        auto written = XmlReading::parseFile (processor.presetManager.presetsFolder().getChildFile ("Clean.twpreset"));
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getNumChildElements(), 89);
        EXPECT_FALSE (written->hasAttribute ("junk"));
    }
} // namespace

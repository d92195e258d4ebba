/*
 * Exercises how KitProcessor maps MIDI notes to pads, from the packed 32-bit entry up to the
 * triggers that reach the engine. The fixture swaps in a RecordingEngine, plays short MIDI blocks
 * through processBlock and reads the logged calls back. Map changes arrive by XML, clearing,
 * resetting or learning, and a version counter shows whether they took effect. A keys range can
 * take notes ahead of the map and transpose them from a root note. The last tests save a
 * default-notes file or plant an unusable one, then build a second processor to see what it starts
 * with.
 */
#include "RecordingEngine.h"
#include "processor/KitProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using Call = RecordingEngine::Call;

    //==============================================================================
    struct PackCase
    {
        const char* label;
        int pad, variant, semitones;
        // The low byte holds pad + 1, the next one the variant and the third semitones + 128. The
        // top byte is zero in these cases.
        juce::uint32 packed;
        int wantVariant, wantSemitones; // after the reduction to 8 bits
    };

    class NoteMapPacking : public ::testing::TestWithParam<PackCase>
    {};

    TEST_P (NoteMapPacking, PacksToTheDocumentedBitsAndBack)
    {
        const auto& c = GetParam();
        const auto packed = NoteMap::pack (c.pad, c.variant, c.semitones);
        EXPECT_EQ (packed, c.packed);

        const auto entry = NoteMap::unpack (packed);
        EXPECT_EQ (entry.pad, c.pad);
        EXPECT_EQ (entry.variant, c.wantVariant);
        EXPECT_EQ (entry.semitones, c.wantSemitones);
        EXPECT_TRUE (NoteMap::isMapped (packed));
    }

    // Offset 200 becomes 200 + 128 = 328, whose low byte is 72 (0x48) and reads back as 72 - 128 =
    // -56. Offset -129 becomes -1, whose low byte 0xFF reads back as 127. Variant 265 likewise
    // keeps only its low byte, 9.
    INSTANTIATE_TEST_SUITE_P (
        NoteMap, NoteMapPacking,
        ::testing::Values (PackCase { "KickPlain", 0, 0, 0, 0x00800001u, 0, 0 },
                           PackCase { "TopVariantTopOffset", 4, 255, 127, 0x00FFFF05u, 255, 127 },
                           PackCase { "LowestOffset", 4, 0, -128, 0x00000005u, 0, -128 },
                           PackCase { "MinusOne", 1, 1, -1, 0x007F0102u, 1, -1 },
                           PackCase { "PlusTwelve", 2, 0, 12, 0x008C0003u, 0, 12 },
                           PackCase { "LastPadOfSixteen", 15, 7, 0, 0x00800710u, 7, 0 },
                           PackCase { "VariantWrapsToLowByte", 3, 256 + 9, 0, 0x00800904u, 9, 0 },
                           PackCase { "Semitones200WrapsToMinus56", 0, 0, 200, 0x00480001u, 0, -56 },
                           PackCase { "SemitonesMinus129WrapsTo127", 0, 0, -129, 0x00FF0001u, 0, 127 }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    // The parameterised suite carries the NoteMap/ prefix, so this plain TEST forms a separate
    // suite in spite of the shared name. Zero can mean unmapped because a mapped pad stores at
    // least 1 in the low byte. 0x00800000 has an offset byte but no pad, so it is unmapped too.
    TEST (NoteMapPacking, NegativePadPacksToUnmapped)
    {
        EXPECT_EQ (NoteMap::pack (-1, 5, 3), 0u);
        EXPECT_EQ (NoteMap::pack (-100, 0, 0), 0u);
        EXPECT_FALSE (NoteMap::isMapped (0u));
        EXPECT_FALSE (NoteMap::isMapped (0x00800000u));
    }

    //==============================================================================
    class NoteMapTest : public ::testing::Test
    {
    protected:
        // The processor takes ownership of the engine, so the raw pointer is fetched before the
        // move and is usable only while the processor holds that engine. Clearing the log last
        // drops whatever the setup recorded, so the tests count only calls from their own blocks.
        NoteMapTest()
        {
            auto recording = std::make_unique<RecordingEngine>();
            engine = recording.get();
            processor.replaceEngine (std::move (recording));
            processor.prepareToPlay (48000.0, 256);
            engine->clearLog();
        }

        // Default notes saved by one test would otherwise be picked up by processors built later,
        // in tests that expect the kit's own mapping.
        ~NoteMapTest() override { thrumwell_test::clearTemporaryHome(); }

        // Puts the messages 8 samples apart in one block of 256, the first at sample 8. Six
        // messages end at sample 48; more than 31 would run past the end of the block.
        void play (std::initializer_list<juce::MidiMessage> messages)
        {
            juce::MidiBuffer midi;
            int position = 0;
            for (const auto& m : messages)
                midi.addEvent (m, position += 8);

            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
            processor.processBlock (buffer, midi);
        }

        static juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
        static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

        // A failed ASSERT returns from this helper only. The calling test is marked as failed but
        // goes on with the notes not loaded.
        void loadXml (const juce::String& text)
        {
            auto xml = juce::parseXML (text);
            ASSERT_NE (xml, nullptr);
            processor.loadNotes (juce::ValueTree::fromXml (*xml));
        }

        // Copies the packed entries of all 128 notes, so a test can compare the whole map before
        // and after a step that must not change it.
        std::array<juce::uint32, 128> entries() const
        {
            std::array<juce::uint32, 128> all {};
            for (int note = 0; note < 128; ++note)
                all[(size_t) note] = processor.noteEntry (note);
            return all;
        }

        KitProcessor processor;
        RecordingEngine* engine = nullptr;
    };

    // The defaults map nine notes to five pads, and notesForSound lists them in ascending order.
    // The keys are off, shown by pad -1, although their range of 60 to 84 and their root are
    // already set.
    TEST_F (NoteMapTest, NewInstanceHoldsTheKitDefaults)
    {
        EXPECT_EQ (processor.notesForSound (0), juce::Array<int> ({ 35, 36 }));
        EXPECT_EQ (processor.notesForSound (1), juce::Array<int> ({ 37, 38, 40 }));
        EXPECT_EQ (processor.notesForSound (2), juce::Array<int> ({ 39 }));
        EXPECT_EQ (processor.notesForSound (3), juce::Array<int> ({ 42, 44 }));
        EXPECT_EQ (processor.notesForSound (4), juce::Array<int> ({ 46 }));
        EXPECT_EQ (processor.noteEntry (36), 0x00800001u);
        EXPECT_EQ (processor.getKeysPad(), -1);
        EXPECT_EQ (processor.getKeysLow(), 60);
        EXPECT_EQ (processor.getKeysHigh(), 84);
        EXPECT_EQ (processor.getKeysRoot(), 60);
        EXPECT_EQ (processor.getLearnTarget(), -1);
        EXPECT_GE (processor.getNotesVersion(), 1);
    }

    TEST_F (NoteMapTest, ClearAndResetBumpTheVersionAndResetLeavesLearning)
    {
        processor.setLearnTarget (3);
        processor.setKeysPad (2);
        // Read after the two setters, so the differences below count only the clear and the reset.
        // The reset adds a single step even though it restores the notes and switches the keys off
        // together. The learn target is not part of what it restores.
        auto version = processor.getNotesVersion();

        processor.clearNotes (1);
        EXPECT_TRUE (processor.notesForSound (1).isEmpty());
        EXPECT_EQ (processor.notesForSound (0).size(), 2);
        EXPECT_EQ (processor.getNotesVersion(), version + 1);

        processor.resetNotesToDefaults();
        EXPECT_EQ (processor.notesForSound (1), juce::Array<int> ({ 37, 38, 40 }));
        EXPECT_EQ (processor.getKeysPad(), -1);
        EXPECT_EQ (processor.getLearnTarget(), 3);
        EXPECT_EQ (processor.getNotesVersion(), version + 2);
    }

    //==============================================================================
    struct LoadCase
    {
        const char* label;
        const char* xml;
        // The note to look up after loading, followed by the packed entry expected there, where 0
        // means unmapped.
        int note;
        juce::uint32 entry;
        int keysPad, keysLow, keysHigh, keysRoot;
    };

    class NotesLoading : public NoteMapTest, public ::testing::WithParamInterface<LoadCase>
    {};

    // Note 36 is mapped by default, so finding 0 there shows that the old entries were dropped,
    // even when the new tree holds no usable note. The version rises by one per load, however many
    // children were stored or skipped.
    TEST_P (NotesLoading, ClampsAndSkipsAsDocumented)
    {
        const auto& c = GetParam();
        const auto version = processor.getNotesVersion();

        loadXml (c.xml);

        EXPECT_EQ (processor.noteEntry (c.note), c.entry);
        EXPECT_EQ (processor.noteEntry (36), 0u) << "loading replaces the whole map";
        EXPECT_EQ (processor.getKeysPad(), c.keysPad);
        EXPECT_EQ (processor.getKeysLow(), c.keysLow);
        EXPECT_EQ (processor.getKeysHigh(), c.keysHigh);
        EXPECT_EQ (processor.getKeysRoot(), c.keysRoot);
        EXPECT_EQ (processor.getNotesVersion(), version + 1);
    }

    // A note or pad out of range is skipped, not clamped: note 128 is checked at 127 and note -1
    // at 0, where clamping would have left an entry. Keys values are clamped instead, such as 200
    // to 127 and pad 9 to 4, and a low end above the high end is kept. A stored offset is neither
    // skipped nor clamped: 200 keeps its low byte and reads as -56.
    INSTANTIATE_TEST_SUITE_P (
        NoteMap, NotesLoading,
        ::testing::Values (
            LoadCase { "PadFiveSkipped", "<NOTES><NOTE note='50' pad='5'/></NOTES>", 50, 0u, -1, 60, 84, 60 },
            LoadCase { "PadMinusOneSkipped", "<NOTES><NOTE note='50' pad='-1'/></NOTES>", 50, 0u, -1, 60, 84, 60 },
            LoadCase { "PadMissingSkipped", "<NOTES><NOTE note='50'/></NOTES>", 50, 0u, -1, 60, 84, 60 },
            LoadCase { "Note128Skipped", "<NOTES><NOTE note='128' pad='1'/></NOTES>", 127, 0u, -1, 60, 84, 60 },
            LoadCase { "NoteMinusOneSkipped", "<NOTES><NOTE note='-1' pad='1'/></NOTES>", 0, 0u, -1, 60, 84, 60 },
            LoadCase { "OtherChildSkipped", "<NOTES><NOTEX note='50' pad='1'/></NOTES>", 50, 0u, -1, 60, 84, 60 },
            LoadCase { "MissingVariantAndSemitonesReadAsZero", "<NOTES><NOTE note='50' pad='2'/></NOTES>", 50,
                       0x00800003u, -1, 60, 84, 60 },
            LoadCase { "VariantAndOffsetKept", "<NOTES><NOTE note='0' pad='4' variant='7' semitones='12'/></NOTES>", 0,
                       0x008C0705u, -1, 60, 84, 60 },
            LoadCase { "Semitones200StoredAsMinus56", "<NOTES><NOTE note='127' pad='0' semitones='200'/></NOTES>", 127,
                       0x00480001u, -1, 60, 84, 60 },
            LoadCase { "LaterChildReplacesEarlier", "<NOTES><NOTE note='50' pad='1'/><NOTE note='50' pad='3'/></NOTES>",
                       50, 0x00800004u, -1, 60, 84, 60 },
            LoadCase { "KeysPadNineBecomesFour", "<NOTES keysPad='9'/>", 36, 0u, 4, 60, 84, 60 },
            LoadCase { "KeysPadMinusSevenBecomesOff", "<NOTES keysPad='-7'/>", 36, 0u, -1, 60, 84, 60 },
            LoadCase { "KeysLow200Becomes127", "<NOTES keysPad='1' keysLow='200'/>", 36, 0u, 1, 127, 84, 60 },
            LoadCase { "KeysRootMinusThreeBecomesZero", "<NOTES keysRoot='-3' keysHigh='-40'/>", 36, 0u, -1, 60, 0, 0 },
            LoadCase { "KeysKeptWhenInRange", "<NOTES keysPad='3' keysLow='84' keysHigh='60' keysRoot='72'/>", 36, 0u,
                       3, 84, 60, 72 }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    // The keys values are moved away from their defaults first, so a load that fell back to the
    // defaults would show. The three trees are one with the wrong tag but usable content, an empty
    // one of another type and an invalid one.
    TEST_F (NoteMapTest, TreeOfAnotherTypeChangesNothingNotEvenTheVersion)
    {
        processor.setKeysPad (2);
        processor.setKeysRoot (70);
        const auto before = entries();
        const auto version = processor.getNotesVersion();

        loadXml ("<NOTESX keysPad='0'><NOTE note='1' pad='1'/></NOTESX>");
        processor.loadNotes (juce::ValueTree ("DefaultNotes"));
        processor.loadNotes ({});

        EXPECT_EQ (entries(), before);
        EXPECT_EQ (processor.getKeysPad(), 2);
        EXPECT_EQ (processor.getKeysRoot(), 70);
        EXPECT_EQ (processor.getNotesVersion(), version);
    }

    // A keys pad out of range goes to the nearest legal value, 9 to 4 and -7 to -1. A learn target
    // of 5 becomes -1 instead, so a bad target leaves learning off rather than teaching notes to
    // the last pad.
    TEST_F (NoteMapTest, SettersClampAsLoadingDoes)
    {
        // The editor's boxes only offer legal values, but a host script or a future caller may not.
        processor.setKeysPad (9);
        processor.setKeysLow (200);
        processor.setKeysHigh (-5);
        processor.setKeysRoot (128);
        EXPECT_EQ (processor.getKeysPad(), 4);
        EXPECT_EQ (processor.getKeysLow(), 127);
        EXPECT_EQ (processor.getKeysHigh(), 0);
        EXPECT_EQ (processor.getKeysRoot(), 127);

        processor.setKeysPad (-7);
        EXPECT_EQ (processor.getKeysPad(), -1);

        processor.setLearnTarget (5);
        EXPECT_EQ (processor.getLearnTarget(), -1);
        processor.setLearnTarget (2);
        EXPECT_EQ (processor.getLearnTarget(), 2);
    }

    // Variant 255 and the offsets -128 and 127 are the limits of their packed bytes. The low end
    // of 90 above the high end of 70 must also come back as it was, not sorted.
    TEST_F (NoteMapTest, NotesTreeRoundTripsThroughAnotherInstance)
    {
        loadXml ("<NOTES keysPad='2' keysLow='90' keysHigh='70' keysRoot='80'>"
                 "<NOTE note='0' pad='4' variant='255' semitones='-128'/>"
                 "<NOTE note='64' pad='1' variant='3' semitones='127'/>"
                 "<NOTE note='127' pad='0'/></NOTES>");

        auto tree = processor.makeNotesTree();
        EXPECT_EQ (tree.getType().toString(), "NOTES");
        ASSERT_EQ (tree.getNumChildren(), 3);
        EXPECT_EQ ((int) tree.getChild (1).getProperty ("note"), 64);
        EXPECT_EQ ((int) tree.getChild (1).getProperty ("semitones"), 127);

        KitProcessor other;
        other.loadNotes (tree);

        EXPECT_EQ (other.noteEntry (0), NoteMap::pack (4, 255, -128));
        EXPECT_EQ (other.noteEntry (64), NoteMap::pack (1, 3, 127));
        EXPECT_EQ (other.noteEntry (127), NoteMap::pack (0, 0, 0));
        EXPECT_EQ (other.getKeysPad(), 2);
        EXPECT_EQ (other.getKeysLow(), 90);
        EXPECT_EQ (other.getKeysHigh(), 70);
        EXPECT_EQ (other.getKeysRoot(), 80);
    }

    TEST_F (NoteMapTest, DefaultTreeIsNineNotesWithKeysOff)
    {
        auto xml = processor.makeNotesTree().createXml();
        ASSERT_NE (xml, nullptr);

        // The fallback 99 tells a missing attribute from one that was written as 0 or -1, so the
        // tree must spell out zero pads, variants and offsets too.
        EXPECT_EQ (xml->getIntAttribute ("keysPad", 99), -1);
        EXPECT_EQ (xml->getIntAttribute ("keysLow"), 60);
        EXPECT_EQ (xml->getIntAttribute ("keysHigh"), 84);
        EXPECT_EQ (xml->getIntAttribute ("keysRoot"), 60);
        ASSERT_EQ (xml->getNumChildElements(), 9);

        auto* first = xml->getFirstChildElement();
        EXPECT_TRUE (first->hasTagName ("NOTE"));
        EXPECT_EQ (first->getIntAttribute ("note"), 35);
        EXPECT_EQ (first->getIntAttribute ("pad", 99), 0);
        EXPECT_EQ (first->getIntAttribute ("variant", 99), 0);
        EXPECT_EQ (first->getIntAttribute ("semitones", 99), 0);
    }

    //==============================================================================
    TEST_F (NoteMapTest, KeysRangePlaysItsPadTransposedAndTheMapOutsideIt)
    {
        processor.setKeysPad (1);
        processor.setKeysRoot (60);
        processor.setKeysLow (60);
        processor.setKeysHigh (84);

        // Five note-ons give four triggers. Notes 62, 60 and 84 lie in the range, both ends
        // included, and play pad 1 at note minus root, so 62 gives 2 and 84 gives 24. Note 36
        // falls through to the map, and 85 is neither in the range nor mapped. The note-off for 62
        // goes through the range as well and releases pad 1.
        play ({ on (62), on (36), on (60), on (84), on (85), off (62) });

        const auto triggers = engine->eventsOf (Call::trigger);
        ASSERT_EQ (triggers.size(), 4u);
        EXPECT_EQ (triggers[0].sound, 1);
        EXPECT_FLOAT_EQ (triggers[0].semitones, 2.0f);
        EXPECT_EQ (triggers[1].sound, 0);
        EXPECT_FLOAT_EQ (triggers[1].semitones, 0.0f);
        EXPECT_EQ (triggers[2].sound, 1);
        EXPECT_FLOAT_EQ (triggers[2].semitones, 0.0f);
        EXPECT_EQ (triggers[3].sound, 1);
        EXPECT_FLOAT_EQ (triggers[3].semitones, 24.0f);

        const auto releases = engine->eventsOf (Call::release);
        ASSERT_EQ (releases.size(), 1u);
        EXPECT_EQ (releases[0].sound, 1);
    }

    // The range runs from the smaller end to the larger, here 30 to 46 inclusive. It wins over the
    // map's entry for 36, which plays at 36 - 40 = -4. Note 29 is outside the range and has no
    // default entry, so it resolves to nothing.
    TEST_F (NoteMapTest, KeysRangeWorksWithItsEndsSwappedAndOverridesTheMap)
    {
        processor.setKeysPad (4);
        processor.setKeysLow (46);
        processor.setKeysHigh (30);
        processor.setKeysRoot (40);

        ASSERT_TRUE (processor.resolveNote (36).has_value());
        EXPECT_EQ (processor.resolveNote (36)->pad, 4);
        EXPECT_EQ (processor.resolveNote (36)->semitones, -4);
        EXPECT_EQ (processor.resolveNote (30)->pad, 4);
        EXPECT_FALSE (processor.resolveNote (29).has_value());
        EXPECT_EQ (processor.noteEntry (36), 0x00800001u) << "the map itself is untouched";

        // With the keys off, note 36 gets its own pad back, since the range left the entry in
        // place.
        processor.setKeysPad (-1);
        EXPECT_EQ (processor.resolveNote (36)->pad, 0);
    }

    TEST_F (NoteMapTest, StoredOffsetTransposesThatNote)
    {
        // No keys pad is given, so the 12 semitones can come only from the entry itself.
        loadXml ("<NOTES><NOTE note='50' pad='2' variant='3' semitones='12'/></NOTES>");

        play ({ on (50) });

        const auto triggers = engine->eventsOf (Call::trigger);
        ASSERT_EQ (triggers.size(), 1u);
        EXPECT_EQ (triggers[0].sound, 2);
        EXPECT_EQ (triggers[0].variant, 3);
        EXPECT_FLOAT_EQ (triggers[0].semitones, 12.0f);
    }

    // The first note-on takes 36 away from pad 0 and the second adds 100, each raising the version
    // by one. A learned entry has variant 0 and no offset. It is stored before the note is
    // resolved, so the same note-on already triggers pad 2. The target stays set, so further notes
    // go to the same pad.
    TEST_F (NoteMapTest, LearningMovesTheNoteToThePadAndPlaysItAtOnce)
    {
        processor.setLearnTarget (2);
        const auto version = processor.getNotesVersion();

        play ({ on (36), off (36), on (100) });

        EXPECT_EQ (processor.noteEntry (36), NoteMap::pack (2, 0, 0));
        EXPECT_EQ (processor.notesForSound (0), juce::Array<int> ({ 35 }));
        EXPECT_EQ (processor.notesForSound (2), juce::Array<int> ({ 36, 39, 100 }));
        EXPECT_EQ (processor.getNotesVersion(), version + 2) << "note-offs learn nothing";
        EXPECT_EQ (processor.getLearnTarget(), 2);

        const auto triggers = engine->eventsOf (Call::trigger);
        ASSERT_EQ (triggers.size(), 2u);
        EXPECT_EQ (triggers[0].sound, 2);
        EXPECT_EQ (triggers[1].sound, 2);
        EXPECT_EQ (processor.hitCount (2), 2);
        EXPECT_EQ (processor.hitCount (0), 0);
    }

    // Learning writes to the map, while playing asks the keys range first. Note 62 lies in the
    // default range of 60 to 84, so pad 1 sounds although the entry now names pad 3.
    TEST_F (NoteMapTest, LearningInsideTheKeysRangeStoresTheNoteButKeysStillPlay)
    {
        processor.setKeysPad (1);
        processor.setLearnTarget (3);

        play ({ on (62) });

        EXPECT_EQ (processor.noteEntry (62), NoteMap::pack (3, 0, 0));
        const auto triggers = engine->eventsOf (Call::trigger);
        ASSERT_EQ (triggers.size(), 1u);
        EXPECT_EQ (triggers[0].sound, 1);
    }

    // Target 7 is out of range and counts as no target, so neither the mapped note 36 nor the
    // unmapped note 90 changes an entry.
    TEST_F (NoteMapTest, NoLearningWithoutAValidTarget)
    {
        processor.setLearnTarget (7);
        const auto before = entries();
        const auto version = processor.getNotesVersion();

        play ({ on (36), on (90) });

        EXPECT_EQ (entries(), before);
        EXPECT_EQ (processor.getNotesVersion(), version);
    }

    //==============================================================================
    TEST_F (NoteMapTest, SavedDefaultNotesComeBackInANewInstance)
    {
        thrumwell_test::clearTemporaryHome();

        processor.clearNotes (0);
        loadXml ("<NOTES keysPad='3' keysLow='48' keysHigh='72' keysRoot='55'>"
                 "<NOTE note='20' pad='0' variant='9' semitones='-7'/><NOTE note='38' pad='1'/></NOTES>");

        ASSERT_TRUE (processor.saveDefaultNotes());

        auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                        .getChildFile ("Varnhollow/Thrumwell/DefaultNotes.xml");
        EXPECT_EQ (processor.defaultNotesFile(), file);
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml"));

        // Built after the save, because it takes the file in without any load call. Note 36 comes
        // out unmapped, so the file replaces the kit defaults rather than adding to them.
        KitProcessor fresh;
        EXPECT_EQ (fresh.noteEntry (20), NoteMap::pack (0, 9, -7));
        EXPECT_EQ (fresh.noteEntry (38), NoteMap::pack (1, 0, 0));
        EXPECT_EQ (fresh.noteEntry (36), 0u);
        EXPECT_EQ (fresh.getKeysPad(), 3);
        EXPECT_EQ (fresh.getKeysLow(), 48);
        EXPECT_EQ (fresh.getKeysHigh(), 72);
        EXPECT_EQ (fresh.getKeysRoot(), 55);

        // Also covers the notes absent from the file, which must be unmapped in both processors.
        for (int note = 0; note < 128; ++note)
            EXPECT_EQ (fresh.noteEntry (note), processor.noteEntry (note)) << note;
    }

    struct DefaultFileCase
    {
        const char* label;
        const char* contents;
    };

    class UnusableDefaultNotes : public NoteMapTest, public ::testing::WithParamInterface<DefaultFileCase>
    {};

    // The fixture's own processor exists before the file is written, so a second one has to be
    // built to meet it. The create call also makes any missing parent folders.
    TEST_P (UnusableDefaultNotes, LeaveTheKitDefaults)
    {
        thrumwell_test::clearTemporaryHome();
        const auto* contents = GetParam().contents; // raw bytes: some cases are not valid UTF-8
        const auto length = std::strlen (contents);
        ASSERT_TRUE (processor.defaultNotesFile().create().wasOk());
        // The empty case skips the write, because replaceWithData deletes the file when given zero
        // bytes, and the test would then cover a missing file instead of an empty one.
        ASSERT_TRUE (length == 0 || processor.defaultNotesFile().replaceWithData (contents, length));

        KitProcessor fresh;
        EXPECT_EQ (fresh.notesForSound (0), juce::Array<int> ({ 35, 36 }));
        EXPECT_EQ (fresh.notesForSound (4), juce::Array<int> ({ 46 }));
        EXPECT_EQ (fresh.getKeysPad(), -1);
    }

    // Several cases set keysPad to 2 or map note 36 to pad 3, so a file applied in part would
    // show. The byte 0xF0 opens a four-byte UTF-8 sequence, which '<' cannot continue. The entity
    // e refers to itself, so expanding it would have no end.
    INSTANTIATE_TEST_SUITE_P (
        NoteMap, UnusableDefaultNotes,
        ::testing::Values (DefaultFileCase { "OtherRoot", "<MAP keysPad='2'><NOTE note='36' pad='3'/></MAP>" },
                           DefaultFileCase { "NotXml", "36=3" },
                           DefaultFileCase { "InvalidUtf8",
                                             "<NOTES keysPad='2'><NOTE note='36' pad='3'/>\xF0</NOTES>" },
                           DefaultFileCase { "EntityDefinitions",
                                             "<!DOCTYPE NOTES [<!ENTITY e '&e;'>]><NOTES keysPad='2'>&e;</NOTES>" },
                           DefaultFileCase { "Empty", "" }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });
} // namespace

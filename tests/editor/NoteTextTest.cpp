#include "editor/NoteText.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String dot (juce::CharPointer_UTF8 ("   \xc2\xb7   FL "));

    struct LabelCase
    {
        int note;
        const char* expected;
    };

    class NoteLabel : public ::testing::TestWithParam<LabelCase>
    {};
} // namespace

TEST_P (NoteLabel, NamesTheNoteInBothOctaveConventions)
{
    const auto& c = GetParam();
    EXPECT_EQ (NoteText::noteLabel (c.note), juce::String (juce::CharPointer_UTF8 (c.expected)));
}

INSTANTIATE_TEST_SUITE_P (Notes, NoteLabel,
                          ::testing::Values (LabelCase { 36, "C1   \xc2\xb7   FL C3" },
                                             LabelCase { 60, "C3   \xc2\xb7   FL C5" },
                                             LabelCase { 61, "C#3   \xc2\xb7   FL C#5" },
                                             LabelCase { 0, "C-2   \xc2\xb7   FL C0" },
                                             LabelCase { 127, "G8   \xc2\xb7   FL G10" }));

TEST (NoteNames, AreEmptyOutsideTheMidiRange)
{
    EXPECT_EQ (NoteText::noteName (-1), "");
    EXPECT_EQ (NoteText::noteName (128), "");
    EXPECT_EQ (NoteText::flNoteName (36), "C3");
}

namespace
{
    struct SummaryCase
    {
        const char* label;
        std::vector<std::pair<int, int>> notes;
        int keysPad, keysLow, keysHigh;
        int sound;
        juce::String expected;
    };

    class PadNoteSummary : public ::testing::TestWithParam<SummaryCase>
    {};
} // namespace

TEST_P (PadNoteSummary, ShowsWhatPlaysTheSound)
{
    const auto& c = GetParam();
    KitProcessor processor;
    juce::ValueTree tree ("NOTES", { { "keysPad", c.keysPad }, { "keysLow", c.keysLow }, { "keysHigh", c.keysHigh } });
    for (const auto& [note, sound] : c.notes)
        tree.appendChild (juce::ValueTree ("NOTE", { { "note", note }, { "pad", sound } }), nullptr);
    processor.loadNotes (tree);

    EXPECT_EQ (NoteText::padNoteSummary (processor, c.sound), c.expected);
}

INSTANTIATE_TEST_SUITE_P (
    Pads, PadNoteSummary,
    ::testing::Values (
        SummaryCase { "DefaultNoteAloneHasNoSuffix", { { 36, 0 } }, -1, 60, 84, 0, "C1" + dot + "C3" },
        SummaryCase { "DefaultNoteIsPreferredOverALowerOne",
                      { { 35, 0 }, { 36, 0 } },
                      -1,
                      60,
                      84,
                      0,
                      "C1" + dot + "C3   +1" },
        SummaryCase { "LowestNoteWhenTheDefaultIsNotMapped",
                      { { 50, 1 }, { 41, 1 }, { 70, 1 } },
                      -1,
                      60,
                      84,
                      1,
                      "F1" + dot + "F3   +2" },
        SummaryCase { "NoNotes", { { 36, 0 } }, -1, 60, 84, 2, "No notes" },
        SummaryCase { "KeysRange", { { 36, 0 } }, 0, 48, 72, 0, "Keys C2 - C4" },
        SummaryCase { "KeysRangeAscendingWhenFromIsAboveTo", {}, 3, 72, 48, 3, "Keys C2 - C4" },
        SummaryCase { "KeysModeOfAnotherSoundLeavesThisOne", { { 38, 1 } }, 0, 30, 50, 1, "D1" + dot + "D3" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

namespace
{
    struct ListCase
    {
        const char* label;
        juce::Array<int> notes;
        int limit;
        const char* expected;
    };

    class FormatNoteList : public ::testing::TestWithParam<ListCase>
    {};
} // namespace

TEST_P (FormatNoteList, ListsUpToTheLimit)
{
    const auto& c = GetParam();
    EXPECT_EQ (NoteText::formatNoteList (c.notes, c.limit), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Lists, FormatNoteList,
                          ::testing::Values (ListCase { "Empty", {}, 6, "(no notes)" },
                                             ListCase { "One", { 36 }, 6, "C1" },
                                             ListCase { "AllWithinTheLimit", { 35, 36, 37 }, 3, "B0, C1, C#1" },
                                             ListCase { "MoreThanTheLimit",
                                                        { 30, 31, 32, 33, 34, 35, 36, 37 },
                                                        6,
                                                        "F#0, G0, G#0, A0, A#0, B0 and 2 more" },
                                             ListCase { "TooltipLimit", { 0, 127 }, 24, "C-2, G8" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });

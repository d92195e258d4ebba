#include "WavTestSupport.h"
#include "editor/WavExport.h"
#include "presets/AtomicFile.h"
#include "processor/KitProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

using namespace editor_test;

namespace
{
    constexpr float quantum24 = 1.0f / 8388608.0f;

    juce::AudioBuffer<float> kickHit()
    {
        KitProcessor processor;
        return processor.renderOffline (0, true, WavExport::exportSampleRate, WavExport::exportMaxSeconds);
    }

    /** Holds the process's file size limit low while it lives, the way a full disk stops a
        write part way: root cannot write past it either. */
    class FileSizeLimit
    {
    public:
        explicit FileSizeLimit (rlim_t bytes)
        {
            ::getrlimit (RLIMIT_FSIZE, &saved);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
            rlimit limit = saved;
            limit.rlim_cur = bytes;
            ::setrlimit (RLIMIT_FSIZE, &limit);
        }

        ~FileSizeLimit()
        {
            ::setrlimit (RLIMIT_FSIZE, &saved);
            std::signal (SIGXFSZ, previousHandler);
        }

    private:
        rlimit saved {};
        void (*previousHandler) (int) = nullptr;
    };
} // namespace

TEST (ExportFileName, UsesThePresetsOwnNameAndLegalCharacters)
{
    EXPECT_EQ (WavExport::exportFileName ("Factory/Dusty Room", "Kick"), "Dusty Room - Kick.wav");
    EXPECT_EQ (WavExport::exportFileName ("Init", "Open Hat"), "Init - Open Hat.wav");
    EXPECT_EQ (WavExport::exportFileName ("A/B/What? <Now>: \"1|2*\"", "Clap"), "What Now 12 - Clap.wav");
    EXPECT_LE (WavExport::exportFileName (juce::String::repeatedString ("x", 300), "Kick").length(), 128);
}

TEST (PresetFileName, FollowsTheSameRulesForANameOfThePresetAlone)
{
    EXPECT_EQ (WavExport::presetFileName ("Factory/Jungle", ".sfz"), "Jungle.sfz");
    EXPECT_EQ (WavExport::presetFileName ("..", ".sfz"), "Preset.sfz");
    EXPECT_EQ (WavExport::presetFileName ("Mine/", ".sfz"), "Preset.sfz");
    EXPECT_EQ (WavExport::presetFileName (" .x", ".sfz"), "x.sfz");

    const auto cjk =
        WavExport::presetFileName (juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\xbc\x93"), 75), ".sfz");
    EXPECT_LE ((int) cjk.getNumBytesAsUTF8(), AtomicFile::maxNameBytes);
    EXPECT_TRUE (cjk.endsWith (".sfz"));
}

struct HiddenOrLongName
{
    const char* label;
    juce::String preset;
    juce::String expectedStart; // what the name starts with; it always ends in " - Kick.wav" or is "Kick.wav"
};

class ExportFileNames : public ::testing::TestWithParam<HiddenOrLongName>
{};

TEST_P (ExportFileNames, NeverStartWithADotOrASpaceAndFitTheirTemporary)
{
    const auto& c = GetParam();
    const auto name = WavExport::exportFileName (c.preset, "Kick");

    EXPECT_TRUE (name.startsWith (c.expectedStart)) << name;
    EXPECT_TRUE (name == "Kick.wav" || name.endsWith (" - Kick.wav")) << name;
    EXPECT_FALSE (name.startsWithChar ('.') || name.startsWithChar (' ')) << name;
    EXPECT_LE (name.length(), 128);
    EXPECT_LE ((int) name.getNumBytesAsUTF8(), AtomicFile::maxNameBytes);

    // The name, written the way every export is, really lands on disk.
    const auto folder = freshFolder ("names");
    juce::AudioBuffer<float> tiny (2, 16);
    tiny.clear();
    ASSERT_TRUE (WavExport::writeWav (tiny, folder.getChildFile (name), 44100.0)) << name;
    EXPECT_EQ (namesIn (folder), juce::StringArray (name));
}

INSTANTIATE_TEST_SUITE_P (
    Names, ExportFileNames,
    ::testing::Values (
        HiddenOrLongName { "DotDot", "..", "Kick.wav" }, HiddenOrLongName { "LeadingDot", ".hidden", "hidden - " },
        HiddenOrLongName { "FolderOnly", "Ends with/", "Kick.wav" },
        HiddenOrLongName { "LeadingSpaces", "Mine/  . spaced", "spaced - " },
        // 75 three-byte characters are 225 bytes in 75 characters.
        HiddenOrLongName { "Cjk", juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\xbc\x93"), 75),
                           juce::String::fromUTF8 ("\xe9\xbc\x93") },
        HiddenOrLongName { "Accented", juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 300),
                           juce::String::fromUTF8 ("\xc3\xa9") }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST (WriteNewWav, GivesEachDifferentRenderAFileOfItsOwnAndReusesAnUnchangedOne)
{
    const auto folder = freshFolder ("new-wav");
    juce::AudioBuffer<float> a (2, 64), b (2, 64);
    a.clear();
    b.clear();
    b.setSample (0, 3, 0.5f);

    // An export of the same name is there already: it is never replaced.
    ASSERT_TRUE (WavExport::writeWav (b, folder.getChildFile ("Init - Kick.wav"), 44100.0));
    const auto exported = folder.getChildFile ("Init - Kick.wav").loadFileAsString();

    const auto first = WavExport::writeNewWav (a, folder, "Init - Kick.wav", 44100.0);
    EXPECT_EQ (first.getFileName(), "Init - Kick (2).wav");
    EXPECT_EQ (WavExport::writeNewWav (a, folder, "Init - Kick.wav", 44100.0), first);

    const auto second = WavExport::writeNewWav (b, folder, "Init - Kick.wav", 44100.0);
    EXPECT_EQ (second.getFileName(), "Init - Kick (3).wav");
    EXPECT_EQ (folder.getChildFile ("Init - Kick.wav").loadFileAsString(), exported);
    EXPECT_EQ (largestDifference (readWav (first).audio, a), 0.0f);
    EXPECT_LE (largestDifference (readWav (second).audio, b), quantum24);
    EXPECT_EQ (namesIn (folder),
               juce::StringArray ({ "Init - Kick (2).wav", "Init - Kick (3).wav", "Init - Kick.wav" }));
}

TEST (ExportsFolder, IsUnderDocumentsAndIsCreated)
{
    const auto folder = WavExport::exportsFolder ("Thrumwell");
    EXPECT_EQ (folder, thrumwell_test::temporaryHome().getChildFile ("Documents/Varnhollow/Thrumwell/Exports"));
    EXPECT_TRUE (folder.isDirectory());
}

TEST (WriteWav, WritesTwentyFourBitStereoThatReadsBackAsTheRender)
{
    const auto hit = kickHit();
    ASSERT_EQ (hit.getNumChannels(), 2);
    ASSERT_GT (hit.getNumSamples(), 1000);

    const auto file = freshFolder ("write-wav").getChildFile ("Init - Kick.wav");
    ASSERT_TRUE (WavExport::writeWav (hit, file, 44100.0));

    const auto wav = readWav (file);
    ASSERT_TRUE (wav.ok);
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (wav.bitsPerSample, 24);
    EXPECT_FALSE (wav.isFloat);
    EXPECT_LE (largestDifference (wav.audio, hit), quantum24);
    EXPECT_EQ (namesIn (file.getParentDirectory()), juce::StringArray ("Init - Kick.wav")); // no temporary left
}

TEST (WriteWav, ReplacesAnExistingFile)
{
    const auto file = freshFolder ("write-wav-replace").getChildFile ("Init - Kick.wav");
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old take ", 100000)));

    ASSERT_TRUE (WavExport::writeWav (kickHit(), file, 44100.0));
    EXPECT_TRUE (readWav (file).ok);
    EXPECT_EQ (namesIn (file.getParentDirectory()).size(), 1);
}

TEST (WriteWav, RefusesAnEmptyRender)
{
    const auto file = freshFolder ("write-wav-empty").getChildFile ("Nothing.wav");
    EXPECT_FALSE (WavExport::writeWav ({}, file, 44100.0));
    EXPECT_FALSE (WavExport::writeWav (juce::AudioBuffer<float> (2, 0), file, 44100.0));
    EXPECT_FALSE (file.exists());
}

namespace
{
    enum class Obstacle
    {
        fullDisk, // the data stops part way
        folderInTheWay, // a folder (with something in it) has the file's name
        readOnlyFile, // the old file is write-protected
        readOnlyFolder, // nothing can be created beside it
        missingFolder // the destination's folder is not there
    };

    struct FailureCase
    {
        const char* label;
        Obstacle obstacle;
        bool rootCanBypass;
    };

    class FailedWrite : public ::testing::TestWithParam<FailureCase>
    {};
} // namespace

TEST_P (FailedWrite, KeepsWhatWasThereBefore)
{
    const auto& c = GetParam();
    if (c.rootCanBypass && runningAsRoot())
        GTEST_SKIP() << "root ignores file permissions";

    const auto folder = freshFolder (juce::String ("failed-write-") + c.label);
    auto file = folder.getChildFile ("Init - Kick.wav");
    const juce::String oldTake ("the take the user kept");
    const auto hit = kickHit();
    ASSERT_GT (hit.getNumSamples() * 6, 40000);

    switch (c.obstacle)
    {
        case Obstacle::fullDisk:
            ASSERT_TRUE (file.replaceWithText (oldTake));
            {
                FileSizeLimit limit (20000);
                EXPECT_FALSE (WavExport::writeWav (hit, file, 44100.0));
            }
            break;

        case Obstacle::folderInTheWay:
            ASSERT_TRUE (file.createDirectory());
            ASSERT_TRUE (file.getChildFile ("inside.txt").replaceWithText (oldTake));
            EXPECT_FALSE (WavExport::writeWav (hit, file, 44100.0));
            EXPECT_TRUE (file.isDirectory());
            file = file.getChildFile ("inside.txt");
            break;

        case Obstacle::readOnlyFile:
            ASSERT_TRUE (file.replaceWithText (oldTake));
            ASSERT_TRUE (file.setReadOnly (true));
            EXPECT_FALSE (WavExport::writeWav (hit, file, 44100.0));
            file.setReadOnly (false);
            break;

        case Obstacle::readOnlyFolder:
            ASSERT_TRUE (file.replaceWithText (oldTake));
            ASSERT_TRUE (folder.setReadOnly (true));
            EXPECT_FALSE (WavExport::writeWav (hit, file, 44100.0));
            folder.setReadOnly (false);
            break;

        case Obstacle::missingFolder:
            folder.deleteRecursively();
            EXPECT_FALSE (WavExport::writeWav (hit, file, 44100.0));
            EXPECT_FALSE (folder.exists());
            return;
    }

    EXPECT_EQ (file.loadFileAsString(), oldTake);
    EXPECT_EQ (namesIn (folder).size(), 1) << namesIn (folder).joinIntoString (", "); // no temporary left
}

INSTANTIATE_TEST_SUITE_P (Obstacles, FailedWrite,
                          ::testing::Values (FailureCase { "FullDisk", Obstacle::fullDisk, false },
                                             FailureCase { "FolderInTheWay", Obstacle::folderInTheWay, false },
                                             FailureCase { "ReadOnlyFile", Obstacle::readOnlyFile, true },
                                             FailureCase { "ReadOnlyFolder", Obstacle::readOnlyFolder, true },
                                             FailureCase { "MissingFolder", Obstacle::missingFolder, false }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });

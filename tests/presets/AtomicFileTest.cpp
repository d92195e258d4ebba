#include "presets/AtomicFile.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    class AtomicFileTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            thrumwell_test::clearTemporaryHome();
            folder = thrumwell_test::temporaryHome().getChildFile ("files");
            ASSERT_TRUE (AtomicFile::createFolder (folder));
        }

        bool write (const juce::File& file, const juce::String& text)
        {
            return AtomicFile::replaceWithData (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        int hiddenFiles() const { return folder.findChildFiles (juce::File::findFiles, false, ".*").size(); }

        juce::File folder;
    };

    TEST_F (AtomicFileTest, ReplacesTheWholeFileAndKeepsItsPermissions)
    {
        const auto file = folder.getChildFile ("a.xml");
        ASSERT_TRUE (write (file, "a much longer first version"));
        ::chmod (file.getFullPathName().toRawUTF8(), 0600);

        ASSERT_TRUE (write (file, "second"));

        EXPECT_EQ (file.loadFileAsString(), "second");
        struct stat info;
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0600u);
        EXPECT_EQ (hiddenFiles(), 0);
    }

    TEST_F (AtomicFileTest, FailedWritesLeaveWhatWasThere)
    {
        const auto blocker = folder.getChildFile ("folder.xml");
        ASSERT_TRUE (blocker.createDirectory().wasOk());
        ASSERT_TRUE (blocker.getChildFile ("inside").replaceWithText ("keep"));

        EXPECT_FALSE (write (blocker, "text"));
        EXPECT_FALSE (write (folder.getChildFile ("missing/a.xml"), "text"));
        EXPECT_FALSE (write (juce::File(), "text"));

        const auto existing = folder.getChildFile ("existing.wav");
        ASSERT_TRUE (write (existing, "first"));
        EXPECT_FALSE (AtomicFile::createWithData (existing, "second", 6));
        EXPECT_TRUE (AtomicFile::createWithData (folder.getChildFile ("new.wav"), "new", 3));

        EXPECT_EQ (existing.loadFileAsString(), "first");
        EXPECT_EQ (folder.getChildFile ("new.wav").loadFileAsString(), "new");
        EXPECT_EQ (blocker.getChildFile ("inside").loadFileAsString(), "keep");
        EXPECT_EQ (hiddenFiles(), 0);
    }

    TEST_F (AtomicFileTest, TemporariesOfTheLongestNamesStillFit)
    {
        // 255 bytes is the most a name may have; its temporary must not be longer.
        const auto file = folder.getChildFile (juce::String::repeatedString ("a", 251) + ".wav");
        ASSERT_TRUE (write (file, "x"));
        EXPECT_EQ (file.loadFileAsString(), "x");

        const auto temporary = AtomicFile::createTemporaryBeside (file);
        ASSERT_TRUE (temporary.existsAsFile());
        EXPECT_LE (temporary.getFileName().getNumBytesAsUTF8(), 255u);
        EXPECT_TRUE (temporary.getFileName().startsWithChar ('.'));
        EXPECT_NE (AtomicFile::createTemporaryBeside (file), temporary);
    }

    struct NameCase
    {
        const char* label;
        juce::String name;
        int maxBytes;
        juce::String expected;
    };

    class AtomicFileNames : public ::testing::TestWithParam<NameCase>
    {};

    TEST_P (AtomicFileNames, AreCutInBytesOnWholeCharactersKeepingTheExtension)
    {
        const auto& c = GetParam();
        const auto cut = AtomicFile::limitNameBytes (c.name, c.maxBytes);

        EXPECT_EQ (cut, c.expected);
        EXPECT_LE ((int) cut.getNumBytesAsUTF8(), c.maxBytes);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (cut.toRawUTF8(), (int) cut.getNumBytesAsUTF8()));
    }

    INSTANTIATE_TEST_SUITE_P (
        AtomicFile, AtomicFileNames,
        ::testing::Values (NameCase { "ShortNamesStay", "Kick.wav", 200, "Kick.wav" },
                           NameCase { "AsciiIsCut", "abcdefghij.wav", 10, "abcdef.wav" },
                           // Three bytes each: 7 bytes of room hold two of them, not a part of the third.
                           NameCase { "CjkIsCutOnCharacters",
                                      juce::String::fromUTF8 ("\xe9\xbc\x93\xe9\xbc\x93\xe9\xbc\x93.wav"), 11,
                                      juce::String::fromUTF8 ("\xe9\xbc\x93\xe9\xbc\x93.wav") },
                           NameCase { "SpaceBeforeTheExtensionGoes", "ab cd.wav", 7, "ab.wav" },
                           NameCase { "NoExtension", "abcdefghij", 4, "abcd" }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });
} // namespace

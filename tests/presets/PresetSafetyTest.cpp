/*
 * Checks which preset names the manager refuses and what a save leaves on disk when it works or
 * fails. Names that would lead out of the presets folder, or are otherwise not allowed, go through
 * save, load and delete, with a real file as the target where one is needed. Ordinary names that
 * merely look similar go through the whole cycle, so the refusals can't become too broad. The
 * remaining tests overwrite files or block the write, then check the contents, the current name
 * and leftover hidden files. The code uses Linux headers and file attributes, so it builds only
 * there.
 */
#include "PresetTestHost.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using thrumwell_test::PresetTestHost;

    class PresetSafety : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            thrumwell_test::clearTemporaryHome();
            // Asked for after the clearing, so that a folder made by this call isn't wiped
            // straight away.
            folder = host.presets.presetsFolder();
        }

        // A valid preset file at an arbitrary place, to prove a hostile name can't reach it.
        static void writeValidPreset (const juce::File& file, float kickTune)
        {
            // Some targets lie in folders that don't exist yet, such as Drums.
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<Thrumwell><PARAM id=\"kickTune\" value=\"" + juce::String (kickTune)
                                  + "\"/></Thrumwell>");
        }

        PresetTestHost host;
        juce::File folder;
    };

    // Pairs a name with the file it would lead to if it were used as a path with the extension
    // added. In "Drums/../../Escape" the first ".." cancels Drums and the second leaves the
    // presets folder, hence "../Escape.twpreset".
    struct HostileName
    {
        const char* label;
        juce::String name;
        juce::String reaches; // relative to the presets folder, or absolute
    };

    class PresetNameConfinement : public PresetSafety, public ::testing::WithParamInterface<HostileName>
    {
    protected:
        // getChildFile resolves ".." segments, returns an absolute path as it is and expands a
        // leading "~" to the home folder, so one call serves every case.
        juce::File target() const { return folder.getChildFile (GetParam().reaches); }
    };

    TEST_P (PresetNameConfinement, SaveIsRefusedAndWritesNothing)
    {
        // A file already at the target would make the check for a write fail for the wrong reason.
        target().deleteFile();

        EXPECT_FALSE (host.presets.savePreset (GetParam().name));
        EXPECT_FALSE (target().exists());
        EXPECT_EQ (host.presets.currentName, "Init");
    }

    TEST_P (PresetNameConfinement, LoadIsRefusedEvenWhenAPresetSitsThere)
    {
        // 99 is not the default, so a load that got through would show in kickTune, which must
        // stay at 50.
        writeValidPreset (target(), 99.0f);

        EXPECT_FALSE (host.presets.loadPreset (GetParam().name));
        EXPECT_FLOAT_EQ (host.value ("kickTune"), 50.0f);
        EXPECT_EQ (host.presets.currentName, "Init");

        target().deleteFile();
    }

    TEST_P (PresetNameConfinement, DeleteIsRefusedAndTheFileStays)
    {
        writeValidPreset (target(), 99.0f);
        // Set directly because saving or loading would refuse this name. Being the current preset
        // must not make it deletable.
        host.presets.currentName = GetParam().name; // as restored from a host project

        EXPECT_FALSE (host.presets.deletePreset (GetParam().name));
        EXPECT_TRUE (target().existsAsFile());

        target().deleteFile();
    }

    // Called while the test cases are being built, before any SetUp has run, so it only works out
    // a path and creates nothing.
    const auto outside = [] (const char* relative)
    { return thrumwell_test::temporaryHome().getChildFile (relative).getFullPathName(); };

    // Not every case leaves the folder: "Drums/.." plus the extension is just a file called
    // "...twpreset" inside Drums, yet the name is refused for its ".." segment. The long name is
    // 26 times 10 characters plus one, 261 in all.
    INSTANTIATE_TEST_SUITE_P (
        PresetSafety, PresetNameConfinement,
        ::testing::Values (HostileName { "ParentSegment", "../Escape", "../Escape.twpreset" },
                           HostileName { "TwoParentSegments", "../../Escape", "../../Escape.twpreset" },
                           HostileName { "ParentInsideAPath", "Drums/../../Escape", "../Escape.twpreset" },
                           HostileName { "BackslashParent", "..\\Escape", "../Escape.twpreset" },
                           HostileName { "ParentAtTheEnd", "Drums/..", "Drums/...twpreset" },
                           HostileName { "ThroughTheFoldersParent", "../Presets/../../Thrumwell/Escape",
                                         "../Escape.twpreset" },
                           HostileName { "AbsolutePath", outside ("Absolute"), outside ("Absolute.twpreset") },
                           HostileName { "HomeRelativePath", "~/Escape", "~/Escape.twpreset" },
                           HostileName { "ControlCharacter", "Bad\x01Name", "Bad\x01Name.twpreset" },
                           HostileName { "NewLine", "Two\nLines", "Two\nLines.twpreset" },
                           HostileName { "LongerThanANameMayBe", juce::String::repeatedString ("folder567/", 26) + "x",
                                         juce::String::repeatedString ("folder567/", 26) + "x.twpreset" }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    class OrdinaryName : public PresetSafety, public ::testing::WithParamInterface<const char*>
    {};

    // Two dots are refused only as a whole path segment; inside, before or after other characters
    // they are part of a normal name. Each name must come back unchanged from the listing.
    TEST_P (OrdinaryName, SavesLoadsAndDeletes)
    {
        juce::String name (GetParam());

        host.set ("kickTune", 88.0f);
        ASSERT_TRUE (host.presets.savePreset (name));
        EXPECT_EQ (host.presets.currentName, name);
        EXPECT_TRUE (host.presets.presetList().contains (name));

        // Resets kickTune, so the 88 checked below has to come from the file.
        host.presets.loadInit();
        ASSERT_TRUE (host.presets.loadPreset (name));
        EXPECT_FLOAT_EQ (host.value ("kickTune"), 88.0f);

        EXPECT_TRUE (host.presets.deletePreset (name));
        EXPECT_FALSE (host.presets.presetList().contains (name));
    }

    INSTANTIATE_TEST_SUITE_P (PresetSafety, OrdinaryName,
                              ::testing::Values ("Plain", "With Spaces", "Sub/Name", "A/B/C/Deep", "Dots..Inside",
                                                 "..Leading", "Trailing.."),
                              [] (const auto& testInfo)
                              {
                                  // Keeps letters only, as test names allow no slashes, dots or
                                  // spaces: "A/B/C/Deep" becomes "ABCDeep". A new name must still
                                  // differ from the others once reduced like this.
                                  return juce::String (testInfo.param)
                                      .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                      .toStdString();
                              });

    TEST_F (PresetSafety, SuccessfulSaveReturnsTrueAndLeavesNoTemporaryFile)
    {
        ASSERT_TRUE (host.presets.savePreset ("Clean"));
        // The second save meets an existing file, the first doesn't; both must clean up.
        ASSERT_TRUE (host.presets.savePreset ("Clean"));

        // Hidden files are left out here and looked for separately below, so the one entry is the
        // preset itself.
        EXPECT_EQ (
            folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    }

    TEST_F (PresetSafety, OverwritingReplacesTheWholeFile)
    {
        host.set ("kickTune", 70.0f);
        ASSERT_TRUE (host.presets.savePreset ("Again"));
        host.set ("kickTune", 40.0f);
        ASSERT_TRUE (host.presets.savePreset ("Again"));

        auto xml = juce::parseXML (folder.getChildFile ("Again.twpreset"));
        ASSERT_NE (xml, nullptr);
        // Had the second save been added to the first, the file would hold more elements or not
        // parse at all.
        EXPECT_EQ (xml->getNumChildElements(), 89);

        host.presets.loadInit();
        ASSERT_TRUE (host.presets.loadPreset ("Again"));
        EXPECT_FLOAT_EQ (host.value ("kickTune"), 40.0f);
    }

    TEST_F (PresetSafety, WriteFailsWhenTheTargetIsAFolder)
    {
        // Gives the manager a current name that the failed save below must not replace.
        ASSERT_TRUE (host.presets.savePreset ("Kept"));
        auto blocker = folder.getChildFile ("Blocked.twpreset");
        ASSERT_TRUE (blocker.createDirectory().wasOk());
        // With a file inside, the check below shows that the folder wasn't removed to make way for
        // the preset.
        ASSERT_TRUE (blocker.getChildFile ("inside.txt").replaceWithText ("keep me"));

        EXPECT_FALSE (host.presets.savePreset ("Blocked"));
        EXPECT_EQ (host.presets.currentName, "Kept");
        EXPECT_EQ (blocker.getChildFile ("inside.txt").loadFileAsString(), "keep me");
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    }

    // The save would need a folder where a plain file already stands, and must not replace that
    // file to get one.
    TEST_F (PresetSafety, WriteFailsWhenTheFolderPartIsAFile)
    {
        ASSERT_TRUE (folder.getChildFile ("NotAFolder").replaceWithText ("plain file"));

        EXPECT_FALSE (host.presets.savePreset ("NotAFolder/Inside"));
        EXPECT_EQ (host.presets.currentName, "Init");
        EXPECT_EQ (folder.getChildFile ("NotAFolder").loadFileAsString(), "plain file");
    }

    // Makes a folder unwritable for the test's lifetime. Root ignores permission bits, so
    // there the immutable attribute is used where the file system has one.
    class UnwritableFolder
    {
    public:
        // Permission bits come first, and the attribute is tried only if a file can still be
        // created. If neither works the object still exists, so the user has to ask isWritable().
        explicit UnwritableFolder (const juce::File& f)
            : folder (f)
        {
            ::chmod (path(), 0555);

            if (isWritable())
                setImmutable (true);
        }

        // The attribute has to go first, since an immutable folder refuses a change of mode. Left
        // in place, it would also stop later tests from clearing the temporary home.
        ~UnwritableFolder()
        {
            if (immutable)
                setImmutable (false);

            ::chmod (path(), 0755);
        }

        // Really creates a file, because the mode bits don't tell what root may do. The probe is
        // deleted so it can't disturb checks on the folder's contents.
        bool isWritable() const
        {
            auto probe = folder.getChildFile ("probe");
            const bool ok = probe.create().wasOk();
            probe.deleteFile();
            return ok;
        }

    private:
        // The path string belongs to the folder member, so the pointer stays valid for as long as
        // this object does.
        const char* path() const { return folder.getFullPathName().toRawUTF8(); }

        void setImmutable (bool on)
        {
            // Opening for reading still works after the mode change, as 0555 takes away only the
            // write bits.
            const int fd = ::open (path(), O_RDONLY | O_DIRECTORY);

            if (fd < 0)
                return;

            int flags = 0;

            // The current flags are read first so that the others are kept and only the immutable
            // bit changes.
            if (::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
            {
                flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
                // True only when the attribute was switched on successfully, so the destructor
                // never clears one that this object didn't set.
                immutable = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
            }

            ::close (fd);
        }

        juce::File folder;
        bool immutable = false;
    };

    TEST_F (PresetSafety, ReadOnlyFolderKeepsTheExistingFileAndName)
    {
        host.set ("kickTune", 64.0f);
        ASSERT_TRUE (host.presets.savePreset ("Keep"));
        auto before = folder.getChildFile ("Keep.twpreset").loadFileAsString();
        // Differs from the saved 64, so an overwrite would change the file's text.
        host.set ("kickTune", 33.0f);

        // Results are noted while the folder is locked and checked after the block, when it can be
        // written again.
        bool writable = false, savedOver = false, savedNew = false;

        {
            UnwritableFolder lock (folder);
            writable = lock.isWritable();
            savedOver = host.presets.savePreset ("Keep");
            savedNew = host.presets.savePreset ("New");
        }

        // If the lock had no effect both saves may well have succeeded, and the checks below would
        // say nothing about a read-only folder.
        if (writable)
            GTEST_SKIP() << "this file system can't make the folder unwritable for this user";

        EXPECT_FALSE (savedOver);
        EXPECT_FALSE (savedNew);
        EXPECT_EQ (host.presets.currentName, "Keep");
        // Compares the full text, so a shortened or partly written file would fail too.
        EXPECT_EQ (folder.getChildFile ("Keep.twpreset").loadFileAsString(), before);
        EXPECT_FALSE (folder.getChildFile ("New.twpreset").exists());
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    }
} // namespace

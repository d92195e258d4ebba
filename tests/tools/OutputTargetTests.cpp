/*
 * Checks what happens to an output path that already exists as something other than a plain file:
 * a FIFO, a symbolic link or a device. The fixture first renders a short MIDI file into an
 * ordinary WAV and keeps its bytes; with the same seed, a render into a FIFO or through a link
 * must give those bytes again. Each test then looks at the type of the path afterwards, since a
 * tool that renames a finished file over its target would turn a FIFO or link into a plain file.
 * The calls are POSIX ones.
 */
#include "ToolTestHelpers.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tool_test;

namespace
{
    juce::String path (const juce::File& file) { return file.getFullPathName(); }

    // Gives an empty string both for an empty file and for one that can't be read, so a comparison
    // proves something only if the other side is known to hold data. SetUp makes sure of that.
    std::string contents (const juce::File& file)
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data) || data.isEmpty())
            return {};
        return { static_cast<const char*> (data.getData()), data.getSize() };
    }

    juce::StringArray kickRender (const juce::String& output)
    {
        // The second entry is a place for the MIDI path, which renderKick fills in by its index;
        // keep it at position 1. The fixed seed makes two renders comparable byte by byte.
        return { "midi", "", "-o", output, "--bits", "32f", "--seed", "3", "--tail", "0.2" };
    }

    ToolRun renderKick (const juce::File& midi, const juce::String& output)
    {
        auto arguments = kickRender (output);
        arguments.set (1, path (midi));
        return runTool (arguments);
    }

    mode_t typeOf (const juce::File& file, bool followLinks)
    {
        // The mask keeps the type bits and drops the permissions. A failed call gives 0, which
        // equals none of the types asked for. Without followLinks, a link is reported as a link
        // and not as its target.
        struct stat info;
        const auto result =
            followLinks ? ::stat (path (file).toRawUTF8(), &info) : ::lstat (path (file).toRawUTF8(), &info);
        return result == 0 ? (info.st_mode & S_IFMT) : 0;
    }
} // namespace

class OutputTarget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Named after the running test, so tests don't share a folder.
        folder = freshFolder (::testing::UnitTest::GetInstance()->current_test_info()->name());
        midi = writeMidiFile (folder.getChildFile ("kick.mid"), { { 0, 36, 110, 240 } });
        const auto reference = folder.getChildFile ("reference.wav");
        ASSERT_EQ (renderKick (midi, path (reference)).exitCode, 0);
        expected = contents (reference);
        // Rules out a missing or nearly empty reference, which an equally empty result would
        // match. A failed ASSERT in SetUp also keeps the test body from running.
        ASSERT_GT (expected.size(), 1000u);
    }

    juce::File folder, midi;
    std::string expected;
};

TEST_F (OutputTarget, AFifoReceivesTheWavAndStaysAFifo)
{
    const auto fifo = folder.getChildFile ("out.wav");
    ASSERT_EQ (::mkfifo (path (fifo).toRawUTF8(), 0600), 0);

    std::string received;
    // Opening a FIFO blocks until the other end is opened too, and it buffers only a limited
    // amount, so the reading has to happen beside the render. No ASSERT may stand between here and
    // join: leaving the test would destroy a running thread, which ends the program.
    std::thread reader (
        [&]
        {
            const auto descriptor = ::open (path (fifo).toRawUTF8(), O_RDONLY | O_CLOEXEC);
            char buffer[4096];
            // read gives 0 once the last writer has closed the FIFO, and that ends the loop.
            for (ssize_t got; descriptor >= 0 && (got = ::read (descriptor, buffer, sizeof (buffer))) > 0;)
                received.append (buffer, (size_t) got);
            ::close (descriptor);
        });

    const auto run = renderKick (midi, path (fifo));
    // A tool that failed early may never have opened the FIFO, and join would then wait forever.
    // Opening and closing the write end releases the reader; O_NONBLOCK keeps this open from
    // blocking if the reader has already gone.
    if (run.exitCode != 0) // let the reader go
        ::close (::open (path (fifo).toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    reader.join();

    EXPECT_EQ (run.exitCode, 0) << run.err;
    // A FIFO can't be rewound, so the sizes in the WAV header must be right when they are first
    // written.
    EXPECT_TRUE (received == expected) << received.size() << " bytes, not " << expected.size();
    EXPECT_EQ (typeOf (fifo, false), (mode_t) S_IFIFO);
    EXPECT_TRUE (run.out.isEmpty()) << "messages would mix with the WAV: " << run.out;
    EXPECT_TRUE (run.err.contains ("Wrote the WAV into " + path (fifo))) << run.err;
    // No temporary file may be left behind.
    EXPECT_EQ (filesIn (folder), (juce::StringArray { "kick.mid", "out.wav", "reference.wav" }));
}

TEST_F (OutputTarget, ALinkToAWavKeepsTheLinkAndReplacesWhatItLeadsTo)
{
    const auto target = folder.getChildFile ("renders/kick.wav");
    target.getParentDirectory().createDirectory();
    // The target starts with other contents, so a match below shows that it was really replaced.
    ASSERT_TRUE (target.replaceWithText ("an earlier render"));
    const auto link = folder.getChildFile ("latest.wav");
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    const auto run = renderKick (midi, path (link));
    EXPECT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (contents (target) == expected);
    EXPECT_EQ (filesIn (target.getParentDirectory()), juce::StringArray { "kick.wav" });
}

TEST_F (OutputTarget, AStemThatIsAFifoIsRefusedBeforeAnythingIsWritten)
{
    const auto stems = folder.getChildFile ("stems");
    stems.createDirectory();
    // Nobody reads this FIFO, so a tool that opened it for writing in the usual way would hang
    // instead of reporting an error.
    ASSERT_EQ (::mkfifo (path (stems.getChildFile ("Kick.wav")).toRawUTF8(), 0600), 0);

    const auto run = runTool ({ "midi", path (midi), "--stems", path (stems) });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("Kick.wav: it is a FIFO or a device, not a file")) << run.err;
    EXPECT_EQ (typeOf (stems.getChildFile ("Kick.wav"), false), (mode_t) S_IFIFO);
    EXPECT_EQ (filesIn (stems), juce::StringArray { "Kick.wav" });
}

// GoogleTest runs the tests of a suite in the order they are defined unless it is told to shuffle,
// so this one has to stay below the FIFO test.
TEST_F (OutputTarget, DevNullTakesTheWavAndStaysTheDevice)
{
    // Only after the FIFO has shown that a stream is never renamed over.
    const juce::File null ("/dev/null");
    struct stat before;
    ASSERT_EQ (::stat ("/dev/null", &before), 0);
    ASSERT_TRUE (S_ISCHR (before.st_mode));

    const auto run = renderKick (midi, "/dev/null");
    EXPECT_EQ (run.exitCode, 0) << run.err;

    struct stat after;
    ASSERT_EQ (::lstat ("/dev/null", &after), 0);
    EXPECT_TRUE (S_ISCHR (after.st_mode));
    // The device number tells whether it is still the same device, not just some character device.
    EXPECT_EQ (after.st_rdev, before.st_rdev);
    EXPECT_EQ (typeOf (null, false), (mode_t) S_IFCHR);
}

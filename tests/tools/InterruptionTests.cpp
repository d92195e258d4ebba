#include "Interruption.h"
#include "OutputFiles.h"
#include "ToolTestHelpers.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>
#include <csignal>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace tool_test;

namespace
{
    juce::String path (const juce::File& file) { return file.getFullPathName(); }

    /** Every file and folder below folder (hidden ones too) with its contents. */
    std::map<juce::String, juce::String> snapshot (const juce::File& folder)
    {
        std::map<juce::String, juce::String> contents;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            contents[file.getRelativePathFrom (folder)] = file.existsAsFile() ? file.loadFileAsString() : "<folder>";
        return contents;
    }

    /** A folder holding a mix and a stem from an earlier run, which a later run must keep. */
    juce::File folderWithEarlierResults (const juce::String& name)
    {
        const auto folder = freshFolder (name);
        folder.getChildFile ("mix.wav").replaceWithText ("the earlier mix");
        folder.getChildFile ("stems").createDirectory();
        folder.getChildFile ("stems/Kick.wav").replaceWithText ("the earlier kick");
        return folder;
    }

    struct ScopedCancel
    {
        ScopedCancel() { render::requestCancel(); }
        ~ScopedCancel() { render::resetCancel(); }
    };
} // namespace

TEST (InterruptedRun, LeavesTheFolderAsItWas)
{
    const auto folder = folderWithEarlierResults ("interrupted-render");
    const auto midi = writeMidiFile (folder.getSiblingFile ("interrupted.mid"), { { 0, 36, 100, 240 } });
    const auto before = snapshot (folder);

    // Stems into the old folder and into a new nested one, which must go again.
    for (const auto* stems : { "stems", "new/stems" })
    {
        const ScopedCancel stop;
        const auto run = runTool ({ "midi", path (midi), "-o", path (folder.getChildFile ("mix.wav")), "--stems",
                                    path (folder.getChildFile (stems)) });
        EXPECT_EQ (run.exitCode, 130);
        EXPECT_EQ (run.err, "thrumwell-render: interrupted; the unfinished files were removed\n");
        EXPECT_EQ (snapshot (folder), before) << stems;
    }
}

TEST (InterruptedRun, OfOneShotsLeavesNoPartialKit)
{
    const auto folder = freshFolder ("interrupted-oneshots");
    folder.getChildFile ("Init - Kick.wav").replaceWithText ("the earlier kick");
    const auto before = snapshot (folder);

    const ScopedCancel stop;
    const auto run = runTool ({ "oneshots", "-o", path (folder.getChildFile ("kits")), "--sfz" });
    EXPECT_EQ (run.exitCode, 130);
    EXPECT_EQ (snapshot (folder), before);
}

TEST (FailedRun, OfAllPresetsLeavesEveryEarlierFileAndNoPartialSet)
{
    // The first preset's one-shots are staged, then the factory folder cannot be made.
    KitProcessor processor;
    const auto preset = processor.presetManager.presetsFolder().getChildFile ("Aaa/First.twpreset");
    preset.getParentDirectory().createDirectory();
    ASSERT_TRUE (preset.replaceWithText (processor.state.copyState().createXml()->toString()));

    const auto folder = freshFolder ("failed-all-presets");
    folder.getChildFile ("Aaa").createDirectory();
    folder.getChildFile ("Aaa/First - Kick.wav").replaceWithText ("the earlier kick");
    folder.getChildFile ("Factory").replaceWithText ("a file where the factory folder would go");
    const auto before = snapshot (folder);

    const auto run = runTool ({ "oneshots", "-o", path (folder), "--all-presets" });
    preset.getParentDirectory().deleteRecursively();

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("cannot create the folder " + path (folder.getChildFile ("Factory")))) << run.err;
    EXPECT_TRUE (run.out.isEmpty()) << run.out;
    EXPECT_EQ (snapshot (folder), before);
}

//==============================================================================
struct StopCase
{
    const char* label;
    int signal;
    int exitCode;
};

class StoppedBinary : public ::testing::TestWithParam<StopCase>
{};

TEST_P (StoppedBinary, ExitsWithItsCodeAndLeavesTheFolderAsItWas)
{
    const auto folder = folderWithEarlierResults (juce::String ("stopped-") + GetParam().label);

    // Half an hour of kicks, so that the render is still running when the signal comes.
    std::vector<Note> notes;
    for (int beat = 0; beat < 3600; ++beat)
        notes.push_back ({ beat * 960, 36, 100, 240 });
    const auto midi = writeMidiFile (folder.getSiblingFile (juce::String (GetParam().label) + ".mid"), notes);
    const auto before = snapshot (folder);

    const auto newStems = folder.getChildFile ("new/stems");
    const std::string binary = THRUMWELL_RENDER_BINARY;
    std::vector<std::string> arguments { binary,
                                         "midi",
                                         path (midi).toStdString(),
                                         "-o",
                                         path (folder.getChildFile ("mix.wav")).toStdString(),
                                         "--stems",
                                         path (newStems).toStdString() };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    // The child inherits the test's temporary HOME, so it touches no real user folder; its
    // signals start at their defaults even when the test runs under nohup.
    posix_spawnattr_t attributes;
    ASSERT_EQ (::posix_spawnattr_init (&attributes), 0);
    sigset_t defaults;
    sigemptyset (&defaults);
    sigaddset (&defaults, GetParam().signal);
    ::posix_spawnattr_setsigdefault (&attributes, &defaults);
    ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const auto spawned = ::posix_spawn (&child, binary.c_str(), nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy (&attributes);
    ASSERT_EQ (spawned, 0);

    // Once the stems folder is there and the mix has its temporary file, the render is under way.
    const auto started = juce::Time::getMillisecondCounter();
    while ((! newStems.isDirectory() || folder.findChildFiles (juce::File::findFiles, false, ".mix.wav.*").isEmpty())
           && juce::Time::getMillisecondCounter() - started < 20000)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    ::kill (child, GetParam().signal);

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << WTERMSIG (status);
    EXPECT_EQ (WEXITSTATUS (status), GetParam().exitCode);
    EXPECT_EQ (snapshot (folder), before);
}

INSTANTIATE_TEST_SUITE_P (Signals, StoppedBinary,
                          ::testing::Values (StopCase { "HangUp", SIGHUP, 129 }, StopCase { "CtrlC", SIGINT, 130 },
                                             StopCase { "Quit", SIGQUIT, 131 }, StopCase { "Terminate", SIGTERM, 143 }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

//==============================================================================
struct HardStopCase
{
    const char* label;
    bool polling; // a render loop is checking for the stop request
    std::vector<int> signals;
    int exitCode; // 42: the run went on with a stop request, 0: without one
    bool startedUnderNohup = false;
};

class HardStop : public ::testing::TestWithParam<HardStopCase>
{};

TEST_P (HardStop, RemovesWhatTheRunMadeWhereNothingPollsForTheRequest)
{
    const auto folder = folderWithEarlierResults (juce::String ("hard-stop-") + GetParam().label);
    const auto before = snapshot (folder);

    // In a child process: the handler ends the process, and the test's own exit handlers must
    // not run there.
    const auto child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        std::signal (SIGHUP, GetParam().startedUnderNohup ? SIG_IGN : SIG_DFL);
        render::installSignalHandlers();
        {
            render::OutputFiles files;
            juce::String problem;
            files.makeFolder (folder.getChildFile ("new/stems"));
            files.add (folder.getChildFile ("new/stems/Kick.wav"), problem).replaceWithText ("half a kick");
            files.add (folder.getChildFile ("mix.wav"), problem).replaceWithText ("half a mix");

            std::unique_ptr<render::ScopedPolling> polling;
            if (GetParam().polling)
                polling = std::make_unique<render::ScopedPolling>();
            for (const auto signal : GetParam().signals)
                ::raise (signal);
        }

        ::_exit (render::cancelRequested() ? 42 : 0);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), GetParam().exitCode);

    // Either the handler removed the files, or the run went on and cleaned up on its own.
    EXPECT_EQ (snapshot (folder), before);
}

INSTANTIATE_TEST_SUITE_P (Signals, HardStop,
                          ::testing::Values (HardStopCase { "FirstCtrlCOnlyAsks", false, { SIGINT }, 42 },
                                             HardStopCase { "SecondCtrlCStopsAtOnce", true, { SIGINT, SIGINT }, 130 },
                                             HardStopCase { "TerminateWhileRendering", true, { SIGTERM }, 42 },
                                             HardStopCase { "TerminateElsewhere", false, { SIGTERM }, 143 },
                                             HardStopCase { "HangUpWhileRendering", true, { SIGHUP }, 42 },
                                             HardStopCase { "HangUpElsewhere", false, { SIGHUP }, 129 },
                                             HardStopCase { "QuitElsewhere", false, { SIGQUIT }, 131 },
                                             HardStopCase { "HangUpUnderNohupIsIgnored", true, { SIGHUP }, 0, true }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

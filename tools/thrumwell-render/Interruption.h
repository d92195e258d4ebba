#pragma once

#include <juce_core/juce_core.h>
#include <csignal>

/** Ctrl-C, SIGTERM, SIGHUP and SIGQUIT for the tool: a stop request that the render loops poll, and a list of
    the files and folders a run has made so far, so that a signal arriving where nothing polls
    can still remove them before the process ends. The list is read by the signal handler,
    so it is kept in fixed storage and changed only from the tool's one thread. */
namespace render
{
    /** Exit codes for a run stopped by a signal: 128 and the signal's number, as shells report it. */
    constexpr int exitHungUp = 128 + SIGHUP; // 129: the terminal closed, an ssh session dropped
    constexpr int exitInterrupted = 128 + SIGINT; // 130
    constexpr int exitQuit = 128 + SIGQUIT; // 131
    constexpr int exitTerminated = 128 + SIGTERM; // 143

    /** Installs the handlers: the first SIGINT, or a SIGTERM, SIGHUP or SIGQUIT while a render
        polls, asks the run to stop; a second SIGINT, or one of the others anywhere else,
        removes every listed file and folder and ends the process at once. A SIGHUP that was
        ignored when the tool started (nohup) stays ignored. SIGPIPE is ignored, so a closed
        pipe shows up as a failed write. */
    void installSignalHandlers();

    /** Asks a running render to stop at its next block. Safe in a signal handler. */
    void requestCancel (int exitCode = exitInterrupted) noexcept;
    bool cancelRequested() noexcept;

    /** The exit code the stop request asked for (129, 130, 131 or 143). */
    int cancelExitCode() noexcept;

    /** Forgets a stop request (tests run many tool runs in one process). */
    void resetCancel() noexcept;

    /** Marks the span in which the render loops poll for a stop request. */
    class ScopedPolling
    {
    public:
        ScopedPolling() noexcept;
        ~ScopedPolling();
    };

    /** Keeps a file (or, with isFolder, an empty folder) on the removal list for its lifetime. */
    class ScopedRemovalEntry
    {
    public:
        ScopedRemovalEntry (const juce::File& path, bool isFolder);
        ~ScopedRemovalEntry();

    private:
        int slot = -1;
        JUCE_DECLARE_NON_COPYABLE (ScopedRemovalEntry)
    };

    /** Holds the stopping signals back while files are moved into place, so that a run never
        stops with half of its files replaced; a held signal arrives afterwards. */
    class ScopedSignalHold
    {
    public:
        ScopedSignalHold() noexcept;
        ~ScopedSignalHold();

    private:
        sigset_t previousMask;
    };
} // namespace render

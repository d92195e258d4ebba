#include "Interruption.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace render
{
    namespace
    {
        std::atomic<bool> stopRequested { false };
        std::atomic<int> stopCode { exitInterrupted };
        std::atomic<int> pollingDepth { 0 };
        std::atomic<int> interruptCount { 0 };
        static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

        // The handler may only read plain memory, so the list is a fixed array of pointers to
        // strings that stay valid while they are listed.
        struct RemovalSlot
        {
            std::atomic<const char*> path { nullptr };
            std::atomic<bool> isFolder { false };
        };

        constexpr int maxSlots = 4096;
        RemovalSlot slots[maxSlots];
        std::atomic<int> slotsInUse { 0 }; // every listed slot lies below this
        static_assert (std::atomic<const char*>::is_always_lock_free);

        void removeListed() noexcept
        {
            const auto count = slotsInUse.load();

            // Files first, then folders from the last made (the deepest) back.
            for (int i = count; --i >= 0;)
                if (const auto* path = slots[i].path.load(); path != nullptr && ! slots[i].isFolder.load())
                    ::unlink (path);

            for (int i = count; --i >= 0;)
                if (const auto* path = slots[i].path.load(); path != nullptr && slots[i].isFolder.load())
                    ::rmdir (path);
        }

        extern "C" void onSignal (int signalNumber)
        {
            if (signalNumber == SIGINT)
            {
                if (interruptCount.fetch_add (1) == 0)
                {
                    requestCancel (exitInterrupted);
                    return;
                }

                removeListed();
                ::_exit (exitInterrupted);
            }

            const auto exitCode = 128 + signalNumber;
            if (pollingDepth.load() > 0 && ! stopRequested.load())
            {
                requestCancel (exitCode);
                return;
            }

            removeListed();
            ::_exit (exitCode);
        }

        constexpr int stoppingSignals[] { SIGINT, SIGTERM, SIGHUP, SIGQUIT };

        void addStoppingSignals (sigset_t& set) noexcept
        {
            for (const auto signalNumber : stoppingSignals)
                sigaddset (&set, signalNumber);
        }
    } // namespace

    void installSignalHandlers()
    {
        struct sigaction action;
        std::memset (&action, 0, sizeof (action));
        action.sa_handler = onSignal;
        sigemptyset (&action.sa_mask);
        addStoppingSignals (action.sa_mask);

        for (const auto signalNumber : stoppingSignals)
        {
            struct sigaction previous;
            if (signalNumber == SIGHUP && ::sigaction (SIGHUP, nullptr, &previous) == 0
                && previous.sa_handler == SIG_IGN)
                continue;

            ::sigaction (signalNumber, &action, nullptr);
        }

        std::signal (SIGPIPE, SIG_IGN);
    }

    void requestCancel (int exitCode) noexcept
    {
        stopCode.store (exitCode);
        stopRequested.store (true);
    }

    bool cancelRequested() noexcept { return stopRequested.load(); }

    int cancelExitCode() noexcept { return stopCode.load(); }

    void resetCancel() noexcept
    {
        stopRequested.store (false);
        stopCode.store (exitInterrupted);
        interruptCount.store (0);
    }

    ScopedPolling::ScopedPolling() noexcept { pollingDepth.fetch_add (1); }
    ScopedPolling::~ScopedPolling() { pollingDepth.fetch_sub (1); }

    ScopedRemovalEntry::ScopedRemovalEntry (const juce::File& path, bool isFolder)
    {
        for (int i = 0; i < maxSlots; ++i)
        {
            if (slots[i].path.load() != nullptr)
                continue;

            auto* copy = ::strdup (path.getFullPathName().toRawUTF8());
            if (copy == nullptr)
                return;

            slots[i].isFolder.store (isFolder);
            slots[i].path.store (copy);
            if (slotsInUse.load() <= i)
                slotsInUse.store (i + 1);
            slot = i;
            return;
        }
        // A full list only means that a hard stop could leave this one behind.
    }

    ScopedRemovalEntry::~ScopedRemovalEntry()
    {
        if (slot < 0)
            return;

        // Unlisted before it is freed, so the handler never sees a freed string.
        auto* path = slots[slot].path.exchange (nullptr);
        std::free (const_cast<char*> (path));
    }

    ScopedSignalHold::ScopedSignalHold() noexcept
    {
        sigset_t held;
        sigemptyset (&held);
        addStoppingSignals (held);
        sigemptyset (&previousMask);
        ::sigprocmask (SIG_BLOCK, &held, &previousMask);
    }

    ScopedSignalHold::~ScopedSignalHold() { ::sigprocmask (SIG_SETMASK, &previousMask, nullptr); }
} // namespace render

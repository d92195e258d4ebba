#pragma once

#include <juce_core/juce_core.h>

/** One bounded reader for files that come from outside: it reads to the end of whatever the
    path names and never trusts the size the file system reports, so a file that grows while
    it is read, a device that never ends (/dev/zero) or a pipe of unknown length cannot make it
    read more than the limit plus one byte. Called on the message thread or the tool's one
    thread. */
namespace FileReading
{
    /** What may be read. Files found on disk (presets, settings) must be regular files, and a
        FIFO among them is refused without waiting for a writer; a path the user typed may also
        name a pipe, a FIFO or a device (process substitution, /dev/stdin). */
    enum class Kinds
    {
        regularOnly,
        anyStream
    };

    enum class Status
    {
        ok,
        notFound,
        isFolder,
        notRegular, // with Kinds::regularOnly: a FIFO, a device, a socket
        tooLarge, // more than maxSize bytes
        unreadable // permission, an I/O error
    };

    /** Reads the file (after following links) into result, at most maxSize bytes; result is
        empty unless the status is ok. */
    Status read (const juce::File& file, size_t maxSize, Kinds kinds, juce::MemoryBlock& result);
} // namespace FileReading

#pragma once

#include <juce_core/juce_core.h>

namespace render
{
    /** Reads a file named on the command line, whatever it is: a regular file, a pipe, process
        substitution, /dev/stdin or a device, up to maxSize bytes; anything longer is refused
        before more than maxSize + 1 bytes are read. noun names the input in the texts ("MIDI
        file"). Returns an error text, empty on success; an empty file is refused too. */
    juce::String readInputFile (const juce::File& file, size_t maxSize, const juce::String& noun,
                                juce::MemoryBlock& result);
} // namespace render

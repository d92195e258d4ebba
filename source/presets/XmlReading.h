#pragma once

#include <juce_core/juce_core.h>

/** Parses XML that comes from outside (preset files, the default-notes file, host state blobs)
    only after checks the framework's parser relies on but doesn't make itself: well-formed
    UTF-8 (a stray lead byte makes it read past the end of its buffer), no DTD (its entities
    expand recursively), no processing instruction after the prolog (text after one inside an
    element makes it loop forever), a bounded number of elements (parsing recurses per level)
    and no repeated attribute (both copies would be kept). Called
    on the message thread; returns nullptr for anything refused or unparseable. */
namespace XmlReading
{
    /** Largest document accepted; our files are a few kilobytes. */
    constexpr size_t maxBytes = 1 << 20;

    /** Most elements accepted; a full state has fewer than 250. */
    constexpr int maxElements = 1024;

    /** Most attributes on one element; ours carry at most six. */
    constexpr int maxAttributes = 64;

    std::unique_ptr<juce::XmlElement> parseText (const void* data, size_t size);

    /** Reads a regular file (after following links) of at most maxSize bytes into result.
        False, with result empty, for anything else: missing, a folder, a FIFO, a device such
        as /dev/zero, unreadable or too big. Never blocks on a FIFO, never reads more than
        maxSize + 1 bytes. */
    bool readRegularFile (const juce::File& file, size_t maxSize, juce::MemoryBlock& result);

    /** A file read with readRegularFile, then parsed with parseText. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    /** The XML inside a blob written by juce::AudioProcessor::copyXmlToBinary. */
    std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);
} // namespace XmlReading

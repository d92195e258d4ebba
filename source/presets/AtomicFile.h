#pragma once

#include <juce_core/juce_core.h>

/** The one way the plug-in replaces a file of the user's (presets, the factory set, the
    default-notes file, the editor's settings, exported WAVs): the new content goes into a
    temporary file beside the destination whose name no other process or thread can pick, is
    synced to disk and renamed over the destination in one step. Readers see either the old
    file or the new one, never a part of either; several processes writing the same file at
    once leave one complete copy; a failed write leaves the old file as it was and no
    temporary behind. There is no fallback that deletes the destination first. Any non-audio
    thread; never throws. */
namespace AtomicFile
{
    /** Longest file name, in UTF-8 bytes, that names made here from user text are cut to: a
        temporary's name is the destination's plus a suffix, and both must fit the 255 bytes
        a Linux file system allows. */
    constexpr int maxNameBytes = 200;

    /** The name cut to at most maxBytes of UTF-8, whole characters only, keeping its extension
        (the part from the last dot, when that is short). */
    juce::String limitNameBytes (const juce::String& fileName, int maxBytes = maxNameBytes);

    /** A new, empty hidden file beside destination, created exclusively (O_EXCL) under a name
        built from the destination's, the process id and random digits, and never longer than
        255 bytes. An invalid juce::File when it can't be made. */
    juce::File createTemporaryBeside (const juce::File& destination, const juce::String& kind = "part");

    /** Replaces destination with these bytes as described above. False when the destination is
        a folder, its folder is missing or unwritable, or any write, sync or rename fails. */
    bool replaceWithData (const juce::File& destination, const void* data, size_t size);

    /** As replaceWithData for a file that must not exist yet: false, with nothing replaced, when
        destination exists by the time the finished file would be moved there, also when another
        process created it a moment before. */
    bool createWithData (const juce::File& destination, const void* data, size_t size);

    /** replaceWithData for an XML document in JUCE's default text format. */
    bool replaceWithXml (const juce::File& destination, const juce::XmlElement& xml);

    /** Creates a folder and its parents; true when it exists as a folder afterwards, also when
        another process created it at the same moment. */
    bool createFolder (const juce::File& folder);
} // namespace AtomicFile

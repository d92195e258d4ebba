#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The one way sounds leave the plug-in as files: the editor's export buttons, its drag-out tile
    and thrumwell-render's one-shots all name and write their WAVs through these, so a file
    looks the same whichever way it was made. Message thread (or any one non-audio thread). */
namespace WavExport
{
    /** Exports are one hit at 44.1 kHz with its reverb tail, at most 12 s long. */
    constexpr double exportSampleRate = 44100.0;
    constexpr double exportMaxSeconds = 12.0;
    constexpr int exportBits = 24;

    /** Documents/Varnhollow/<kit name>/Exports, created on each call. A folder that cannot be
        created shows up as a failed write of the first file put there. */
    juce::File exportsFolder (const juce::String& kitName);

    /** Exports/Dragged: where drag-out puts its files, apart from the exports, created on each
        call. */
    juce::File dragFolder (const juce::String& kitName);

    /** "Dusty Room - Kick.wav" for the preset "Factory/Dusty Room" and the sound "Kick": only the
        preset's own name (after its last "/"), made legal as a file name. The name never starts
        with a dot or a space (a preset "..", ".x" or "Folder/" gives "Kick.wav", "x - Kick.wav"
        and "Kick.wav"), and the preset part is cut so that the whole name stays within 128
        characters and AtomicFile::maxNameBytes bytes. */
    juce::String exportFileName (const juce::String& presetName, const juce::String& soundName);

    /** The same rules for a file named after the preset alone ("Dusty Room.sfz"); "Preset" plus
        the extension when nothing of the name is left. */
    juce::String presetFileName (const juce::String& presetName, const juce::String& extension);

    /** Writes the buffer as an integer WAV (a float one for 32 bits) with its own channel count.

        The file is written beside the destination under a hidden temporary name and moved over
        the destination only once every byte is on disk, so a failed write (a full disk, no
        permission, a folder in the way) leaves any existing file as it was. A destination that
        exists but is write-protected is refused rather than replaced. Returns false on any
        failure, including an empty buffer. */
    bool writeWav (const juce::AudioBuffer<float>& audio, const juce::File& destination, double sampleRate,
                   int bitsPerSample = exportBits);

    /** Writes the buffer into folder as a file of its own that nothing written later replaces:
        fileName, or fileName with " (2)", " (3)" ... before its extension when that is taken.
        When the newest of those already holds exactly these bytes, that file is returned instead
        of another copy. An invalid juce::File when nothing could be written. */
    juce::File writeNewWav (const juce::AudioBuffer<float>& audio, const juce::File& folder,
                            const juce::String& fileName, double sampleRate, int bitsPerSample = exportBits);

    /** The same for bytes made elsewhere (a pattern's MIDI file). */
    juce::File writeNewFile (const juce::MemoryBlock& bytes, const juce::File& folder, const juce::String& fileName);
} // namespace WavExport

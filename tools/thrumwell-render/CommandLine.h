#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <utility>
#include <vector>

namespace render
{
    enum class Command
    {
        help,
        version,
        demo,
        midi,
        oneshots,
        pattern,
        params,
        presets
    };

    enum class SampleFormat
    {
        int16,
        int24,
        float32
    };

    /** Everything the command line asked for, already checked for form (not yet against the
        kit: parameter IDs and preset names are checked when the kit exists). */
    struct Options
    {
        Command command = Command::help;
        juce::String helpTopic; // with Command::help: the command whose help was asked for
        juce::File midiFile;
        bool midiFromStdin = false; // "midi -"
        std::vector<juce::File> midiInputs; // every MIDI file or folder given, for a batch
        juce::File output; // the WAV file, or the folder for one-shots
        bool outputToStdout = false; // "-o -"
        juce::File stemsFolder;
        juce::String preset;
        juce::File stateFile;
        std::vector<juce::String> settings; // "ID=VALUE", in command-line order
        juce::String morphTo; // a preset for kit slot B (Morph 100 %), as --preset takes it
        juce::String randomise; // a Randomise target ("kick", "hats", "kit", ...)
        double randomiseAmount = 25.0; // percent
        juce::int64 randomiseSeed = 0; // --seed, or one the run chose (runTool)
        std::vector<juce::String> noteMappings; // "NOTE=SOUND", in command-line order
        double sampleRate = 44100.0;
        int blockSize = 512;
        SampleFormat format = SampleFormat::int24;
        std::optional<double> tailSeconds;
        std::optional<juce::int64> seed; // none: seeded from the clock, like a plug-in instance
        std::optional<int> channel; // 1..16, 0 for every channel; none: 10 when it has notes
        bool loop = false;
        bool allStems = false;
        bool allPresets = false;
        bool dry = false;
        bool sfz = false;
        int pattern = 0; // 0..7 for A..H
        int bars = 4;
        double tempo = 120.0;
        juce::File midiOut; // the pattern as the Pattern view's drag tile writes it
        bool quiet = false; // problems only
        double gainDecibels = 0.0; // after the master stage, on every file
        std::optional<double> normalizePeak; // dBFS the mix's peak is brought to
    };

    struct ParsedCommandLine
    {
        Options options;
        juce::String error; // empty when the command line is usable
        bool noArguments = false; // the help goes to stderr, and the run fails
    };

    /** Reads the arguments after the program name. Relative paths are taken from the current
        working directory. */
    ParsedCommandLine parseCommandLine (const juce::StringArray& arguments);

    /** The help of the whole tool, or of one command ("midi", ...). */
    juce::String helpText (const juce::String& command = {});

    /** "thrumwell-render 0.2.0". */
    juce::String versionText();
} // namespace render

#include "CommandLine.h"

#include "ParameterText.h"

#include <map>

namespace render
{
    namespace
    {
        enum OptionFlag : unsigned
        {
            output = 1u << 0,
            stems = 1u << 1,
            preset = 1u << 2,
            state = 1u << 3,
            set = 1u << 4,
            sampleRate = 1u << 5,
            blockSize = 1u << 6,
            bits = 1u << 7,
            tail = 1u << 8,
            allPresets = 1u << 9,
            dry = 1u << 10,
            sfz = 1u << 11,
            seed = 1u << 12,
            channel = 1u << 13,
            loop = 1u << 14,
            allStems = 1u << 15
        };

        constexpr unsigned renderOptions =
            output | stems | preset | state | set | sampleRate | blockSize | bits | tail | seed | allStems;
        constexpr unsigned midiOptions = renderOptions | channel | loop;
        constexpr unsigned oneShotOptions = output | preset | allPresets | state | set | dry | bits | sfz;

        struct OptionInfo
        {
            OptionFlag flag;
            bool takesValue;
        };

        const std::map<juce::String, OptionInfo>& optionTable()
        {
            static const std::map<juce::String, OptionInfo> table {
                { "-o", { output, true } },
                { "--output", { output, true } },
                { "--stems", { stems, true } },
                { "--preset", { preset, true } },
                { "--state", { state, true } },
                { "--set", { set, true } },
                { "--sample-rate", { sampleRate, true } },
                { "--block-size", { blockSize, true } },
                { "--bits", { bits, true } },
                { "--tail", { tail, true } },
                { "--seed", { seed, true } },
                { "--channel", { channel, true } },
                { "--loop", { loop, false } },
                { "--all-stems", { allStems, false } },
                { "--all-presets", { allPresets, false } },
                { "--dry", { dry, false } },
                { "--sfz", { sfz, false } },
            };
            return table;
        }

        std::optional<Command> commandNamed (const juce::String& name)
        {
            if (name == "demo")
                return Command::demo;
            if (name == "midi")
                return Command::midi;
            if (name == "oneshots")
                return Command::oneshots;
            if (name == "params")
                return Command::params;
            if (name == "presets")
                return Command::presets;
            if (name == "help")
                return Command::help;
            return std::nullopt;
        }

        unsigned allowedOptions (Command command)
        {
            switch (command)
            {
                case Command::demo:
                    return renderOptions;
                case Command::midi:
                    return midiOptions;
                case Command::oneshots:
                    return oneShotOptions;
                case Command::help:
                case Command::params:
                case Command::presets:
                    return 0;
            }
            return 0;
        }

        juce::File fileFromArgument (const juce::String& path)
        {
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        // Stores one option's value; returns an error text or an empty string.
        juce::String storeOption (Options& options, OptionFlag flag, const juce::String& name,
                                  const juce::String& value)
        {
            double number = 0.0;

            switch (flag)
            {
                case output:
                    options.outputToStdout = value == "-";
                    options.output = options.outputToStdout ? juce::File() : fileFromArgument (value);
                    return {};
                case stems:
                    options.stemsFolder = fileFromArgument (value);
                    return {};
                case preset:
                    options.preset = value;
                    return {};
                case state:
                    options.stateFile = fileFromArgument (value);
                    return {};
                case set:
                    if (! value.containsChar ('='))
                        return name + " expects ID=VALUE, got '" + value + "'";
                    options.settings.push_back (value);
                    return {};
                case sampleRate:
                    if (! parseNumber (value, number) || number != std::floor (number) || number < 8000.0
                        || number > 384000.0)
                        return "--sample-rate must be a whole number of Hz from 8000 to 384000, got '" + value + "'";
                    options.sampleRate = number;
                    return {};
                case blockSize:
                    if (! parseNumber (value, number) || number != std::floor (number) || number < 1.0
                        || number > 8192.0)
                        return "--block-size must be a whole number of samples from 1 to 8192, got '" + value + "'";
                    options.blockSize = (int) number;
                    return {};
                case bits:
                    if (value == "16")
                        options.format = SampleFormat::int16;
                    else if (value == "24")
                        options.format = SampleFormat::int24;
                    else if (value == "32f")
                        options.format = SampleFormat::float32;
                    else
                        return "--bits must be 16, 24 or 32f, got '" + value + "'";
                    return {};
                case tail:
                    if (! parseNumber (value, number) || number < 0.0 || number > 600.0)
                        return "--tail must be a number of seconds from 0 to 600, got '" + value + "'";
                    options.tailSeconds = number;
                    return {};
                case seed:
                    if (! parseNumber (value, number) || number != std::floor (number) || std::abs (number) > 9.0e15)
                        return "--seed must be a whole number, got '" + value + "'";
                    options.seed = (juce::int64) number;
                    return {};
                case channel:
                    if (value == "all")
                    {
                        options.channel = 0;
                        return {};
                    }
                    if (! parseNumber (value, number) || number != std::floor (number) || number < 1.0 || number > 16.0)
                        return "--channel must be a MIDI channel from 1 to 16 or 'all', got '" + value + "'";
                    options.channel = (int) number;
                    return {};
                case loop:
                    options.loop = true;
                    return {};
                case allStems:
                    options.allStems = true;
                    return {};
                case allPresets:
                    options.allPresets = true;
                    return {};
                case dry:
                    options.dry = true;
                    return {};
                case sfz:
                    options.sfz = true;
                    return {};
            }
            return {};
        }

        juce::String checkCombination (const Options& options, unsigned given)
        {
            if ((given & allStems) != 0 && (given & stems) == 0)
                return "--all-stems needs --stems DIR";
            if ((given & loop) != 0 && (given & tail) != 0)
                return "--loop folds the whole tail into the loop, so it takes no --tail";

            switch (options.command)
            {
                case Command::demo:
                    if ((given & (output | stems)) == 0)
                        return "demo needs -o OUT.wav (or --stems DIR)";
                    return {};
                case Command::midi:
                    if (options.midiFile == juce::File())
                        return "midi needs a MIDI file: thrumwell-render midi FILE.mid -o OUT.wav";
                    if ((given & (output | stems)) == 0)
                        return "midi needs -o OUT.wav (or --stems DIR)";
                    return {};
                case Command::oneshots:
                    if ((given & output) == 0 || options.outputToStdout)
                        return "oneshots needs -o DIR";
                    if ((given & preset) != 0 && options.allPresets)
                        return "--preset and --all-presets cannot be used together";
                    if (options.format == SampleFormat::int16)
                        return "oneshots are written as --bits 24 or 32f";
                    return {};
                case Command::help:
                case Command::params:
                case Command::presets:
                    return {};
            }
            return {};
        }
    } // namespace

    ParsedCommandLine parseCommandLine (const juce::StringArray& arguments)
    {
        ParsedCommandLine result;
        auto& options = result.options;

        if (arguments.isEmpty())
        {
            result.noArguments = true;
            return result;
        }

        const auto& first = arguments[0];
        if (first == "-h" || first == "--help")
            return result;

        const auto command = commandNamed (first);
        if (! command)
        {
            result.error = "unknown command '" + first + "' (try --help)";
            return result;
        }

        options.command = *command;
        const auto allowed = allowedOptions (options.command);
        unsigned given = 0;

        for (int i = 1; i < arguments.size(); ++i)
        {
            auto argument = arguments[i];

            if (argument == "-h" || argument == "--help")
            {
                options = Options();
                return result;
            }

            if (argument.startsWith ("-") && argument.length() > 1)
            {
                juce::String value;
                bool hasInlineValue = false;

                if (argument.startsWith ("--") && argument.containsChar ('='))
                {
                    value = argument.fromFirstOccurrenceOf ("=", false, false);
                    argument = argument.upToFirstOccurrenceOf ("=", false, false);
                    hasInlineValue = true;
                }

                const auto found = optionTable().find (argument);
                if (found == optionTable().end())
                {
                    result.error = "unknown option '" + argument + "' (try --help)";
                    return result;
                }

                const auto info = found->second;
                if ((allowed & info.flag) == 0)
                {
                    result.error = "option " + argument + " does not apply to '" + first + "'";
                    return result;
                }

                if (info.takesValue && ! hasInlineValue)
                {
                    if (i + 1 >= arguments.size())
                    {
                        result.error = "option " + argument + " needs a value";
                        return result;
                    }
                    value = arguments[++i];
                }
                else if (! info.takesValue && hasInlineValue)
                {
                    result.error = "option " + argument + " takes no value";
                    return result;
                }

                if (info.takesValue && value.isEmpty())
                {
                    result.error = "option " + argument + " needs a value";
                    return result;
                }

                if ((given & info.flag) != 0 && info.flag != set)
                {
                    result.error = "option " + argument + " is given twice";
                    return result;
                }

                given |= info.flag;
                result.error = storeOption (options, info.flag, argument, value);
                if (result.error.isNotEmpty())
                    return result;

                continue;
            }

            if (options.command == Command::midi && options.midiFile == juce::File())
            {
                options.midiFile = fileFromArgument (argument);
                continue;
            }

            result.error = "unexpected argument '" + argument + "' (try --help)";
            return result;
        }

        result.error = checkCombination (options, given);
        return result;
    }

    juce::String helpText()
    {
        return R"(thrumwell-render: renders the Thrumwell drum synth without a DAW, through the same
processor the plug-in runs.

Usage:
  thrumwell-render demo -o OUT.wav [render options]
      Renders a built-in two-bar groove at 120 BPM with the default kit.
  thrumwell-render midi FILE.mid -o OUT.wav [render options] [--channel N|all] [--loop]
      Renders a Standard MIDI File (format 0, 1 or 2, all tracks merged, tempo changes and
      SMPTE time honoured) up to its End-of-Track event, followed by the tail until the sound
      has died away. A damaged file that players still play (stray bytes after the last
      track, a last track cut short, a header that miscounts its tracks) renders with a
      warning that says what was wrong.
  thrumwell-render oneshots -o DIR [--preset NAME | --all-presets] [--dry] [--bits 24|32f] [--sfz]
      Writes one WAV per sound, exactly as the plug-in's Export Kit does (one hit, full velocity,
      no Living variation, with the reverb, 44.1 kHz, at most 12 s), named
      "<preset> - <sound>.wav". With --all-presets every preset gets a sub-folder named after
      its folder (for example DIR/Factory/).
  thrumwell-render params
      Lists the parameters: ID, name, range and default.
  thrumwell-render presets
      Lists the preset names as the preset bar shows them.
  thrumwell-render help
      Shows this text (so do -h and --help).

Render options (demo, midi):
  -o, --output FILE      the mixed WAV file (every sound on the main output); "-o -" writes
                         it to standard output, for piping into another program
  --stems DIR            one WAV per output bus that carries sound in this render, named
                         after the bus ("Kick.wav", ... "Reverb.wav"; "Main.wav" only when
                         something plays through the main bus), with every sound and the
                         reverb on its own output; the stems sum to the mix (an earlier
                         run's stem of a bus left out stays, with a warning)
  --all-stems            with --stems, write every bus, silent ones too
  --tail SECONDS         render exactly this long after the end of the file (its End-of-Track
                         event, or its last event; --tail 0 ends right there); default: until
                         the sound has died away, at most 30 s
  --sample-rate HZ       a whole number from 8000 to 384000, default 44100
  --block-size SAMPLES   the processor's block size, default 512
  --bits 16|24|32f       16- or 24-bit integer or 32-bit float WAV, default 24
  --seed N               seed the engine with N, so the same command renders the same samples

MIDI options (midi):
  --channel N|all        play only MIDI channel N (1-16), or every channel. Default: channel
                         10, the General MIDI drum channel, when the file has notes there
                         (said in one line on stderr when other channels are left out),
                         otherwise every channel
  --loop                 render exactly the file's length, up to its End-of-Track event, and
                         fold what rings on past the end back onto the start, so that the WAV
                         loops without a seam in a sampler or a DAW clip (takes no --tail)

Kit options (demo, midi, oneshots):
  --preset NAME|FILE     a preset: the name the preset bar shows (Factory/Jungle), that name
                         in any case (factory/jungle), or its last part alone (Jungle) when
                         only one preset has it; or a preset file by its path (FILE.twpreset)
  --state FILE           a saved plug-in state (as a host stores it, or its XML)
  --set ID=VALUE         set one parameter in its own units, for example --set kickTune=55,
                         --set kickTune=G1 (a note name, where the parameter shows one) or
                         --set "snareType=Rim"; parameters that step in whole numbers take
                         whole numbers only; repeatable; see 'thrumwell-render params'
                         (--state, then --preset, then every --set, in that order)

One-shot options:
  --all-presets          write the one-shots of every preset
  --dry                  without the reverb
  --sfz                  also write an .sfz file mapping each one-shot to the kit's notes

Every demo or MIDI run plays on fresh engines seeded from the clock, like a new plug-in
instance: the noise in snares, claps and hats and any Living variation differ slightly from run
to run, unless --seed fixes it; the mix and the stems of one run share the seed. One-shots use
the export's fixed seed and come out identical every time.

A render whose notes play no sound of the kit (after the channel choice) is refused before it
starts. When the master soft clipper shaped more than a few samples, a warning gives the peak
and an --set output=... level that keeps the render clean.

Files: every result is written under a hidden temporary name and moved into place only when
the whole run has succeeded. A failed or interrupted run removes every file and folder it made
and leaves everything that was there before untouched. The output may not be an input file,
nor a file that a stem would overwrite. Inputs may also be pipes, FIFOs or /dev/stdin (midi
<(...) works); a MIDI file is read up to 64 MB, a state or preset file up to 1 MB.

Exit status:
  0    success
  1    a render, read or write failed (a missing or damaged file, a full disk, nothing to play)
  2    the command line cannot be used (unknown options, bad values, a bad --set, an unknown
       preset, an output that would overwrite an input; also no arguments at all, which prints
       this text to stderr)
  129  stopped by SIGHUP (the terminal closed, an ssh session dropped)
  130  interrupted with Ctrl-C (a second Ctrl-C stops at once)
  131  stopped by SIGQUIT (Ctrl-\)
  143  stopped by SIGTERM
Problems are reported in one line each on stderr.
)";
    }
} // namespace render

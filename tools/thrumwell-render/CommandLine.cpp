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
            seed = 1u << 12
        };

        constexpr unsigned renderOptions =
            output | stems | preset | state | set | sampleRate | blockSize | bits | tail | seed;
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
                case Command::midi:
                    return renderOptions;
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
                    options.output = fileFromArgument (value);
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
                    if (! parseNumber (value, number) || number < 8000.0 || number > 384000.0)
                        return "--sample-rate must be a number of Hz from 8000 to 384000, got '" + value + "'";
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
                    if ((given & output) == 0)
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
            return result; // no command: show the help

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
  thrumwell-render midi FILE.mid -o OUT.wav [render options]
      Renders a Standard MIDI File (all tracks merged, tempo changes honoured), followed by
      the tail until the sound has died away.
  thrumwell-render oneshots -o DIR [--preset NAME | --all-presets] [--dry] [--bits 24|32f] [--sfz]
      Writes one WAV per sound, exactly as the plug-in's Export Kit does (one hit, full velocity,
      no Living variation, with the reverb, 44.1 kHz, at most 12 s), named
      "<preset> - <sound>.wav". With --all-presets every preset gets a sub-folder named after
      its folder (for example DIR/Factory/).
  thrumwell-render params
      Lists the parameters: ID, name, range and default.
  thrumwell-render presets
      Lists the preset names as the preset bar shows them.

Render options (demo, midi):
  -o, --output FILE      the mixed WAV file (every sound on the main output)
  --stems DIR            one WAV per output bus, named after the bus ("Main.wav", "Kick.wav",
                         ... "Reverb.wav"), with every sound and the reverb on its own output
  --tail SECONDS         render exactly this long after the last MIDI event (default: until
                         the sound has died away, at most 30 s)
  --sample-rate HZ       default 44100
  --block-size SAMPLES   the processor's block size, default 512
  --bits 16|24|32f       16- or 24-bit integer or 32-bit float WAV, default 24
  --seed N               seed the engine with N, so the same command renders the same samples

Kit options (demo, midi, oneshots):
  --preset NAME          a preset as the preset bar names it, for example Factory/Jungle
  --state FILE           a saved plug-in state (as a host stores it, or its XML)
  --set ID=VALUE         set one parameter in its own units, for example --set kickTune=55
                         or --set "snareType=Rim"; repeatable; see 'thrumwell-render params'
                         (--state, then --preset, then every --set, in that order)

One-shot options:
  --all-presets          write the one-shots of every preset
  --dry                  without the reverb
  --sfz                  also write an .sfz file mapping each one-shot to the kit's notes

Every demo or MIDI render plays on a fresh engine seeded from the clock, like a new plug-in
instance: the noise in snares, claps and hats and any Living variation differ slightly from run
to run, unless --seed fixes it. One-shots use the export's fixed seed and come out identical every time.
Problems are reported in one line on stderr with a non-zero exit; no partial file is left.
)";
    }
} // namespace render

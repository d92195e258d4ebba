#include "CommandLine.h"

#include "design/Randomiser.h"

#include "ParameterText.h"

#include <CLI/CLI.hpp>
#include <functional>
#include <algorithm>
#include <map>
#include <sstream>

namespace render
{
    namespace
    {
        juce::String fromUtf8 (const std::string& text)
        {
            return juce::String::fromUTF8 (text.data(), (int) text.size());
        }

        juce::File fileFromArgument (const juce::String& path)
        {
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        constexpr double defaultNormalizePeak = -1.0;

        bool isWholeNumberIn (const juce::String& text, double low, double high, double& number)
        {
            return parseNumber (text, number) && number == std::floor (number) && number >= low && number <= high;
        }

        /** Breaks a description into lines for the help's second column. */
        std::string wrapped (const juce::String& text, int width = 68)
        {
            juce::String result, line;

            for (const auto& word : juce::StringArray::fromTokens (text, " ", ""))
            {
                if (line.isNotEmpty() && line.length() + 1 + word.length() > width)
                {
                    result << line << "\n";
                    line.clear();
                }
                line << (line.isEmpty() ? "" : " ") << word;
            }
            return (result + line).toStdString();
        }

        /** The tool's help in CLI11's layout, but with one line per command in the list of
            commands: its summary (a command's own help gives all of its description). */
        class HelpFormatter : public CLI::Formatter
        {
        public:
            std::string make_subcommand (const CLI::App* sub) const override
            {
                const auto summary = fromUtf8 (sub->get_description()).upToFirstOccurrenceOf ("\n", false, false);

                std::stringstream out;
                CLI::detail::format_help (out, sub->get_name(), summary.toStdString(), column_width_);
                return out.str();
            }
        };

        /** The command line's grammar: every command with its options, bound to one Options
            record. An option is one call in the function of its group (outputOption,
            kitOptions, renderOptions, ...); a command is one entry in addCommands() and one
            case in runTool(). CLI11 reads and converts the values; the checks give this tool's
            own messages, and whatever CLI11 itself refuses is put in the same words. */
        class Grammar
        {
        public:
            explicit Grammar (Options& target)
                : options (target)
            {
                app.description ("thrumwell-render: renders the Thrumwell drum synth without a DAW, through the same\n"
                                 "processor the plug-in runs.");
                app.allow_extras();
                app.require_subcommand (0, 1);
                app.set_help_flag ("-h,--help", "show this text");
                app.add_flag ("--version", versionAsked, "show the version");
                formatter->column_width (27);
                formatter->label ("OPTIONS", "options");
                formatter->label ("SUBCOMMAND", "COMMAND");
                formatter->label ("Positionals", "Arguments");
                app.formatter (formatter);
                addCommands();
            }

            /** Parses the arguments; returns the message for the user, empty when they can be used. */
            juce::String parse (const juce::StringArray& arguments)
            {
                std::vector<std::string> reversed;
                for (int i = arguments.size(); --i >= 0;)
                {
                    // CLI11 would take the next word as the value of "--preset=".
                    const auto& argument = arguments[i];
                    if (argument.startsWith ("--") && argument.indexOfChar ('=') == argument.length() - 1)
                        return "option " + spelled (argument) + " needs a value";

                    // --normalize takes a level only when one follows, never the MIDI file after it.
                    double level = 0.0;
                    if (argument == "--normalize" && ! parseNumber (arguments[i + 1], level))
                    {
                        reversed.push_back ("--normalize=" + juce::String (defaultNormalizePeak, 1).toStdString());
                        continue;
                    }
                    reversed.push_back (argument.toStdString());
                }

                try
                {
                    app.parse (reversed);
                }
                catch (const CLI::CallForHelp&)
                {
                    options = Options();
                    options.helpTopic = parsedCommandName();
                    return {};
                }
                catch (const CLI::ParseError& error)
                {
                    return explain (error, arguments);
                }

                return finish();
            }

            /** The whole tool on one page: every command with its synopsis, then every group of
                options once, with the commands it belongs to. */
            juce::String overview() const
            {
                std::stringstream out;
                out << app.get_description() << "\n\nUsage:\n";
                for (const auto* sub : app.get_subcommands ({}))
                {
                    const auto& synopsis = synopses.at (sub->get_name());
                    out << "  thrumwell-render " << sub->get_name() << (synopsis.isEmpty() ? "" : " ")
                        << synopsis.toStdString() << "\n"
                        << "      " << sub->get_description().substr (0, sub->get_description().find ('\n')) << "\n";
                }

                out << "\nOptions:\n";
                for (const auto* option : app.get_options())
                    out << formatter->make_option (option, false);

                std::vector<std::string> groups;
                for (const auto* sub : app.get_subcommands ({}))
                    for (const auto& group : sub->get_groups())
                        if (group != "Options" && std::find (groups.begin(), groups.end(), group) == groups.end())
                            groups.push_back (group);

                for (const auto& group : groups)
                {
                    std::vector<std::string> owners;
                    const CLI::App* first = nullptr;
                    for (const auto* sub : app.get_subcommands ({}))
                        if (const auto groupsOfSub = sub->get_groups();
                            std::find (groupsOfSub.begin(), groupsOfSub.end(), group) != groupsOfSub.end())
                        {
                            owners.push_back (sub->get_name());
                            first = first == nullptr ? sub : first;
                        }

                    out << "\n" << group << " (" << CLI::detail::join (owners, ", ") << "):\n";
                    for (const auto* option :
                         first->get_options ([&group] (const CLI::Option* o) { return o->get_group() == group; }))
                        out << formatter->make_option (option, false);
                }

                out << "\n" << app.get_footer() << "\n";
                return fromUtf8 (out.str());
            }

            CLI::App app { "", "thrumwell-render" };

        private:
            std::shared_ptr<HelpFormatter> formatter = std::make_shared<HelpFormatter>();
            Options& options;
            juce::String firstProblem; // what a check said, word for word
            bool versionAsked = false;
            std::map<const CLI::App*, Command> commands;
            std::map<std::string, juce::String> synopses;

            // Bound by CLI11; turned into files once the parse is done.
            std::string outputText, stemsText, stateText, midiOutText;
            std::vector<std::string> positionals;

            //==============================================================================
            void addCommands()
            {
                auto& demo = command (Command::demo, "demo", "-o OUT.wav [options]",
                                      "Renders a built-in two-bar groove at 120 BPM with the default kit.", {});
                outputOption (demo);
                renderOptions (demo);
                kitOptions (demo);
                messageOptions (demo);

                auto& midi =
                    command (Command::midi, "midi", "FILE.mid -o OUT.wav [options]", "Renders a Standard MIDI File.",
                             "A Standard MIDI File (format 0, 1 or 2, all tracks merged, tempo changes and "
                             "SMPTE time honoured) up to its End-of-Track event, followed by the tail until the "
                             "sound has died away. A damaged file that players still play (stray bytes after the "
                             "last track, a last track cut short, a header that miscounts its tracks) renders with "
                             "a warning that says what was wrong.");
                midi.add_option ("FILE.mid", positionals,
                                 wrapped ("the MIDI file; \"-\" reads it from standard input; several files, or a "
                                          "folder of them, render with -o DIR each to DIR/<name>.wav, and one that "
                                          "fails stops none of the others (the exit status is then 1)"))
                    ->type_name ("");
                outputOption (midi);
                renderOptions (midi);
                midiOptions (midi);
                kitOptions (midi);
                messageOptions (midi);

                auto& oneShots =
                    command (Command::oneshots, "oneshots", "-o DIR [options]",
                             "Writes one WAV per sound, as the plug-in's Export Kit does.",
                             "One WAV per sound, exactly as the plug-in's Export Kit does (one hit, full "
                             "velocity, no Living variation, with the reverb, 44.1 kHz, at most 12 s), named "
                             "\"<preset> - <sound>.wav\". With --all-presets every preset gets a sub-folder "
                             "named after its folder (for example DIR/Factory/).");
                valueOption (
                    oneShots, "-o,--output", "DIR", "the folder for the one-shots",
                    [] (const juce::String&) { return juce::String(); }, outputText)
                    ->group ("One-shot options");
                oneShotOptions (oneShots);
                kitOptions (oneShots);
                messageOptions (oneShots);

                auto& pattern = command (
                    Command::pattern, "pattern", "-o OUT.wav | --midi-out OUT.mid [options]",
                    "Renders a sequencer pattern, or writes it as a MIDI file.",
                    "A pattern of the sequencer played from its first step, in step with the render's transport, "
                    "for whole 4/4 bars and then the tail: one of the eight starter patterns a new instance has, or, with --state, "
                    "the patterns saved in a project (steps with a chance below 100 % draw the same way on "
                    "every run). --midi-out writes the same MIDI file the Pattern view's drag tile writes.");
                outputOption (pattern);
                renderOptions (pattern);
                patternOptions (pattern);
                kitOptions (pattern);
                messageOptions (pattern);

                command (Command::params, "params", "", "Lists the parameters: ID, name, range and default.", {});
                command (Command::presets, "presets", "", "Lists the preset names as the preset bar shows them.", {});
                auto& help = command (Command::help, "help", "[COMMAND]",
                                      "Shows this text (so do -h and --help), or one command's.", {});
                help.add_option ("COMMAND", positionals, "the command whose options to show")->type_name ("");
            }

            /** A command; its summary is its line in the list of commands, and opens its own help. */
            CLI::App& command (Command which, const std::string& name, const juce::String& synopsis,
                               const juce::String& summary, const juce::String& details)
            {
                synopses[name] = synopsis;
                auto* sub = app.add_subcommand (
                    name, wrapped (summary) + (details.isEmpty() ? std::string() : "\n" + wrapped (details, 92)));
                sub->allow_extras();
                sub->group ("Commands");
                commands[sub] = which;
                return *sub;
            }

            void outputOption (CLI::App& sub)
            {
                valueOption (
                    sub, "-o,--output", "FILE",
                    "the mixed WAV file (every sound on the main output); \"-o -\" writes it to standard "
                    "output, for piping into another program",
                    [] (const juce::String&) { return juce::String(); }, outputText)
                    ->group ("Render options");
            }

            void renderOptions (CLI::App& sub)
            {
                const std::string group = "Render options";
                valueOption (
                    sub, "--stems", "DIR",
                    "one WAV per output bus that carries sound in this render, named after the bus "
                    "(\"Kick.wav\", ... \"Reverb.wav\"; \"Main.wav\" only when something plays through the "
                    "main bus), with every sound and the reverb on its own output; the stems sum to the mix "
                    "(an earlier run's stem of a bus left out stays, with a warning)",
                    [] (const juce::String&) { return juce::String(); }, stemsText)
                    ->group (group);
                flagOption (sub, "--all-stems", "with --stems, write every bus, silent ones too", options.allStems)
                    ->group (group);
                numberOption (sub, "--tail", "SECONDS",
                              "render exactly this long after the end of the file (its End-of-Track event, or its "
                              "last event; --tail 0 ends right there); default: until the sound has died away, at "
                              "most 30 s",
                              [this] (const juce::String& text, double number)
                              {
                                  if (! parseNumber (text, number) || number < 0.0 || number > 600.0)
                                      return "--tail must be a number of seconds from 0 to 600, got '" + text + "'";
                                  options.tailSeconds = number;
                                  return juce::String();
                              })
                    ->group (group);
                numberOption (sub, "--sample-rate", "HZ", "a whole number from 8000 to 384000, default 44100",
                              [this] (const juce::String& text, double number)
                              {
                                  if (! isWholeNumberIn (text, 8000.0, 384000.0, number))
                                      return "--sample-rate must be a whole number of Hz from 8000 to 384000, got '"
                                             + text + "'";
                                  options.sampleRate = number;
                                  return juce::String();
                              })
                    ->group (group);
                numberOption (sub, "--block-size", "SAMPLES", "the processor's block size, default 512",
                              [this] (const juce::String& text, double number)
                              {
                                  if (! isWholeNumberIn (text, 1.0, 8192.0, number))
                                      return "--block-size must be a whole number of samples from 1 to 8192, got '"
                                             + text + "'";
                                  options.blockSize = (int) number;
                                  return juce::String();
                              })
                    ->group (group);
                bitsOption (sub, "16|24|32f", "16- or 24-bit integer or 32-bit float WAV, default 24")->group (group);
                numberOption (sub, "--gain", "DB",
                              "change the level of every file written by DB decibels, after the master stage (so "
                              "its soft clipper works as before; --set output=... sets the level before it)",
                              [this] (const juce::String& text, double number)
                              {
                                  if (! parseNumber (text, number) || number < -60.0 || number > 24.0)
                                      return "--gain must be a number of dB from -60 to 24, got '" + text + "'";
                                  options.gainDecibels = number;
                                  return juce::String();
                              })
                    ->group (group);
                numberOption (sub, "--normalize", "[PEAK_DB]",
                              "bring the mix's peak to PEAK_DB dBFS (default -1), after the master stage; the "
                              "stems get the same gain, so they still sum to the mix",
                              [this] (const juce::String& text, double number)
                              {
                                  if (! parseNumber (text, number) || number < -60.0 || number > 0.0)
                                      return "--normalize must be a peak in dBFS from -60 to 0, got '" + text + "'";
                                  options.normalizePeak = number;
                                  return juce::String();
                              })
                    ->group (group);
                seedOption (sub, "seed the engine with N, so the same command renders the same samples (and "
                                 "--randomise with it)")
                    ->group (group);
            }

            CLI::Option* seedOption (CLI::App& sub, const juce::String& description)
            {
                return numberOption (sub, "--seed", "N", description,
                                     [this] (const juce::String& text, double number)
                                     {
                                         if (! isWholeNumberIn (text, -9.0e15, 9.0e15, number))
                                             return "--seed must be a whole number, got '" + text + "'";
                                         options.seed = (juce::int64) number;
                                         return juce::String();
                                     });
            }

            void midiOptions (CLI::App& sub)
            {
                const std::string group = "MIDI options";
                numberOption (sub, "--channel", "N|all",
                              "play only MIDI channel N (1-16), or every channel. Default: channel 10, the General "
                              "MIDI drum channel, when the file has notes there (said in one line on stderr when "
                              "other channels are left out), otherwise every channel",
                              [this] (const juce::String& text, double number)
                              {
                                  if (text == "all")
                                      number = 0.0;
                                  else if (! isWholeNumberIn (text, 1.0, 16.0, number))
                                      return "--channel must be a MIDI channel from 1 to 16 or 'all', got '" + text
                                             + "'";
                                  options.channel = (int) number;
                                  return juce::String();
                              })
                    ->group (group);
                valueOption (sub, "--map", "NOTE=SOUND",
                             "play NOTE (a number, or a General MIDI drum name such as ride or \"low floor tom\") "
                             "with SOUND (Kick, Snare, Clap, Closed Hat, Open Hat, or a note that plays one) in this "
                             "render, for notes the kit has no sound for; repeatable",
                             [this] (const juce::String& text)
                             {
                                 if (! text.containsChar ('='))
                                     return "--map expects NOTE=SOUND, got '" + text + "'";
                                 options.noteMappings.push_back (text);
                                 return juce::String();
                             })
                    ->group (group)
                    ->multi_option_policy (CLI::MultiOptionPolicy::TakeAll);
                flagOption (sub, "--loop",
                            "render exactly the file's length, up to its End-of-Track event, as it sounds in the "
                            "middle of the pattern played round and round (the tails of the passes before, their "
                            "chokes and the reverb carried in; a note at End-of-Track starts the next pass), so that "
                            "the WAV loops without a seam in a sampler or a DAW clip (takes no --tail)",
                            options.loop)
                    ->group (group);
            }

            void patternOptions (CLI::App& sub)
            {
                const std::string group = "Pattern options";
                valueOption (sub, "--pattern", "A-H", "the pattern to play, default A",
                             [this] (const juce::String& text)
                             {
                                 const auto letter = text.toUpperCase();
                                 if (letter.length() != 1 || letter[0] < 'A' || letter[0] > 'H')
                                     return "--pattern must be a letter from A to H, got '" + text + "'";
                                 options.pattern = (int) (letter[0] - 'A');
                                 return juce::String();
                             })
                    ->group (group);
                numberOption (sub, "--bars", "N",
                              "how many bars of 4/4 to play, a whole number from 1 to 999, default 4",
                              [this] (const juce::String& text, double number)
                              {
                                  if (! isWholeNumberIn (text, 1.0, 999.0, number))
                                      return "--bars must be a whole number from 1 to 999, got '" + text + "'";
                                  options.bars = (int) number;
                                  return juce::String();
                              })
                    ->group (group);
                numberOption (sub, "--tempo", "BPM", "the tempo, from 40 to 240, default 120",
                              [this] (const juce::String& text, double number)
                              {
                                  if (! parseNumber (text, number) || number < 40.0 || number > 240.0)
                                      return "--tempo must be a number of BPM from 40 to 240, got '" + text + "'";
                                  options.tempo = number;
                                  return juce::String();
                              })
                    ->group (group);
                valueOption (
                    sub, "--midi-out", "FILE",
                    "write the pattern as a Standard MIDI File (one bar, or the pattern's length)",
                    [] (const juce::String&) { return juce::String(); }, midiOutText)
                    ->group (group);
            }

            void kitOptions (CLI::App& sub)
            {
                const std::string group = "Kit options";
                valueOption (sub, "--preset", "NAME|FILE",
                             "a preset: the name the preset bar shows (Factory/Jungle), that name in any case "
                             "(factory/jungle), or its last part alone (Jungle) when only one preset has it; or a "
                             "preset file by its path (FILE.twpreset)",
                             [this] (const juce::String& text)
                             {
                                 options.preset = text;
                                 return juce::String();
                             })
                    ->group (group);
                valueOption (
                    sub, "--state", "FILE", "a saved plug-in state (as a host stores it, or its XML)",
                    [] (const juce::String&) { return juce::String(); }, stateText)
                    ->group (group);
                valueOption (sub, "--set", "ID=VALUE",
                             "set one parameter in its own units, for example --set kickTune=55, --set kickTune=G1 "
                             "(a note name, where the parameter shows one) or --set \"snareType=Rim\"; parameters that "
                             "step in whole numbers take whole numbers only; repeatable; see 'thrumwell-render "
                             "params' (--state, then --preset, then every --set, in that order)",
                             [this] (const juce::String& text)
                             {
                                 if (! text.containsChar ('='))
                                     return "--set expects ID=VALUE, got '" + text + "'";
                                 options.settings.push_back (text);
                                 return juce::String();
                             })
                    ->group (group)
                    ->multi_option_policy (CLI::MultiOptionPolicy::TakeAll);
                valueOption (sub, "--morph-to", "NAME|FILE",
                             "a preset for kit B, which --set morph=PCT blends into (0 % plays the kit, 100 % the "
                             "preset), as the plug-in's Morph does; the preset is named as for --preset",
                             [this] (const juce::String& text)
                             {
                                 options.morphTo = text;
                                 return juce::String();
                             })
                    ->group (group);
                valueOption (
                    sub, "--randomise", "SOUND|kit",
                    "randomise a sound (kick, snare, clap, closedhat, openhat, hats) or the whole kit as the "
                    "plug-in's dice do, by --amount and with --seed: the same seed gives the same kit as in "
                    "the plug-in (without --seed, the seed used is printed)",
                    [this] (const juce::String& text)
                    {
                        if (randomiser::findTarget (text) == nullptr)
                            return "--randomise takes kick, snare, clap, closedhat, openhat, hats or kit, got '" + text
                                   + "'";
                        options.randomise = text;
                        return juce::String();
                    })
                    ->group (group);
                numberOption (sub, "--amount", "PCT", "how far --randomise moves each knob, 1 to 100 %, default 25",
                              [this] (const juce::String& text, double number)
                              {
                                  if (! isWholeNumberIn (text, 1.0, 100.0, number))
                                      return "--amount must be a whole percentage from 1 to 100, got '" + text + "'";
                                  options.randomiseAmount = number;
                                  return juce::String();
                              })
                    ->group (group);
            }

            void messageOptions (CLI::App& sub)
            {
                flagOption (sub, "-q,--quiet",
                            "report problems only: no progress bar, notes, warnings or \"Wrote\" lines", options.quiet)
                    ->group ("Messages");
            }

            void oneShotOptions (CLI::App& sub)
            {
                const std::string group = "One-shot options";
                seedOption (sub, "the seed of --randomise (the one-shots themselves always use the export's seed)")
                    ->group (group);
                flagOption (sub, "--all-presets", "write the one-shots of every preset", options.allPresets)
                    ->group (group);
                flagOption (sub, "--dry", "without the reverb", options.dry)->group (group);
                bitsOption (sub, "24|32f", "24-bit integer or 32-bit float WAV, default 24")->group (group);
                flagOption (sub, "--sfz", "also write an .sfz file mapping each one-shot to the kit's notes",
                            options.sfz)
                    ->group (group);
            }

            CLI::Option* bitsOption (CLI::App& sub, const std::string& valueName, const juce::String& description)
            {
                return valueOption (sub, "--bits", valueName, description,
                                    [this] (const juce::String& text)
                                    {
                                        if (text == "16")
                                            options.format = SampleFormat::int16;
                                        else if (text == "24")
                                            options.format = SampleFormat::int24;
                                        else if (text == "32f")
                                            options.format = SampleFormat::float32;
                                        else
                                            return "--bits must be 16, 24 or 32f, got '" + text + "'";
                                        return juce::String();
                                    });
            }

            //==============================================================================
            using Reader = std::function<juce::String (const juce::String&)>;

            /** A check that CLI11 runs on every value as it is read: `read` stores the value and
                returns an empty text, or returns the message for the user. */
            CLI::Validator checked (const std::string& names, Reader read)
            {
                const auto name = fromUtf8 (names).fromLastOccurrenceOf (",", false, false);
                return CLI::Validator (
                    [this, name, read] (std::string& value)
                    {
                        const auto message =
                            value.empty() ? "option " + name + " needs a value" : read (fromUtf8 (value));
                        if (message.isNotEmpty() && firstProblem.isEmpty())
                            firstProblem = message;
                        return message.toStdString();
                    },
                    std::string());
            }

            /** An option with one value, given once. */
            CLI::Option* valueOption (CLI::App& sub, const std::string& names, const std::string& valueName,
                                      const juce::String& description, Reader read)
            {
                return sub.add_option (names)
                    ->description (wrapped (description))
                    ->option_text (valueName)
                    ->check (checked (names, std::move (read)))
                    ->multi_option_policy (CLI::MultiOptionPolicy::Throw);
            }

            /** The same, keeping the text as given (paths, resolved once the parse is done). */
            CLI::Option* valueOption (CLI::App& sub, const std::string& names, const std::string& valueName,
                                      const juce::String& description, Reader read, std::string& target)
            {
                return sub.add_option (names, target, wrapped (description))
                    ->option_text (valueName)
                    ->check (checked (names, std::move (read)))
                    ->multi_option_policy (CLI::MultiOptionPolicy::Throw);
            }

            /** A number, read by `read` (which receives CLI11's text and the number it stands for). */
            CLI::Option* numberOption (CLI::App& sub, const std::string& names, const std::string& valueName,
                                       const juce::String& description,
                                       std::function<juce::String (const juce::String&, double)> read)
            {
                return valueOption (sub, names, valueName, description,
                                    [read] (const juce::String& text)
                                    {
                                        double number = 0.0;
                                        parseNumber (text, number);
                                        return read (text, number);
                                    });
            }

            CLI::Option* flagOption (CLI::App& sub, const std::string& names, const juce::String& description,
                                     bool& target)
            {
                return sub.add_flag (names, target, wrapped (description))
                    ->disable_flag_override()
                    ->multi_option_policy (CLI::MultiOptionPolicy::Throw);
            }

            //==============================================================================
            CLI::App* parsedCommand() const
            {
                const auto parsed = app.get_subcommands();
                return parsed.empty() ? nullptr : parsed.front();
            }

            juce::String parsedCommandName() const
            {
                auto* sub = parsedCommand();
                if (sub == nullptr)
                    return {};
                if (sub->get_name() == "help")
                    return positionals.empty() ? juce::String() : fromUtf8 (positionals.front());
                return fromUtf8 (sub->get_name());
            }

            /** The option as the user spelled it: "-o", "--set" (without "=VALUE"). */
            static juce::String spelled (const juce::String& argument)
            {
                return argument.startsWith ("--") ? argument.upToFirstOccurrenceOf ("=", false, false) : argument;
            }

            const CLI::Option* findOption (const CLI::App& sub, const juce::String& argument) const
            {
                const auto name = spelled (argument).toStdString();
                for (const auto* option : sub.get_options())
                    if (! option->get_positional() && option->check_name (name))
                        return option;
                return nullptr;
            }

            /** Puts what CLI11 refused in this tool's words. */
            juce::String explain (const CLI::ParseError& error, const juce::StringArray& arguments) const
            {
                if (dynamic_cast<const CLI::ValidationError*> (&error) != nullptr && firstProblem.isNotEmpty())
                    return firstProblem;

                const auto text = fromUtf8 (error.what());

                if (dynamic_cast<const CLI::ArgumentMismatch*> (&error) != nullptr)
                {
                    // Only the last argument can run out of values.
                    if (text.contains (" required ") && text.endsWith (" missing"))
                        return "option " + spelled (arguments[arguments.size() - 1]) + " needs a value";

                    if (text.contains ("disallowed flag override"))
                        for (const auto& argument : arguments)
                            if (argument.startsWith ("--") && argument.containsChar ('='))
                                if (auto* sub = parsedCommand();
                                    sub != nullptr && findOption (*sub, argument) != nullptr)
                                    return "option " + spelled (argument) + " takes no value";

                    if (auto* sub = parsedCommand(); sub != nullptr && text.contains ("At Most"))
                        for (const auto& argument : arguments)
                            if (auto* option = findOption (*sub, argument); option != nullptr && option->count() > 1)
                                return "option " + spelled (argument) + " is given twice";
                }

                return text;
            }

            /** What is left once CLI11 is done: words it did not know, the command, the files,
                and the options that only make sense together. */
            juce::String finish()
            {
                auto* sub = parsedCommand();

                if (sub == nullptr)
                {
                    const auto extras = app.remaining();
                    if (extras.empty())
                    {
                        if (versionAsked)
                            options.command = Command::version;
                        return {};
                    }

                    const auto first = fromUtf8 (extras.front());
                    if (first.startsWith ("-") && first.length() > 1)
                        return "unknown option '" + spelled (first) + "' (try --help)";
                    if (first.endsWithIgnoreCase (".mid") || first.endsWithIgnoreCase (".midi") || first == "-")
                        return "unknown command '" + first + "': to render a MIDI file, use thrumwell-render midi "
                               + first + " -o OUT.wav";
                    return "unknown command '" + first + "' (try --help)";
                }

                options.command = commands[sub];

                for (const auto& extra : sub->remaining())
                {
                    const auto argument = fromUtf8 (extra);
                    if (argument.startsWith ("-") && argument.length() > 1)
                    {
                        for (const auto& [other, ignored] : commands)
                            if (findOption (*other, argument) != nullptr)
                                return "option " + spelled (argument) + " does not apply to '"
                                       + fromUtf8 (sub->get_name()) + "'";
                        return "unknown option '" + spelled (argument) + "' (try --help)";
                    }
                    return "unexpected argument '" + argument + "' (try --help)";
                }

                if (options.command == Command::help)
                {
                    options.helpTopic = parsedCommandName();
                    return {};
                }

                if (! outputText.empty())
                {
                    options.outputToStdout = outputText == "-";
                    options.output = options.outputToStdout ? juce::File() : fileFromArgument (fromUtf8 (outputText));
                }
                if (! stemsText.empty())
                    options.stemsFolder = fileFromArgument (fromUtf8 (stemsText));
                if (! stateText.empty())
                    options.stateFile = fileFromArgument (fromUtf8 (stateText));
                if (! midiOutText.empty())
                    options.midiOut = fileFromArgument (fromUtf8 (midiOutText));

                for (const auto& positional : positionals)
                    if (positional != "-")
                        options.midiInputs.push_back (fileFromArgument (fromUtf8 (positional)));

                if (positionals.size() > 1)
                {
                    if (std::find (positionals.begin(), positionals.end(), "-") != positionals.end())
                        return "standard input (-) is one MIDI file: give it alone";
                    if (options.outputToStdout || options.output.getFileExtension().isNotEmpty()
                        || options.stemsFolder != juce::File())
                        return "several MIDI files are rendered into a folder, each to <name>.wav: give -o DIR "
                               "(and no --stems)";
                    if (options.output == juce::File())
                        return "several MIDI files are rendered into a folder: give -o DIR";
                    return {};
                }
                if (positionals.size() == 1 && positionals.front() == "-")
                    options.midiFromStdin = true;
                else if (positionals.size() == 1)
                    options.midiFile = fileFromArgument (fromUtf8 (positionals.front()));

                return checkCombination (*sub);
            }

            static bool given (const CLI::App& sub, const std::string& name)
            {
                auto* option = sub.get_option_no_throw (name);
                return option != nullptr && option->count() > 0;
            }

            juce::String checkCombination (const CLI::App& sub) const
            {
                const auto output = given (sub, "--output");
                const auto stems = given (sub, "--stems");

                if (given (sub, "--all-stems") && ! stems)
                    return "--all-stems needs --stems DIR";
                if (given (sub, "--gain") && given (sub, "--normalize"))
                    return "--gain and --normalize cannot be used together (--normalize sets the gain)";
                if (given (sub, "--normalize") && ! output)
                    return "--normalize measures the mix: give -o OUT.wav as well";
                if (given (sub, "--amount") && ! given (sub, "--randomise"))
                    return "--amount goes with --randomise";
                if (given (sub, "--loop") && given (sub, "--tail"))
                    return "--loop carries the whole tail into the loop, so it takes no --tail";

                switch (options.command)
                {
                    case Command::demo:
                        if (! output && ! stems)
                            return "demo needs -o OUT.wav (or --stems DIR)";
                        return {};
                    case Command::midi:
                        if (options.midiFile == juce::File() && ! options.midiFromStdin)
                            return "midi needs a MIDI file: thrumwell-render midi FILE.mid -o OUT.wav";
                        if (options.midiFile.isDirectory() && (! output || options.outputToStdout))
                            return "midi FOLDER renders every MIDI file in it into a folder: give -o DIR";
                        if (! output && ! stems)
                            return "midi needs -o OUT.wav (or --stems DIR)";
                        return {};
                    case Command::oneshots:
                        if (! output || options.outputToStdout)
                            return "oneshots needs -o DIR";
                        if (given (sub, "--preset") && options.allPresets)
                            return "--preset and --all-presets cannot be used together";
                        if (options.format == SampleFormat::int16)
                            return "oneshots are written as --bits 24 or 32f";
                        return {};
                    case Command::pattern:
                        if (! output && ! stems && ! given (sub, "--midi-out"))
                            return "pattern needs -o OUT.wav, --stems DIR or --midi-out OUT.mid";
                        return {};
                    case Command::help:
                    case Command::version:
                    case Command::params:
                    case Command::presets:
                        return {};
                }
                return {};
            }
        };

        const char* const helpFooter =
            R"(Every demo or MIDI run plays on fresh engines seeded from the clock, like a new plug-in
instance: the noise in snares, claps and hats and any Living variation differ slightly from run
to run, unless --seed fixes it; the mix and the stems of one run share the seed. One-shots use
the export's fixed seed and come out identical every time.

A render whose notes play no sound of the kit (after the channel choice) is refused before it
starts. When the master soft clipper shaped more than a few samples, a warning gives the peak
and an --set output=... level that keeps the render clean (without --seed, for that run's peak);
while the clipper works, stems no longer sum to the mix. Drum notes the kit has no sound for
are counted in one line after the render (--map sends them to a sound).

Files: every result is written under a hidden temporary name and moved into place only when
the whole run has succeeded. A failed or interrupted run removes every file and folder it made
and leaves everything that was there before untouched. The output may not be an input file,
nor a file that a stem would overwrite, nor a write-protected file. A FIFO or a device given
to -o (/dev/null, /dev/stdout on a pipe) gets the finished WAV written into it, as -o - does;
a link stays and the file it leads to is replaced. Inputs may also be pipes, FIFOs or
/dev/stdin (midi <(...) works); a MIDI file is read up to 64 MB, a state or preset up to 1 MB.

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
Problems are reported in one line each on stderr.)";
    } // namespace

    ParsedCommandLine parseCommandLine (const juce::StringArray& arguments)
    {
        ParsedCommandLine result;

        if (arguments.isEmpty())
        {
            result.noArguments = true;
            return result;
        }

        Grammar grammar (result.options);
        result.error = grammar.parse (arguments);
        return result;
    }

    juce::String helpText (const juce::String& command)
    {
        Options options;
        Grammar grammar (options);
        grammar.app.footer (
            (juce::String ("'thrumwell-render COMMAND --help' shows the options of one command.\n\n") + helpFooter)
                .toStdString());

        const auto named = grammar.app.get_subcommands ([&command] (const CLI::App* sub)
                                                        { return fromUtf8 (sub->get_name()) == command; });
        if (! named.empty())
            return fromUtf8 (named.front()->help ("thrumwell-render"));

        return grammar.overview();
    }

    juce::String versionText() { return juce::String ("thrumwell-render ") + THRUMWELL_RENDER_VERSION; }
} // namespace render

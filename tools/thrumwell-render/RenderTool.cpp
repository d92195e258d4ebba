#include "RenderTool.h"

#include "CommandLine.h"
#include "Interruption.h"
#include "KitSetup.h"
#include "Listings.h"
#include "OneShots.h"
#include "OutputFiles.h"
#include "Problem.h"
#include "Progress.h"
#include "RenderCommand.h"
#include "processor/KitProcessor.h"

#include <ostream>

namespace render
{
    namespace
    {
        int oneShotsCommand (const Options& options, std::ostream& out, std::ostream& err, const TerminalInfo& terminal)
        {
            auto processor = std::make_unique<KitProcessor>();
            KitInputs inputs;
            auto problem = applyKitOptions (*processor, options, inputs);
            if (problem.failed())
                return report (err, problem);

            juce::StringArray presets;
            if (options.allPresets)
            {
                presets = presetNames (*processor);
                if (presets.isEmpty())
                    return report (err, { "there are no presets" });
            }

            // Every kit is staged first: a run that fails half-way leaves no partial set behind.
            OutputFiles files;

            if (presets.isEmpty())
            {
                problem = writeOneShots (*processor, options.output, options.dry, options.format, options.sfz, files);
            }
            else
            {
                ProgressBar progress (err, terminal.errIsTerminal, "Rendering one-shots", {}, terminal.columns);
                for (int i = 0; i < presets.size() && ! problem.failed(); ++i)
                {
                    const auto& name = presets[i];
                    problem = loadPresetNamed (*processor, name, inputs);
                    if (! problem.failed())
                        problem = applySettings (*processor, options.settings);

                    const auto folderPart =
                        name.containsChar ('/') ? name.upToLastOccurrenceOf ("/", false, false) : juce::String();
                    if (! problem.failed())
                        problem = writeOneShots (*processor, options.output.getChildFile (folderPart), options.dry,
                                                 options.format, options.sfz, files);
                    progress.update ((double) (i + 1) / (double) presets.size());
                }
            }

            if (problem.failed())
                return report (err, problem);

            const auto written = files.destinations();
            if (const auto text = files.commit(); text.isNotEmpty())
                return report (err, { text });

            for (const auto& file : written)
                out << "Wrote " << file.getFullPathName() << "\n";
            out.flush();
            return exitSuccess;
        }
    } // namespace

    int runTool (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, const TerminalInfo& terminal)
    {
        const auto parsed = parseCommandLine (arguments);
        if (parsed.error.isNotEmpty())
            return report (err, Problem::usage (parsed.error));

        if (parsed.noArguments)
        {
            err << helpText();
            err.flush();
            return exitUsage;
        }

        auto options = parsed.options;

        // One seed for every processor of the run; a seed the run chose is told, so that the
        // kit can be had again.
        if (options.randomise.isNotEmpty())
        {
            options.randomiseSeed = options.seed.value_or ((juce::int64) juce::Random().nextInt (1000000));
            if (! options.seed.has_value())
            {
                err << "Randomised " << options.randomise << " by " << (int) options.randomiseAmount << " % with seed "
                    << options.randomiseSeed << " (--seed " << options.randomiseSeed << " repeats it)\n";
                err.flush();
            }
        }

        // --quiet: problems only, no progress bar, no notes, warnings or "Wrote" lines.
        const ScopedQuiet quiet (options.quiet);
        auto& messages = options.quiet ? nowhere() : out;
        auto console = terminal;
        console.errIsTerminal = terminal.errIsTerminal && ! options.quiet;

        switch (options.command)
        {
            case Command::help:
                out << helpText (options.helpTopic);
                out.flush();
                return exitSuccess;

            case Command::version:
                out << versionText() << "\n";
                out.flush();
                return exitSuccess;

            case Command::params:
            case Command::presets:
            {
                KitProcessor processor;
                out << (options.command == Command::params ? parameterListing (processor) : presetListing (processor));
                out.flush();
                return exitSuccess;
            }

            case Command::demo:
            case Command::midi:
            case Command::pattern:
                return renderCommand (options, out, err, console);

            case Command::oneshots:
                return oneShotsCommand (options, messages, err, console);
        }

        return exitFailure;
    }
} // namespace render

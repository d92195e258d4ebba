#include "RenderTool.h"

#include "CommandLine.h"
#include "KitSetup.h"
#include "Listings.h"
#include "MidiInput.h"
#include "MidiRender.h"
#include "OneShots.h"
#include "Progress.h"
#include "WavOutput.h"
#include "processor/KitProcessor.h"

#include <ostream>

namespace render
{
    namespace
    {
        constexpr int exitFailure = 1;
        constexpr int exitUsage = 2;

        int fail (std::ostream& err, const juce::String& problem, int code = exitFailure)
        {
            err << "thrumwell-render: " << problem << std::endl;
            return code;
        }

        juce::String formatName (SampleFormat format)
        {
            return format == SampleFormat::float32 ? "32-bit float" : juce::String (bitsPerSample (format)) + "-bit";
        }

        /** A processor with the command line's kit options applied. */
        std::unique_ptr<KitProcessor> makeKit (const Options& options, juce::String& problem)
        {
            auto processor = std::make_unique<KitProcessor>();

            // The demo is defined on the kit's own notes, whatever the user saved as defaults.
            if (options.command == Command::demo)
                processor->resetNotesToDefaults();

            problem = applyKitOptions (*processor, options);
            return problem.isEmpty() ? std::move (processor) : nullptr;
        }

        int renderCommand (const Options& options, std::ostream& out, std::ostream& err, bool interactive)
        {
            EventList events;
            if (options.command == Command::midi)
            {
                const auto problem = readMidiFile (options.midiFile, options.sampleRate, events);
                if (problem.isNotEmpty())
                    return fail (err, problem);
            }

            RenderSettings settings;
            settings.sampleRate = options.sampleRate;
            settings.blockSize = options.blockSize;
            settings.tailSeconds = options.tailSeconds;
            settings.seed = options.seed;

            // Every output stays a hidden temporary file until all renders have succeeded.
            std::unique_ptr<WavFileOutput> mix;
            std::vector<std::unique_ptr<WavFileOutput>> stems;
            juce::int64 mixSamples = 0, stemSamples = 0;

            if (options.output != juce::File())
            {
                juce::String problem;
                auto processor = makeKit (options, problem);
                if (processor == nullptr)
                    return fail (err, problem);

                if (options.command == Command::demo)
                    events = demoGroove (processor->kit(), options.sampleRate);

                mix = std::make_unique<WavFileOutput> (options.output, options.sampleRate, 2, options.format);
                problem = mix->open();
                if (problem.isNotEmpty())
                    return fail (err, problem);

                ProgressBar progress (err, interactive, "Rendering " + options.output.getFileName());
                problem = renderEvents (
                    *processor, events, settings,
                    [&] (const juce::AudioBuffer<float>& block, int numSamples)
                    {
                        mixSamples += numSamples;
                        return mix->write (block, 0, numSamples);
                    },
                    &progress);
                if (problem.isNotEmpty())
                    return fail (err, problem);
            }

            if (options.stemsFolder != juce::File())
            {
                juce::String problem;
                auto processor = makeKit (options, problem);
                if (processor == nullptr)
                    return fail (err, problem);

                if (options.command == Command::demo)
                    events = demoGroove (processor->kit(), options.sampleRate);

                if (! options.stemsFolder.isDirectory() && ! options.stemsFolder.createDirectory())
                    return fail (err, "cannot create the folder " + options.stemsFolder.getFullPathName());

                for (int bus = 0; bus < processor->getBusCount (false); ++bus)
                {
                    const auto busName = processor->getBus (false, bus)->getName();
                    const auto name = juce::File::createLegalFileName (busName + ".wav");
                    stems.push_back (std::make_unique<WavFileOutput> (options.stemsFolder.getChildFile (name),
                                                                      options.sampleRate, 2, options.format));
                    problem = stems.back()->open();
                    if (problem.isNotEmpty())
                        return fail (err, problem);
                }

                ProgressBar progress (err, interactive, "Rendering stems");
                settings.ownOutputs = true;
                problem = renderEvents (
                    *processor, events, settings,
                    [&] (const juce::AudioBuffer<float>& block, int numSamples)
                    {
                        stemSamples += numSamples;
                        for (size_t bus = 0; bus < stems.size(); ++bus)
                            if (! stems[bus]->write (block, 2 * (int) bus, numSamples))
                                return false;
                        return true;
                    },
                    &progress);
                if (problem.isNotEmpty())
                    return fail (err, problem);
            }

            std::vector<std::pair<juce::File, juce::int64>> written;
            if (mix != nullptr)
            {
                const auto problem = mix->commit();
                if (problem.isNotEmpty())
                    return fail (err, problem);
                written.emplace_back (mix->destination(), mixSamples);
            }

            for (auto& stem : stems)
            {
                const auto problem = stem->commit();
                if (problem.isNotEmpty())
                    return fail (err, problem);
                written.emplace_back (stem->destination(), stemSamples);
            }

            for (const auto& [file, samples] : written)
                out << "Wrote " << file.getFullPathName() << " ("
                    << juce::String ((double) samples / options.sampleRate, 2) << " s, " << formatName (options.format)
                    << ", " << juce::String (options.sampleRate, 0) << " Hz)\n";
            out.flush();
            return 0;
        }

        int oneShotsCommand (const Options& options, std::ostream& out, std::ostream& err, bool interactive)
        {
            juce::String problem;
            auto processor = makeKit (options, problem);
            if (processor == nullptr)
                return fail (err, problem);

            juce::StringArray presets;
            if (options.allPresets)
            {
                presets = presetNames (*processor);
                if (presets.isEmpty())
                    return fail (err, "there are no presets");
            }

            juce::Array<juce::File> written;

            if (presets.isEmpty())
            {
                problem = writeOneShots (*processor, options.output, options.dry, options.format, options.sfz, written);
            }
            else
            {
                ProgressBar progress (err, interactive, "Rendering one-shots");
                for (int i = 0; i < presets.size() && problem.isEmpty(); ++i)
                {
                    const auto& name = presets[i];
                    problem = loadPresetNamed (*processor, name);
                    if (problem.isEmpty())
                        problem = applySettings (*processor, options.settings);

                    const auto folderPart =
                        name.containsChar ('/') ? name.upToLastOccurrenceOf ("/", false, false) : juce::String();
                    if (problem.isEmpty())
                        problem = writeOneShots (*processor, options.output.getChildFile (folderPart), options.dry,
                                                 options.format, options.sfz, written);
                    progress.update ((double) (i + 1) / (double) presets.size());
                }
            }

            for (const auto& file : written)
                out << "Wrote " << file.getFullPathName() << "\n";
            out.flush();

            return problem.isEmpty() ? 0 : fail (err, problem);
        }
    } // namespace

    int runTool (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool interactive)
    {
        const auto parsed = parseCommandLine (arguments);
        if (parsed.error.isNotEmpty())
            return fail (err, parsed.error, exitUsage);

        const auto& options = parsed.options;

        switch (options.command)
        {
            case Command::help:
                out << helpText();
                out.flush();
                return 0;

            case Command::params:
            case Command::presets:
            {
                KitProcessor processor;
                out << (options.command == Command::params ? parameterListing (processor) : presetListing (processor));
                out.flush();
                return 0;
            }

            case Command::demo:
            case Command::midi:
                return renderCommand (options, out, err, interactive);

            case Command::oneshots:
                return oneShotsCommand (options, out, err, interactive);
        }

        return exitFailure;
    }
} // namespace render

#include "RenderCommand.h"

#include "Interruption.h"
#include "KitSetup.h"
#include "LevelCheck.h"
#include "LoopRender.h"
#include "MidiInput.h"
#include "MidiRender.h"
#include "NoteCheck.h"
#include "OutputFiles.h"
#include "Progress.h"
#include "WavOutput.h"
#include "processor/KitProcessor.h"

#include <ostream>

namespace render
{
    namespace
    {
        juce::String formatName (SampleFormat format)
        {
            return format == SampleFormat::float32 ? "32-bit float" : juce::String (bitsPerSample (format)) + "-bit";
        }

        std::unique_ptr<KitProcessor> makeBareKit (const Options& options)
        {
            auto processor = std::make_unique<KitProcessor>();

            // The demo is defined on the kit's own notes, whatever the user saved as defaults.
            if (options.command == Command::demo)
                processor->resetNotesToDefaults();

            return processor;
        }

        /** A processor with the command line's kit options applied. */
        std::unique_ptr<KitProcessor> makeKit (const Options& options, Problem& problem)
        {
            auto processor = makeBareKit (options);
            problem = applyKitOptions (*processor, options);
            return problem.failed() ? nullptr : std::move (processor);
        }

        juce::StringArray stemFileNames (KitProcessor& processor)
        {
            juce::StringArray names;
            for (int bus = 0; bus < processor.getBusCount (false); ++bus)
                names.add (juce::File::createLegalFileName (processor.getBus (false, bus)->getName() + ".wav"));
            return names;
        }

        /** Refuses outputs that would destroy an input or each other. */
        Problem checkOutputs (const Options& options, const juce::StringArray& stemNames,
                              const juce::String& presetExtension)
        {
            juce::Array<juce::File> inputs;
            if (options.midiFile != juce::File())
                inputs.add (options.midiFile);
            if (options.stateFile != juce::File())
                inputs.add (options.stateFile);
            if (options.preset.endsWithIgnoreCase (presetExtension))
                inputs.add (juce::File::getCurrentWorkingDirectory().getChildFile (options.preset));

            const auto overwritesAnInput = [&inputs] (const juce::File& output, const juce::String& what) -> Problem
            {
                for (const auto& input : inputs)
                    if (isSameFile (output, input))
                        return Problem::usage (what + " " + output.getFullPathName() + " is the input file "
                                               + input.getFullPathName() + ", which it would overwrite");
                return {};
            };

            if (options.output != juce::File())
                if (auto problem = overwritesAnInput (options.output, "the output"); problem.failed())
                    return problem;

            if (options.stemsFolder == juce::File())
                return {};

            if (options.output != juce::File() && isSameFile (options.output, options.stemsFolder))
                return Problem::usage ("-o and --stems both name " + options.output.getFullPathName());

            for (const auto& name : stemNames)
            {
                const auto stem = options.stemsFolder.getChildFile (name);
                if (auto problem = overwritesAnInput (stem, "the stem"); problem.failed())
                    return problem;

                if (options.output != juce::File()
                    && (isSameFile (options.output, stem)
                        || (options.output.getFileName() == name
                            && isSameFile (options.output.getParentDirectory(), options.stemsFolder))))
                    return Problem::usage ("the output " + options.output.getFullPathName()
                                           + " would be overwritten by the stem " + name + " of --stems "
                                           + options.stemsFolder.getFullPathName());
            }

            return {};
        }

        /** One render, or the two passes of a loop, into the sink. */
        Problem renderOnce (const Options& options, const EventList& events, const RenderSettings& settings,
                            std::optional<juce::int64> loopLength, const BlockSink& sink, ProgressBar& progress)
        {
            const ProcessorFactory factory = [&options] (Problem& problem) { return makeKit (options, problem); };

            if (loopLength.has_value())
                return renderLoop (factory, events, settings, *loopLength, sink, &progress);

            Problem problem;
            auto processor = factory (problem);
            if (processor == nullptr)
                return problem;

            return renderEvents (*processor, events, settings, sink, &progress);
        }

        bool copyToStream (const juce::File& file, std::ostream& out)
        {
            juce::FileInputStream input (file);
            if (! input.openedOk())
                return false;

            juce::HeapBlock<char> chunk (1 << 16);
            for (;;)
            {
                const auto read = input.read (chunk.get(), 1 << 16);
                if (read <= 0)
                    break;
                out.write (chunk.get(), read);
                if (! out)
                    return false;
            }
            out.flush();
            return (bool) out && input.isExhausted();
        }

        juce::String channelText (int channel)
        {
            return channel == 0 ? juce::String() : " on MIDI channel " + juce::String (channel);
        }
    } // namespace

    int renderCommand (const Options& options, std::ostream& out, std::ostream& err, const TerminalInfo& terminal)
    {
        // With the WAV on standard output, every message goes to stderr.
        auto& messages = options.outputToStdout ? err : out;

        if (options.outputToStdout && terminal.outIsTerminal)
            return report (err, Problem::usage ("-o - writes the WAV to standard output, which is a terminal here: "
                                                "pipe it into a program, or give a file name"));

        // Outputs first: nothing the run reads may be overwritten, not even a broken input.
        auto kit = makeBareKit (options);
        const auto stemNames = stemFileNames (*kit);
        auto problem = checkOutputs (options, stemNames, kit->kit().presetExtension);
        if (problem.failed())
            return report (err, problem);

        problem = applyKitOptions (*kit, options);
        if (problem.failed())
            return report (err, problem);

        EventList events;
        juce::String source = "the demo";

        if (options.command == Command::midi)
        {
            juce::StringArray warnings;
            const auto text = readMidiFile (options.midiFile, options.sampleRate, events, &warnings);
            if (text.isNotEmpty())
                return report (err, { text });
            for (const auto& warning : warnings)
                warn (err, warning);

            const auto chosen = options.channel.value_or (defaultChannel (events));
            if (chosen != 0)
            {
                int elsewhere = 0;
                for (int channel = 1; channel <= 16; ++channel)
                    if (channel != chosen)
                        elsewhere += events.notesPerChannel[(size_t) channel - 1];

                keepOnlyChannel (events, chosen);

                // The default is worth a word only when it leaves notes out.
                if (! options.channel.has_value() && elsewhere > 0)
                    note (err, "playing MIDI channel 10 (drums); --channel all plays every channel");
            }

            source = "the file " + options.midiFile.getFileName() + channelText (chosen);
        }
        else
        {
            events = demoGroove (kit->kit(), options.sampleRate);
        }

        const auto unplayed = describeUnplayedNotes (*kit, events, source);
        if (unplayed.isNotEmpty())
            return report (err, { unplayed });

        std::optional<juce::int64> loopLength;
        if (options.loop)
        {
            if (! events.endOfTrackSample.has_value())
                warn (err, options.midiFile.getFileName()
                               + " has no End-of-Track event, so the loop ends after its last event");
            loopLength = events.endSample();
        }

        const auto outputDecibels = kit->state.getRawParameterValue ("output")->load();
        kit.reset();

        RenderSettings settings;
        settings.sampleRate = options.sampleRate;
        settings.blockSize = options.blockSize;
        settings.tailSeconds = options.tailSeconds;
        // One seed for every render of the run, like one plug-in instance: the stems then draw
        // the same noise as the mix and sum to it, and both passes of a loop are the same.
        settings.seed = options.seed.value_or (juce::Time::currentTimeMillis());

        OutputFiles files;
        LevelMeter meter;
        juce::StringArray silentStems;
        std::vector<std::pair<juce::String, juce::int64>> written; // what, samples
        juce::File mixFile;

        const auto wantsMix = options.output != juce::File() || options.outputToStdout;

        if (options.output != juce::File())
            if (const auto text = checkWavDestination (options.output); text.isNotEmpty())
                return report (err, { text });

        if (options.stemsFolder != juce::File())
            if (const auto text = files.makeFolder (options.stemsFolder); text.isNotEmpty())
                return report (err, { text });

        if (wantsMix)
        {
            juce::String text;
            mixFile = options.outputToStdout ? files.addScratch (text) : files.add (options.output, text);
            if (text.isNotEmpty())
                return report (err, { text });

            const auto name =
                options.outputToStdout ? juce::String ("standard output") : options.output.getFullPathName();
            WavFileOutput mix (mixFile, name, options.sampleRate, 2, options.format);
            if (text = mix.open(); text.isNotEmpty())
                return report (err, { text });

            auto mixSettings = settings;
            mixSettings.meter = &meter;
            ProgressBar progress (err, terminal.errIsTerminal, "Rendering",
                                  options.outputToStdout ? juce::String ("to standard output")
                                                         : options.output.getFileName(),
                                  terminal.columns);

            problem = renderOnce (
                options, events, mixSettings, loopLength,
                [&mix] (const juce::AudioBuffer<float>& block, int numSamples)
                { return mix.write (block, 0, numSamples); },
                progress);
            if (problem.failed())
                return report (err, problem);

            if (text = mix.finish(); text.isNotEmpty())
                return report (err, { text });

            written.emplace_back (options.outputToStdout ? juce::String ("the WAV to standard output")
                                                         : options.output.getFullPathName(),
                                  mix.samplesWritten());
        }

        if (options.stemsFolder != juce::File())
        {
            std::vector<std::unique_ptr<WavFileOutput>> stems;
            juce::Array<juce::File> destinations;

            for (const auto& name : stemNames)
            {
                const auto destination = options.stemsFolder.getChildFile (name);
                auto text = checkWavDestination (destination);
                const auto temporary = text.isEmpty() ? files.add (destination, text) : juce::File();
                if (text.isNotEmpty())
                    return report (err, { text });

                stems.push_back (std::make_unique<WavFileOutput> (temporary, destination.getFullPathName(),
                                                                  options.sampleRate, 2, options.format));
                destinations.add (destination);
                if (text = stems.back()->open(); text.isNotEmpty())
                    return report (err, { text });
            }

            auto stemSettings = settings;
            stemSettings.ownOutputs = true;
            stemSettings.meter = wantsMix ? nullptr : &meter;
            ProgressBar progress (err, terminal.errIsTerminal, "Rendering stems", {}, terminal.columns);

            problem = renderOnce (
                options, events, stemSettings, loopLength,
                [&stems] (const juce::AudioBuffer<float>& block, int numSamples)
                {
                    for (size_t bus = 0; bus < stems.size(); ++bus)
                        if (! stems[bus]->write (block, 2 * (int) bus, numSamples))
                            return false;
                    return true;
                },
                progress);
            if (problem.failed())
                return report (err, problem);

            for (size_t bus = 0; bus < stems.size(); ++bus)
            {
                if (const auto text = stems[bus]->finish(); text.isNotEmpty())
                    return report (err, { text });

                // A bus that carried nothing at all; the rest still sum to the mix exactly.
                if (! options.allStems && ! stems[bus]->hasSound())
                {
                    files.drop (destinations[(int) bus]);
                    silentStems.add (stemNames[(int) bus]);
                    continue;
                }

                written.emplace_back (destinations[(int) bus].getFullPathName(), stems[bus]->samplesWritten());
            }

            if (silentStems.size() == (int) stems.size())
                return report (err, { "every stem is silent, so none was written" });
        }

        const auto level = levelWarning (meter, outputDecibels);
        if (level.isNotEmpty())
            warn (err, level);

        if (const auto text = files.commit(); text.isNotEmpty())
            return report (err, { text });

        if (options.outputToStdout && ! copyToStream (mixFile, out))
            return report (err, { "cannot write the WAV to standard output" });

        if (! silentStems.isEmpty())
            messages << "Left out the silent stems " << silentStems.joinIntoString (", ")
                     << " (--all-stems writes every bus)\n";

        for (const auto& [what, samples] : written)
            messages << "Wrote " << what << " (" << juce::String ((double) samples / options.sampleRate, 2) << " s, "
                     << formatName (options.format) << ", " << juce::String (options.sampleRate, 0) << " Hz)\n";
        messages.flush();
        return exitSuccess;
    }
} // namespace render

#include "OneShots.h"

#include "Interruption.h"
#include "OutputFiles.h"
#include "WavOutput.h"
#include "processor/KitProcessor.h"

namespace render
{
    juce::String sfzFileName (const juce::String& presetName) { return WavExport::presetFileName (presetName, ".sfz"); }

    namespace
    {
        bool switchOn (KitProcessor& processor, const char* id)
        {
            const auto* value = processor.state.getRawParameterValue (id);
            return value != nullptr && value->load() > 0.5f;
        }

        float parameterValue (KitProcessor& processor, const char* id, float fallback)
        {
            const auto* value = processor.state.getRawParameterValue (id);
            return value != nullptr ? value->load() : fallback;
        }

        int padNamed (const KitDefinition& kit, const juce::String& name)
        {
            for (size_t i = 0; i < kit.pads.size(); ++i)
                if (kit.pads[i].name == name)
                    return (int) i;
            return -1;
        }

        // The processor scales a hit's level by 1 - s + s * v^1.5 (s = Velocity / 100); the
        // curve's points let a sampler follow the same response.
        juce::String velocityCurve (float sensitivity)
        {
            juce::String text;
            for (int velocity = 1; velocity <= 127; ++velocity)
            {
                if (velocity != 1 && velocity != 127 && velocity % 8 != 0)
                    continue;

                const auto v = (float) velocity / 127.0f;
                const auto gain = 1.0f - sensitivity + sensitivity * std::pow (v, 1.5f);
                text << "amp_velcurve_" << velocity << "=" << juce::String (gain, 4) << "\n";
            }
            return text;
        }
    } // namespace

    juce::String makeSfz (KitProcessor& processor, const juce::StringArray& sampleNames)
    {
        const auto& kit = processor.kit();
        const auto numPads = (int) kit.pads.size();

        const auto keysPad = processor.getKeysPad();
        const auto keysOn = keysPad >= 0 && keysPad < numPads;
        const auto keysLow = juce::jmin (processor.getKeysLow(), processor.getKeysHigh());
        const auto keysHigh = juce::jmax (processor.getKeysLow(), processor.getKeysHigh());
        const auto keysRoot = processor.getKeysRoot();

        const auto closedHat = padNamed (kit, "Closed Hat");
        const auto openHat = padNamed (kit, "Open Hat");
        const auto choke = switchOn (processor, "hatChoke");

        juce::String text;
        text << "// " << kit.name << " kit \"" << processor.presetManager.currentName
             << "\", one-shots by thrumwell-render\n\n";
        text << "<global>\n"
             << "loop_mode=one_shot\n"
             << "amp_veltrack=100\n"
             << velocityCurve (parameterValue (processor, "velocity", 70.0f) / 100.0f) << "\n";

        for (int pad = 0; pad < numPads && pad < sampleNames.size(); ++pad)
        {
            text << "<group>\n"
                 << "// " << kit.pads[(size_t) pad].name << "\n";
            if (choke && (pad == closedHat || pad == openHat))
                text << "group=1\n"
                     << "off_by=1\n"
                     << "off_mode=fast\n";

            const auto sample = "sample=" + sampleNames[pad] + "\n";

            for (const auto note : processor.notesForSound (pad))
            {
                if (keysOn && note >= keysLow && note <= keysHigh)
                    continue; // Keys mode owns these notes

                const auto entry = NoteMap::unpack (processor.noteEntry (note));
                text << "<region>\n" << sample << "key=" << note << "\n";
                if (entry.semitones != 0)
                    text << "transpose=" << entry.semitones << "\n";
            }

            if (keysOn && pad == keysPad)
                text << "<region>\n"
                     << sample << "lokey=" << keysLow << "\n"
                     << "hikey=" << keysHigh << "\n"
                     << "pitch_keycenter=" << keysRoot << "\n";

            text << "\n";
        }

        return text;
    }

    Problem writeOneShots (KitProcessor& processor, const juce::File& folder, bool dry, SampleFormat format, bool sfz,
                           OutputFiles& files)
    {
        if (const auto problem = files.makeFolder (folder); problem.isNotEmpty())
            return { problem };

        const auto& kit = processor.kit();
        const auto presetName = processor.presetManager.currentName;
        juce::StringArray names;
        const ScopedPolling polling;

        for (int pad = 0; pad < (int) kit.pads.size(); ++pad)
        {
            if (cancelRequested())
                return { "interrupted; the unfinished files were removed", cancelExitCode() };

            const auto name = exportFileName (presetName, kit.pads[(size_t) pad].name);
            WavDestination destination;
            auto problem = checkWavDestination (folder.getChildFile (name), destination);
            if (problem.isNotEmpty())
                return { problem };
            const auto file = destination.file;

            const auto hit = processor.renderOffline (pad, ! dry, oneShotSampleRate, oneShotMaxSeconds);
            if (hit.getNumChannels() == 0)
                return { "rendering the " + kit.pads[(size_t) pad].name + " gave no audio" };

            // Staged like every output of a run, but written by the same function as the editor's export.
            const auto temporary = files.add (file, problem);
            if (problem.isEmpty() && ! WavExport::writeWav (hit, temporary, oneShotSampleRate, bitsPerSample (format)))
                problem = "cannot write " + file.getFullPathName();
            if (problem.isNotEmpty())
                return { problem };

            names.add (name);
        }

        if (sfz)
        {
            const auto file = folder.getChildFile (sfzFileName (presetName));
            juce::String problem;
            const auto temporary = files.add (file, problem);
            if (problem.isNotEmpty())
                return { problem };

            // replaceWithText would write the text beside the file first; the file is ours already.
            juce::FileOutputStream stream (temporary);
            if (! stream.openedOk() || ! stream.setPosition (0) || ! stream.truncate().wasOk()
                || ! stream.writeText (makeSfz (processor, names), false, false, "\n"))
                return { "cannot write " + file.getFullPathName() };
            stream.flush();
            if (stream.getStatus().failed())
                return { "cannot write " + file.getFullPathName() + " (is the disk full?)" };
        }

        return {};
    }
} // namespace render

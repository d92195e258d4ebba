#include "OneShots.h"

#include "WavOutput.h"
#include "processor/KitProcessor.h"

namespace render
{
    juce::String sfzFileName (const juce::String& presetName)
    {
        const auto shortName =
            presetName.containsChar ('/') ? presetName.fromLastOccurrenceOf ("/", false, false) : presetName;
        return juce::File::createLegalFileName (shortName + ".sfz");
    }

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

        const auto keysPad = processor.keysPad.load();
        const auto keysOn = keysPad >= 0 && keysPad < numPads;
        const auto keysLow = juce::jmin (processor.keysLow.load(), processor.keysHigh.load());
        const auto keysHigh = juce::jmax (processor.keysLow.load(), processor.keysHigh.load());
        const auto keysRoot = processor.keysRoot.load();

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

    juce::String writeOneShots (KitProcessor& processor, const juce::File& folder, bool dry, SampleFormat format,
                                bool sfz, juce::Array<juce::File>& written)
    {
        if (! folder.isDirectory() && ! folder.createDirectory())
            return "cannot create the folder " + folder.getFullPathName();

        const auto& kit = processor.kit();
        const auto presetName = processor.presetManager.currentName;
        juce::StringArray names;

        for (int pad = 0; pad < (int) kit.pads.size(); ++pad)
        {
            const auto name = exportFileName (presetName, kit.pads[(size_t) pad].name);
            const auto file = folder.getChildFile (name);
            const auto hit = processor.renderOffline (pad, ! dry, oneShotSampleRate, oneShotMaxSeconds);
            if (hit.getNumChannels() == 0)
                return "rendering the " + kit.pads[(size_t) pad].name + " gave no audio";

            if (! WavExport::writeWav (hit, file, oneShotSampleRate, bitsPerSample (format)))
                return "cannot write " + file.getFullPathName();

            names.add (name);
            written.add (file);
        }

        if (sfz)
        {
            const auto file = folder.getChildFile (sfzFileName (presetName));
            juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
            if (! temporary.getFile().replaceWithText (makeSfz (processor, names), false, false, "\n")
                || ! temporary.overwriteTargetFileWithTemporary())
                return "cannot write " + file.getFullPathName();

            written.add (file);
        }

        return {};
    }
} // namespace render

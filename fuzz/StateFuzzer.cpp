// Feeds arbitrary bytes to setStateInformation, as a host restoring a damaged or hostile
// project would, then checks the processor and that whatever it accepted saves in a form the
// reader accepts, which restores to the same parameters, notes and name and saves unchanged.

#include "FuzzSupport.h"
#include "presets/XmlReading.h"

#include <map>

namespace
{
    KitProcessor& processor()
    {
        // Never destroyed: JUCE's own statics may already be gone when exit handlers run.
        static auto* instance = new KitProcessor();
        return *instance;
    }

    struct Snapshot
    {
        std::map<juce::String, float> parameters;
        std::array<juce::uint32, 128> notes {};
        int keys[4] {};
        juce::String presetName;

        explicit Snapshot (KitProcessor& p)
        {
            for (auto* parameter : p.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    parameters[ranged->paramID] = p.state.getRawParameterValue (ranged->paramID)->load();

            for (int note = 0; note < 128; ++note)
                notes[(size_t) note] = p.noteEntry (note);

            keys[0] = p.getKeysPad();
            keys[1] = p.getKeysLow();
            keys[2] = p.getKeysHigh();
            keys[3] = p.getKeysRoot();
            presetName = p.presetManager.currentName;
        }

        /** Empty when equal, else what differs first. */
        juce::String differenceFrom (const Snapshot& other) const
        {
            for (const auto& [id, value] : parameters)
                if (other.parameters.at (id) != value)
                    return id + ": " + juce::String (value, 9) + " then " + juce::String (other.parameters.at (id), 9);

            for (size_t note = 0; note < notes.size(); ++note)
                if (notes[note] != other.notes[note])
                    return "note " + juce::String ((int) note);

            for (int i = 0; i < 4; ++i)
                if (keys[i] != other.keys[i])
                    return "Keys setting " + juce::String (i);

            if (presetName != other.presetName)
                return "preset name '" + presetName + "' then '" + other.presetName + "'";

            return {};
        }
    };
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();

    p.setStateInformation (data, (int) size);
    fuzz::checkConsistent (p);

    const Snapshot restored (p);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    auto xml = XmlReading::parseStateBlob (saved.getData(), (int) saved.getSize());
    fuzz::require (xml != nullptr && xml->getTagName() == "Thrumwell", "the reader refuses the state the writer wrote");

    // From somewhere else, so a restore that silently did nothing can't pass.
    p.presetManager.loadInit();
    p.resetNotesToDefaults();
    p.setKeysPad (2);
    p.presetManager.currentName = "Elsewhere";

    p.setStateInformation (saved.getData(), (int) saved.getSize());

    fuzz::checkConsistent (p);
    const auto difference = restored.differenceFrom (Snapshot (p));
    fuzz::require (difference.isEmpty(), "the state written after a restore restores differently: " + difference);

    juce::MemoryBlock again;
    p.getStateInformation (again);
    fuzz::require (again == saved, "a restored state saves differently");
    return 0;
}

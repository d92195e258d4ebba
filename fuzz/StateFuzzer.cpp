// Feeds arbitrary bytes to setStateInformation, as a host restoring a damaged or hostile
// project would, then checks the processor and that its own state survives a round trip.

#include "FuzzSupport.h"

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

            keys[0] = p.keysPad.load();
            keys[1] = p.keysLow.load();
            keys[2] = p.keysHigh.load();
            keys[3] = p.keysRoot.load();
            presetName = p.presetManager.currentName;
        }

        bool operator== (const Snapshot& other) const
        {
            return parameters == other.parameters && notes == other.notes
                && std::equal (std::begin (keys), std::end (keys), std::begin (other.keys))
                && presetName == other.presetName;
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
    p.setStateInformation (saved.getData(), (int) saved.getSize());

    fuzz::checkConsistent (p);
    fuzz::require (Snapshot (p) == restored, "the state written after a restore doesn't restore the same");
    return 0;
}

// Feeds arbitrary bytes to the preset loader as the contents of a preset file in the user's
// presets folder, then checks the processor, and that an accepted preset saves (as a preset
// and within the host's state) in a form that loads back to the same parameters.

#include "FuzzSupport.h"

namespace
{
    KitProcessor& processor()
    {
        // Never destroyed: JUCE's own statics may already be gone when exit handlers run.
        static auto* instance = new KitProcessor();
        return *instance;
    }
    std::vector<float> parameterValues (KitProcessor& p)
    {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }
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
    static const auto file = p.presetManager.presetsFolder().getChildFile ("Fuzz/Input.twpreset");

    fuzz::writeBytes (file, data, size);
    p.presetManager.currentName = "Before";

    const bool loaded = p.presetManager.loadPreset ("Fuzz/Input");

    fuzz::require (p.presetManager.currentName == (loaded ? "Fuzz/Input" : "Before"), "currentName after a load");
    fuzz::checkConsistent (p);

    if (! loaded)
        return 0;

    const auto values = parameterValues (p);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    fuzz::require (p.presetManager.savePreset ("Fuzz/Saved"), "an accepted preset can't be saved again");

    p.presetManager.loadInit();
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    fuzz::require (parameterValues (p) == values, "the project saved after the preset restores differently");
    fuzz::require (p.presetManager.currentName == "Fuzz/Input", "the project saved after the preset lost its name");

    p.presetManager.loadInit();
    fuzz::require (p.presetManager.loadPreset ("Fuzz/Saved"), "the preset saved after a load is refused");
    fuzz::require (parameterValues (p) == values, "the preset saved after a load loads differently");
    return 0;
}

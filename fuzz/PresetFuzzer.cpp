// Feeds arbitrary bytes to the preset loader as the contents of a preset file in the user's
// presets folder, then checks the processor.

#include "FuzzSupport.h"

namespace
{
    KitProcessor& processor()
    {
        // Never destroyed: JUCE's own statics may already be gone when exit handlers run.
        static auto* instance = new KitProcessor();
        return *instance;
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
    return 0;
}

#pragma once

#include <juce_core/juce_core.h>

namespace thrumwell_test
{
    /** Points HOME and the XDG folders at a fresh temporary directory, so that no test ever
        reads or writes the real user's presets, default notes or exports. Called once by the
        test main before JUCE starts; the folder is removed at exit. */
    juce::File useTemporaryHome();

    /** The temporary home set up for this test run. */
    juce::File temporaryHome();

    /** Empties the temporary home (for tests that need a pristine user folder). */
    void clearTemporaryHome();
} // namespace thrumwell_test

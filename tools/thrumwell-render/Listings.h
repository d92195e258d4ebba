#pragma once

#include <juce_core/juce_core.h>

class KitProcessor;

namespace render
{
    /** One line per parameter in layout order: ID, name, range and default text in aligned
        columns, under a header line. */
    juce::String parameterListing (KitProcessor& processor);

    /** One preset name per line, as the preset bar names them. */
    juce::String presetListing (KitProcessor& processor);
} // namespace render

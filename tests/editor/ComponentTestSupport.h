#pragma once

#include "editor/Palette.h"
#include "processor/KitProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace editor_test
{
    /** Puts a top-level component on the (virtual) desktop, so that mouse events reach it
        through its window as they do in a host. */
    void showOnDesktop (juce::Component& component);

    /** A mouse press or release at a point of a shown top-level component, delivered through its
        window peer, so JUCE's own hit testing picks the child that gets it. */
    void pressAt (juce::Component& topLevel, juce::Point<int> position);
    void releaseAt (juce::Component& topLevel, juce::Point<int> position);

    /** A drag event on a component: the button went down at `from` and is now at `to`. */
    juce::MouseEvent dragEvent (juce::Component& component, juce::Point<float> from, juce::Point<float> to);

    /** How many pixels of an area lie within `tolerance` (per channel, 0..255) of a colour. */
    int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24);

    /** The colour at the centre of an area, averaged over a 3 x 3 patch. */
    juce::Colour colourAt (const juce::Image& image, juce::Point<int> centre);

    /** Whether two colours differ by at most `tolerance` in each channel. */
    bool near (juce::Colour a, juce::Colour b, int tolerance = 6);

    /** A part of a component's pixels written as a PNG into the build folder's screenshots, for
        pieces that draw over their parent's background. */
    void saveAreaScreenshot (juce::Component& component, juce::Rectangle<int> area, const juce::String& fileName,
                             float scale = 1.0f);

    /** Sets a parameter by its real value, as a host would. */
    void setParameter (KitProcessor& processor, const char* id, float value);

    /** One block of the processor with no MIDI; returns its output. */
    juce::AudioBuffer<float> processBlock (KitProcessor& processor, int numSamples = 512);
} // namespace editor_test

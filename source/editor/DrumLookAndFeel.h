#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark style of every plug-in window: JUCE's standard widgets mapped onto the palette,
    and the rotary knobs. Each window that owns one sets it on itself and clears it again in
    its destructor, before this member goes. Message thread only. */
class DrumLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DrumLookAndFeel();
    ~DrumLookAndFeel() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** An opaque panel: V4's translucent fill let the window's controls show through. */
    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                   juce::Image& cachedImage) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumLookAndFeel)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One-line texts that are too long for their place: shortened with an ellipsis instead of
    being squeezed sideways or broken onto a second, smaller line. A text with a "/" (a preset
    in a folder, a path) loses the part before its last "/" first, so its name stays readable
    ("Producer Fo…/Really Long Preset Name"); only when that is gone does the name, alone, lose
    its end. Message thread only. */
namespace ElidedText
{
    /** The text, or its shortened form, that fits `width` pixels in `font`. */
    juce::String fit (const juce::String& text, const juce::Font& font, float width);

    /** A label that draws its text in one line at its own font size, shortened to fit, with the
        full text as its tooltip whenever it had to be shortened. getText() stays the full text. */
    class Label : public juce::Label
    {
    public:
        using juce::Label::Label;

        void paint (juce::Graphics& g) override;
        juce::String getTooltip() override;
    };
} // namespace ElidedText

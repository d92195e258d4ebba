/*
 * Maps the palette onto JUCE's colour ids and draws the two things that need their own look,
 * rotary knobs and call-out boxes. The constructor sets the defaults that widgets look up when
 * they have no colour of their own. A knob is painted in layers, each over the last: the full
 * track, the value arc, the cap and the pointer. The call-out box goes from shadow to fill to
 * outline.
 */
#include "DrumLookAndFeel.h"

#include "Palette.h"

DrumLookAndFeel::DrumLookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, Palette::control);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::arrowColourId, Palette::textDim);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::pink.darker (0.5f));
    setColour (juce::TextButton::buttonColourId, Palette::control);
    // A default only: a button that sets this id on itself, as those of the editor panels do,
    // keeps its own colour.
    setColour (juce::TextButton::buttonOnColourId, Palette::cyan.darker (0.3f));
    setColour (juce::TextButton::textColourOffId, Palette::text);
    setColour (juce::TextButton::textColourOnId, Palette::background);
    setColour (juce::ToggleButton::textColourId, Palette::text);
    setColour (juce::ToggleButton::tickColourId, Palette::cyan);
    // JUCE colours a slider's value box from this id, so values stay in the full text colour while
    // ordinary labels are dimmed below.
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, Palette::textDim);
    setColour (juce::AlertWindow::backgroundColourId, Palette::panel);
    setColour (juce::AlertWindow::textColourId, Palette::text);
    setColour (juce::TextEditor::backgroundColourId, Palette::control);
    setColour (juce::TextEditor::textColourId, Palette::text);
    setColour (juce::CaretComponent::caretColourId, Palette::text);
    setColour (juce::BubbleComponent::backgroundColourId, Palette::panel);
    setColour (juce::BubbleComponent::outlineColourId, Palette::outline);
    setColour (juce::TooltipWindow::backgroundColourId, Palette::panel);
    setColour (juce::TooltipWindow::textColourId, Palette::text);
    setColour (juce::TooltipWindow::outlineColourId, Palette::outline);
}

DrumLookAndFeel::~DrumLookAndFeel() = default;

void DrumLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The limits stop a knob less than 10 wide or high from getting a negative size. An area of 80
    // by 80 gives r = 35 and an arc radius of 32, so the 3.5 stroke reaches 33.75 and stays
    // inside.
    const auto area =
        juce::Rectangle<float> ((float) x + 5.0f, (float) y + 5.0f, juce::jmax (0.0f, (float) width - 10.0f),
                                juce::jmax (0.0f, (float) height - 10.0f));
    const auto cx = area.getCentreX();
    const auto cy = area.getCentreY();
    const auto r = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    const auto a = r - 3.0f;

    // Nothing to draw in a knob squeezed to nothing; an arc of negative radius would turn
    // inside out.
    if (r <= 0.0f)
        return;

    const auto valueColour = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const juce::PathStrokeType stroke (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, a, a, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (Palette::outline);
    g.strokePath (track, stroke);

    const auto minimum = slider.getMinimum();
    const auto maximum = slider.getMaximum();
    // A range balanced around zero, such as -12 to 12, fills from the middle; 0 to 1 or -12 to 6
    // fills from the start.
    const auto symmetric = minimum < 0.0 && maximum > 0.0 && std::abs (minimum + maximum) < 0.001;
    const auto origin = symmetric ? (rotaryStartAngle + rotaryEndAngle) * 0.5f : rotaryStartAngle;
    const auto v = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    // An empty arc would still stroke a round dot at the origin, as if the knob were off centre.
    if (std::abs (v - origin) > 1.0e-4f)
    {
        juce::Path value;
        // The ends are sorted because a value below the middle lies before the origin. With angles
        // 4 to 8 and a position of 0.25, v is 5 and the origin 6, so the arc runs from 5 to 6.
        value.addCentredArc (cx, cy, a, a, 0.0f, juce::jmin (v, origin), juce::jmax (v, origin), true);
        g.setColour (valueColour);
        g.strokePath (value, stroke);
    }

    g.setColour (Palette::control);
    g.fillEllipse (cx - 0.7f * r, cy - 0.7f * r, 1.4f * r, 1.4f * r);

    juce::Path pointer;
    // Built pointing up around (0, 0), from 0.32 r to 0.68 r, just inside the cap's 0.7 r. It must
    // be rotated before it is moved to the centre; angle 0 is twelve o'clock for the arc too, so
    // both agree.
    pointer.addRoundedRectangle (-1.75f, -0.68f * r, 3.5f, 0.36f * r, 1.75f);
    g.setColour (Palette::text);
    g.fillPath (pointer, juce::AffineTransform::rotation (v).translated (cx, cy));
}

void DrumLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                juce::Image& cachedImage)
{
    // The blurred shadow is costly, so it is rendered once into the box's own image and reused
    // while that image is kept.
    if (cachedImage.isNull())
    {
        cachedImage = { juce::Image::ARGB, box.getWidth(), box.getHeight(), true };
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 8, { 0, 2 }).drawForPath (shadowGraphics, path);
    }

    // Images are drawn with the opacity of the current colour, so an opaque one is set first.
    g.setColour (juce::Colours::black);
    g.drawImageAt (cachedImage, 0, 0);

    g.setColour (Palette::panel);
    g.fillPath (path);

    g.setColour (Palette::outline);
    g.strokePath (path, juce::PathStrokeType (1.5f));
}

/*
 * Checks the look and feel's colour table and draws rotary knobs into an image to test single
 * pixels. drawKnob() renders a knob with a pure green value arc, arcAt() samples that arc at a
 * given angle, and accentPixels() counts green over the whole image. The ValueArc cases list
 * angles that must be green and angles that must not, which pins down where the arc starts and
 * ends. No window is needed, as drawRotarySlider() is called directly.
 */
#include "editor/DrumLookAndFeel.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>
#include <cmath>

TEST (DrumLookAndFeel, MapsTheStandardWidgetsOntoThePalette)
{
    DrumLookAndFeel lf;

    const std::pair<int, juce::uint32> expected[] = {
        { juce::ComboBox::backgroundColourId, 0xff252932 },
        { juce::ComboBox::outlineColourId, 0xff3a404c },
        { juce::ComboBox::textColourId, 0xffe6e9ef },
        { juce::ComboBox::arrowColourId, 0xff8a93a3 },
        { juce::PopupMenu::backgroundColourId, 0xff1c1f26 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffaa3e5c },
        { juce::TextButton::buttonColourId, 0xff252932 },
        { juce::TextButton::buttonOnColourId, 0xff2b98bb },
        { juce::TextButton::textColourOffId, 0xffe6e9ef },
        { juce::TextButton::textColourOnId, 0xff14161b },
        { juce::ToggleButton::textColourId, 0xffe6e9ef },
        { juce::ToggleButton::tickColourId, 0xff39c6f4 },
        { juce::Slider::textBoxTextColourId, 0xffe6e9ef },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Label::textColourId, 0xff8a93a3 },
        { juce::AlertWindow::backgroundColourId, 0xff1c1f26 },
        { juce::AlertWindow::textColourId, 0xffe6e9ef },
        { juce::TextEditor::backgroundColourId, 0xff252932 },
        { juce::TextEditor::textColourId, 0xffe6e9ef },
        { juce::CaretComponent::caretColourId, 0xffe6e9ef },
        { juce::BubbleComponent::backgroundColourId, 0xff1c1f26 },
        { juce::BubbleComponent::outlineColourId, 0xff3a404c },
        { juce::TooltipWindow::backgroundColourId, 0xff1c1f26 },
        { juce::TooltipWindow::textColourId, 0xffe6e9ef },
        { juce::TooltipWindow::outlineColourId, 0xff3a404c },
    };

    // Asked of the look and feel itself, so no colour set on a component can hide a wrong entry.
    // The id is printed in hex, the form in which JUCE's headers define it.
    for (const auto& [id, argb] : expected)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << "colour id 0x" << std::hex << id;
}

TEST (Palette, HoldsTheElevenOpaqueColours)
{
    const juce::Colour colours[] = { Palette::background, Palette::panel,   Palette::control, Palette::surface,
                                     Palette::outline,    Palette::textDim, Palette::text,    Palette::red,
                                     Palette::violet,     Palette::pink,    Palette::cyan };
    for (const auto& c : colours)
        EXPECT_TRUE (c.isOpaque());

    // brighter() divides each channel's distance from 255 by 1.05 here. A red of 37 is 218 away,
    // 218 / 1.05 is 207.6, and 255 - 207.6 cut to a whole number is 47, the 0x2f expected.
    EXPECT_EQ (Palette::control.brighter (0.05f).getARGB(), 0xff2f333bu);
}

//==============================================================================
namespace
{
    const juce::Colour accent { 0xff00ff00 };

    struct Knob
    {
        double minimum, maximum, value;
    };

    /** A 100 x 100 knob drawn with a pure green value arc. */
    juce::Image drawKnob (const Knob& knob, int width = 100, int height = 100)
    {
        DrumLookAndFeel lf;
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        // The range comes before the value, because setValue() clamps: in a new slider's range of
        // 0 to 10, a value of -6 would end up as 0.
        slider.setRange (knob.minimum, knob.maximum);
        slider.setValue (knob.value, juce::dontSendNotification);
        slider.setColour (juce::Slider::rotarySliderFillColourId, accent);

        const auto params = slider.getRotaryParameters();
        // The image stays 100 x 100 and starts transparent even when a smaller knob area is asked
        // for, so drawing outside that area shows up too.
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        // The position is passed as a proportion, 0.75 for the value 6 in -12..12. The slider goes
        // along as well, and with it the range and the arc colour.
        lf.drawRotarySlider (g, 0, 0, width, height, (float) slider.valueToProportionOfLength (knob.value),
                             params.startAngleRadians, params.endAngleRadians, slider);
        return image;
    }

    // The limits leave some room for antialiasing. Light greys fail on red and blue, and untouched
    // transparent pixels fail on green.
    bool isAccent (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 90 && c.getBlue() < 90; }

    /** Whether the arc's ring (radius 42 around the centre) is green at an angle, in turns of pi
        clockwise from 12 o'clock. */
    bool arcAt (const juce::Image& image, double anglePi)
    {
        // Image y grows downwards, hence the minus before the cosine: 2.0 gives the pixel (50, 8)
        // at the top, 1.5 gives (8, 50) on the left and 2.5 gives (92, 50) on the right.
        const auto angle = anglePi * juce::MathConstants<double>::pi;
        const auto x = (int) std::lround (50.0 + 42.0 * std::sin (angle));
        const auto y = (int) std::lround (50.0 - 42.0 * std::cos (angle));
        return isAccent (image.getPixelAt (x, y));
    }

    int accentPixels (const juce::Image& image)
    {
        auto count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += isAccent (image.getPixelAt (x, y)) ? 1 : 0;
        return count;
    }

    struct ArcCase
    {
        const char* label;
        Knob knob;
        std::vector<double> arcAngles, clearAngles; // in turns of pi; JUCE's rotary range is 1.2..2.8
    };

    std::ostream& operator<< (std::ostream& os, const ArcCase& c) { return os << c.label; }

    class ValueArc : public ::testing::TestWithParam<ArcCase>
    {};
} // namespace

TEST_P (ValueArc, IsDrawnExactlyWhereTheValueLies)
{
    const auto& c = GetParam();
    const auto image = drawKnob (c.knob);

    for (auto angle : c.arcAngles)
        EXPECT_TRUE (arcAt (image, angle)) << "no arc at " << angle << " pi";

    for (auto angle : c.clearAngles)
        EXPECT_FALSE (arcAt (image, angle)) << "arc at " << angle << " pi";

    // The sampled angles alone could miss a small dot of colour between them, so a knob without an
    // arc is searched pixel by pixel.
    if (c.arcAngles.empty())
    {
        EXPECT_EQ (accentPixels (image), 0);
    }
}

INSTANTIATE_TEST_SUITE_P (
    DrumLookAndFeel, ValueArc,
    ::testing::Values (
        ArcCase { "SymmetricAtZeroHasNoArc", { -12, 12, 0 }, {}, { 1.3, 1.9, 2.0, 2.1, 2.7 } },
        ArcCase { "SymmetricAtPlusSixGrowsClockwiseFromTheTop",
                  { -12, 12, 6 },
                  { 2.05, 2.2, 2.35 },
                  { 1.8, 1.5, 2.6 } },
        ArcCase { "SymmetricAtMinusSixGrowsCounterClockwise", { -12, 12, -6 }, { 1.95, 1.8, 1.65 }, { 2.2, 2.5, 1.4 } },
        ArcCase { "NearlySymmetricCountsAsSymmetric", { -1, 1.0005, 0.5 }, { 2.2 }, { 1.8, 1.4 } },
        ArcCase { "AsymmetricBipolarStartsAtTheStart", { -24, 12, 0 }, { 1.3, 1.6, 2.0, 2.2 }, { 2.4, 2.7 } },
        ArcCase { "UnipolarStartsAtTheStart", { 0, 1, 0.5 }, { 1.3, 1.6, 1.95 }, { 2.1, 2.5 } },
        ArcCase { "UnipolarAtMinimumHasNoArc", { 0, 1, 0 }, {}, { 1.3, 2.0, 2.7 } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST (DrumLookAndFeel, KnobDrawsTrackBodyAndPointer)
{
    // At the minimum there is no value arc, so the track shows its own colour. The first pixel
    // sampled is (84, 75), and the exact comparison needs it fully covered, with no blended edge.
    const auto image = drawKnob ({ 0, 1, 0 });
    // The track at the far end of the range, the body at the centre, the pointer straight
    // up-left toward the start angle (1.2 pi: about 36 degrees left of 6 o'clock).
    EXPECT_EQ (image.getPixelAt (50 + (int) std::lround (42 * std::sin (2.7 * juce::MathConstants<double>::pi)),
                                 50 - (int) std::lround (42 * std::cos (2.7 * juce::MathConstants<double>::pi))),
               Palette::outline);
    // The pointer must stop short of the centre, or its colour would be found here.
    EXPECT_EQ (image.getPixelAt (50, 50), Palette::control);

    const auto angle = 1.2 * juce::MathConstants<double>::pi;
    // Halfway out along a radius of 45, which gives the pixel (37, 68), to the left of the centre
    // and below it.
    const auto px = (int) std::lround (50.0 + 0.5 * 45 * std::sin (angle));
    const auto py = (int) std::lround (50.0 - 0.5 * 45 * std::cos (angle));
    EXPECT_EQ (image.getPixelAt (px, py), Palette::text);
}

TEST (DrumLookAndFeel, DrawsNothingInAKnobAreaUnderTenPixels)
{
    // One side too small is enough to leave the knob out, whatever the other measures. The 10 x 10
    // area must stay blank too, though neither of its sides is under ten.
    for (auto [w, h] : { std::pair { 8, 60 }, std::pair { 60, 9 }, std::pair { 10, 10 } })
    {
        // The value 6 in -12..12 would show an arc at full size, so a blank image cannot come from
        // the value.
        const auto image = drawKnob ({ -12, 12, 6 }, w, h);
        // The fatal assertion stops at the first painted pixel instead of reporting up to 10000 of
        // them.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << w << "x" << h << " at " << x << "," << y;
    }
}

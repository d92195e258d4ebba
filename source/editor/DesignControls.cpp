/*
 * Draws the icon buttons and runs the sound design column, whose clicks all end in calls to the
 * KitProcessor. The slot buttons do not light themselves: a click asks the processor to select a
 * slot, and refresh() later copies the selection back to them. Both dice go through randomise(),
 * which combines a set of sound bits with the chosen amount and a fresh seed. The page's dice use
 * pageSounds, which setPageSounds() must update whenever another page is shown. The Morph knob
 * bypasses these handlers and talks to its parameter through an attachment.
 */
#include "DesignControls.h"

#include "Palette.h"
#include "design/Randomiser.h"

namespace
{
    constexpr int amounts[] = { 10, 25, 50, 100 };
    const juce::Colour accent = Palette::violet;

    // The two group panels of the column, in its own coordinates (painted like a page's).
    juce::Rectangle<int> slotsFrame() { return { 6, 0, DesignPanel::width - 12, 166 }; }
    // Starts 6 below the slots frame, which ends at 166. paint() also cuts 6 off each panel's
    // height, so the visible gap runs from 160 to 172.
    juce::Rectangle<int> randomFrame() { return { 6, 172, DesignPanel::width - 12, 100 }; }

    void drawArrow (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // A three-quarter turn with a head at its end; the redo arrow is its mirror image.
        const auto centre = area.getCentre();
        // Uses the width only, so the caller passes a square; a side of 24 gives a radius of 7.2.
        const auto radius = area.getWidth() * 0.3f;
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y + 1.0f, radius, radius, 0.0f, -2.2f, 1.0f, true);
        g.strokePath (arc, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // JUCE measures arc angles clockwise from twelve o'clock, hence sine for x and minus
        // cosine for y. With radius 7.2 this point lies about 5.8 left of the centre and 5.2 below
        // it, and must use the same angle and 1.0 offset as the arc.
        const auto end =
            juce::Point<float> (centre.x + radius * std::sin (-2.2f), centre.y + 1.0f - radius * std::cos (-2.2f));
        juce::Path head;
        head.addTriangle (end.x - 4.0f, end.y - 3.5f, end.x + 3.0f, end.y - 4.5f, end.x - 0.5f, end.y + 3.0f);
        g.fillPath (head);
    }

    void drawDie (juce::Graphics& g, juce::Rectangle<float> die)
    {
        g.drawRoundedRectangle (die, 2.5f, 1.4f);
        // Takes the pip's centre as fractions of the die, so the pattern scales with it while the
        // pips keep a radius of 1.6.
        const auto pip = [&g, &die] (float fx, float fy) {
            g.fillEllipse (die.getX() + die.getWidth() * fx - 1.6f, die.getY() + die.getHeight() * fy - 1.6f, 3.2f,
                           3.2f);
        };
        pip (0.28f, 0.28f);
        pip (0.72f, 0.28f);
        pip (0.5f, 0.5f);
        pip (0.28f, 0.72f);
        pip (0.72f, 0.72f);
    }
} // namespace

//==============================================================================
IconButton::IconButton (const juce::String& name, Icon iconToDraw)
    : juce::Button (name),
      icon (iconToDraw)
{}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    // Borrows the text button's colour id, so the icon buttons get the same background as the text
    // buttons around them.
    lf.drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);

    const auto colour = isEnabled() ? Palette::text : Palette::textDim.withAlpha (0.5f);
    g.setColour (colour);
    auto area = getLocalBounds().toFloat();

    if (icon == Icon::dice)
    {
        // Keeps at least 4 pixels free above and below the die: 14 in a button 26 high, 12 in one
        // 20 high.
        const auto size = juce::jmin (14.0f, area.getHeight() - 8.0f);
        const auto caption = getButtonText();
        const juce::Font font (12.5f, juce::Font::plain);
        const auto textWidth = caption.isEmpty() ? 0.0f : font.getStringWidthFloat (caption) + 6.0f;
        // Centres die, gap and caption as one block; textWidth already includes the gap of 6. In a
        // button 132 wide with a caption of 30, the block is 14 + 36 = 50, so the die starts at 41
        // and the text at 61.
        auto x = area.getCentreX() - (size + textWidth) / 2.0f;
        drawDie (g, { x, area.getCentreY() - size / 2.0f, size, size });
        g.setFont (font);
        g.drawText (caption, juce::Rectangle<float> (x + size + 6.0f, area.getY(), textWidth, area.getHeight()),
                    juce::Justification::centredLeft, true);
        return;
    }

    const auto square = area.withSizeKeepingCentre (area.getHeight(), area.getHeight());

    if (icon == Icon::redo)
    {
        // Mirrored about the button's centre line.
        g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f, area.getCentreX(), 0.0f));
    }

    // Both arrows take this path. For redo the mirroring must already be set, so that a point 5
    // left of the centre line lands 5 right of it.
    drawArrow (g, square);
}

//==============================================================================
DesignPanel::DesignPanel (KitProcessor& processorToUse)
    : processor (processorToUse),
      soundDice ("Randomise Sound", IconButton::Icon::dice),
      kitDice ("Randomise Kit", IconButton::Icon::dice)
{
    nextSeed = [] { return (juce::int64) juce::Random::getSystemRandom().nextInt (1000000); };

    for (auto* button : { &aButton, &bButton })
    {
        // A click must not flip the highlight by itself, or a button could show a slot the
        // processor has not selected.
        button->setClickingTogglesState (false);
        button->setColour (juce::TextButton::buttonOnColourId, accent.darker (0.2f));
        addAndMakeVisible (*button);
    }

    aButton.setTooltip ("Kit A: the knobs edit it; Morph 0 % plays it");
    bButton.setTooltip ("Kit B, a second kit to compare (a copy of A when first used): the knobs edit it; "
                        "Morph 100 % plays it");
    copyButton.setTooltip ("Copy kit A into kit B");
    aButton.onClick = [this] { processor.selectSlot (KitSlots::slotA); };
    bButton.onClick = [this] { processor.selectSlot (KitSlots::slotB); };
    copyButton.onClick = [this] { processor.copySlotAToB(); };
    addAndMakeVisible (copyButton);

    morphLabel.setText ("MORPH", juce::dontSendNotification);
    morphLabel.setFont (juce::Font (10.5f, juce::Font::bold));
    morphLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (morphLabel);

    morphKnob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 88, 18);
    morphKnob.setColour (juce::Slider::rotarySliderFillColourId, accent);
    morphKnob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    morphKnob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    morphKnob.setTooltip ("Turns kit A into kit B: what you hear and the pads play (automate it over a song)");
    addAndMakeVisible (morphKnob);
    // The attachment gives the knob its range and value, so none is set above. It is declared
    // after the knob in the class and is therefore destroyed before it.
    morphAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.state, morphParameterID, morphKnob);

    kitDice.setButtonText ("Kit");
    kitDice.setTooltip ("Randomise the whole kit by the amount beside (mutes, outputs and the master stay)");
    // pageSounds is read at the click, so the handler follows the page without being set again.
    soundDice.onClick = [this] { randomise (pageSounds); };
    kitDice.onClick = [this] { randomise (design_sounds::kit); };
    addAndMakeVisible (soundDice);
    addAndMakeVisible (kitDice);

    // Item ids are the array index plus one, because a ComboBox uses 0 for no selection; amount()
    // takes the one off again.
    for (int i = 0; i < (int) std::size (amounts); ++i)
        amountBox.addItem (juce::String (amounts[i]) + " %", i + 1);

    // Id 2 is the second entry, 25 %.
    amountBox.setSelectedId (2, juce::dontSendNotification);
    amountBox.setTooltip ("How far Randomise may move each knob (choices change from 50 %)");
    addAndMakeVisible (amountBox);

    // Gives the sound's dice a caption and a target before any page has been reported.
    setPageSounds (design_sounds::kick);
    refresh();
}

DesignPanel::~DesignPanel() = default;

float DesignPanel::amount() const
{
    // Id 2 becomes index 1 and so 0.25. With nothing selected the id is 0, and the limit turns
    // index -1 into 0, the smallest amount.
    const auto index = juce::jlimit (0, (int) std::size (amounts) - 1, amountBox.getSelectedId() - 1);
    return (float) amounts[index] / 100.0f;
}

void DesignPanel::setPageSounds (unsigned sounds)
{
    // The bits are kept even when no named target matches them; only the caption then falls back
    // to "Sound".
    pageSounds = sounds;
    const auto* target = randomiser::targetFor (sounds);
    const juce::String name = target != nullptr ? target->name : "Sound";
    soundDice.setButtonText (name);
    soundDice.setTooltip ("Randomise the " + name + " by the amount below");
    soundDice.repaint();
}

void DesignPanel::refresh()
{
    const auto selected = processor.kitSlots().selected();
    // Sends no notification, so following the selection cannot set off the click handlers and
    // select a slot again.
    aButton.setToggleState (selected == KitSlots::slotA, juce::dontSendNotification);
    bButton.setToggleState (selected == KitSlots::slotB, juce::dontSendNotification);
}

void DesignPanel::randomise (unsigned sounds)
{
    // No bits means nothing to change, so the processor is not called and no seed is drawn.
    if (sounds != 0)
        processor.randomise (sounds, amount(), nextSeed());
}

void DesignPanel::paint (juce::Graphics& g)
{
    const std::pair<juce::Rectangle<int>, const char*> frames[] = { { slotsFrame(), "A / B" },
                                                                    { randomFrame(), "RANDOMISE" } };

    for (const auto& [frame, title] : frames)
    {
        const auto b = frame.toFloat();
        g.setColour (Palette::panel);
        g.fillRoundedRectangle (b.getX() - 6.0f, b.getY(), b.getWidth() + 12.0f, b.getHeight() - 6.0f, 5.0f);

        g.setColour (accent);
        g.setFont (juce::Font (11.5f, juce::Font::bold));
        g.drawText (title, frame.getX(), frame.getY() + 2, frame.getWidth(), 14, juce::Justification::centredLeft,
                    true);
    }
}

void DesignPanel::resized()
{
    // The offsets are relative to the frames that paint() fills, so moving a frame takes its
    // controls along. The slots frame spans x 6 to 142: A takes 8 to 46, B 48 to 86 and the copy
    // button 90 to 140. The Morph knob ends at y 160, exactly the bottom of the painted panel.
    const auto s = slotsFrame(), r = randomFrame();

    aButton.setBounds (s.getX() + 2, s.getY() + 22, 38, 24);
    bButton.setBounds (s.getX() + 42, s.getY() + 22, 38, 24);
    copyButton.setBounds (s.getRight() - 52, s.getY() + 22, 50, 24);
    aButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    bButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    morphLabel.setBounds (s.getCentreX() - 48, s.getY() + 52, 96, 14);
    morphKnob.setBounds (s.getCentreX() - 40, s.getY() + 62, 80, 98);

    soundDice.setBounds (r.getX() + 2, r.getY() + 22, r.getWidth() - 4, 26);
    kitDice.setBounds (r.getX() + 2, r.getY() + 54, 56, 26);
    amountBox.setBounds (r.getRight() - 74, r.getY() + 54, 72, 26);
}

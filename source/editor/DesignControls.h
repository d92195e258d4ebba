#pragma once

#include "processor/KitProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A small button with a drawn icon: the header's undo and redo arrows, and the dice of
    Randomise (the die beside a text). Message thread only. */
class IconButton : public juce::Button
{
public:
    enum class Icon
    {
        undo,
        redo,
        dice
    };

    IconButton (const juce::String& name, Icon icon);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    Icon icon;
};

/** The sound design column beside the control page: the A and B kit slots with "A>B", the
    Morph knob, and Randomise for the page's sound and for the whole kit, with its amount.

    The knobs of the page edit the selected slot; the Morph knob is attached to the host's Morph
    parameter. Everything goes through the processor, so each action is one undo step.
    Message thread only; refresh() is called from the window's timer. */
class DesignPanel : public juce::Component
{
public:
    explicit DesignPanel (KitProcessor& processor);
    ~DesignPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Points the sound's dice at the sounds of the page shown (design_sounds bits). */
    void setPageSounds (unsigned sounds);

    /** Follows the selected slot. */
    void refresh();

    /** The randomise amount chosen, 0..1. */
    float amount() const;

    /** What the dice use for a seed; tests fix it. */
    std::function<juce::int64()> nextSeed;

    juce::TextButton& getSlotButton (int slot) noexcept { return slot == KitSlots::slotB ? bButton : aButton; }
    juce::TextButton& getCopyButton() noexcept { return copyButton; }
    juce::Slider& getMorphKnob() noexcept { return morphKnob; }
    IconButton& getSoundDice() noexcept { return soundDice; }
    IconButton& getKitDice() noexcept { return kitDice; }
    juce::ComboBox& getAmountBox() noexcept { return amountBox; }

    static constexpr int width = 148;

private:
    KitProcessor& processor;
    juce::TextButton aButton { "A" }, bButton { "B" }, copyButton { "A>B" };
    juce::Label morphLabel;
    juce::Slider morphKnob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    IconButton soundDice, kitDice;
    juce::ComboBox amountBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> morphAttachment;
    unsigned pageSounds = 0;

    void randomise (unsigned sounds);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesignPanel)
};

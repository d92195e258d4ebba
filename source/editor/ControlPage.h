#pragma once

#include "kit/KitDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

/** One panel of parameter controls, built entirely from the kit's rows of groups: a label and
    a knob, a choice box or an on/off button per control, each attached to its parameter by ID.
    Positions are absolute from the page's top-left corner; the creator sets the page's bounds.
    Message thread only. */
class ControlPage : public juce::Component
{
public:
    ControlPage (juce::AudioProcessorValueTreeState& state, std::vector<std::vector<GroupSpec>> rows,
                 juce::Colour accent);
    ~ControlPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One built control. The attachments come after the components so they go first. */
    struct Control
    {
        ControlSpec spec;
        juce::Label label;
        std::unique_ptr<juce::Slider> slider;
        std::unique_ptr<juce::ComboBox> combo;
        std::unique_ptr<juce::TextButton> button;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachment;
    };

    struct GroupFrame
    {
        juce::String title;
        juce::Rectangle<int> bounds;
    };

    const std::vector<std::unique_ptr<Control>>& getControls() const noexcept { return controls; }
    const std::vector<GroupFrame>& getFrames() const noexcept { return frames; }

    static constexpr int rowHeight = 136;
    static constexpr int columnWidth = 84;
    static constexpr int livingExtraWidth = 64;
    static constexpr int groupGap = 22;

private:
    juce::AudioProcessorValueTreeState& state;
    std::vector<std::vector<GroupSpec>> rows;
    juce::Colour accent;
    std::vector<std::unique_ptr<Control>> controls;
    std::vector<GroupFrame> frames;

    void addControl (const ControlSpec& spec);
    void showTargets (const Control& control);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPage)
};

/** The rows of the shared page: the reverb and the master settings. */
std::vector<std::vector<GroupSpec>> sharedPageRows();

/*
 * Builds a page of labelled parameter controls from rows of groups, lays them out in fixed-width
 * columns and paints a titled panel behind each group. The constructor makes one entry in controls
 * per spec, walking rows, groups and specs in order; resized() walks the same order with a running
 * index, so the two loops must stay in step. resized() also rebuilds the frames that paint()
 * reads, so panels appear only after a layout. Values travel between the widgets and the parameter
 * state through JUCE attachments.
 */
#include "ControlPage.h"

#include "Palette.h"
#include "ToggleListPopup.h"

ControlPage::ControlPage (juce::AudioProcessorValueTreeState& stateToUse, std::vector<std::vector<GroupSpec>> rowsToUse,
                          juce::Colour accentColour)
    : state (stateToUse),
      rows (std::move (rowsToUse)),
      accent (accentColour)
{
    // Reads the member, since rowsToUse has already been moved from by the time the body runs.
    for (const auto& row : rows)
        for (const auto& group : row)
            for (const auto& spec : group.controls)
                addControl (spec);
}

ControlPage::~ControlPage() = default;

void ControlPage::addControl (const ControlSpec& spec)
{
    // Held on the heap because the label and other components cannot be moved, and so that the
    // control's address stays the same when the vector grows.
    auto control = std::make_unique<Control>();
    control->spec = spec;
    auto& c = *control;

    c.label.setText (spec.label.toUpperCase(), juce::dontSendNotification);
    c.label.setFont (juce::Font (10.5f, juce::Font::bold));
    c.label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (c.label);

    // A control whose parameter is missing stays unattached (and inert) rather than binding to
    // nothing.
    const auto hasParameter = spec.paramID != nullptr && state.getParameter (spec.paramID) != nullptr;

    switch (spec.kind)
    {
        case knob:
        case livingKnob:
        {
            c.slider =
                std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
            c.slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 88, 18);
            c.slider->setColour (juce::Slider::rotarySliderFillColourId, accent);
            c.slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
            c.slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
            c.slider->setTooltip (spec.tooltip);
            addAndMakeVisible (*c.slider);
            if (hasParameter)
                c.sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                    state, spec.paramID, *c.slider);

            if (spec.kind == livingKnob)
            {
                c.button = std::make_unique<juce::TextButton> ("Targets");
                c.button->setTooltip ("Choose what Living varies on each hit");
                addAndMakeVisible (*c.button);
                // The raw pointer stays valid after control is moved into the vector, because only
                // the unique_ptr moves. The button holding this callback belongs to the same
                // Control.
                auto* raw = control.get();
                c.button->onClick = [this, raw] { showTargets (*raw); };
            }
            break;
        }

        case choice:
        {
            c.combo = std::make_unique<juce::ComboBox> (juce::String());
            // The items must be in the box before the attachment is made, because the attachment
            // selects the current value by item index. Ids start at 1, as JUCE keeps 0 for
            // "nothing selected".
            if (auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (spec.paramID)))
                c.combo->addItemList (parameter->choices, 1);
            c.combo->setTooltip (spec.tooltip);
            addAndMakeVisible (*c.combo);

            if (hasParameter)
                c.comboAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
                    state, spec.paramID, *c.combo);
            break;
        }

        case toggle:
        {
            c.button = std::make_unique<juce::TextButton> (spec.label);
            // The attachment writes the button's toggle state to the parameter on a click, so the
            // click itself has to flip that state.
            c.button->setClickingTogglesState (true);
            c.button->setColour (juce::TextButton::buttonOnColourId, accent.darker (0.2f));
            c.button->setTooltip (spec.tooltip);
            addAndMakeVisible (*c.button);
            if (hasParameter)
                c.buttonAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
                    state, spec.paramID, *c.button);
            break;
        }

        default:
            break;
    }

    // Added even for a kind that built no widget: resized() pairs controls with specs by position,
    // and a skipped entry would shift all that follow.
    controls.push_back (std::move (control));
}

void ControlPage::showTargets (const Control& control)
{
    auto popup =
        std::make_unique<ToggleListPopup> (state, "Living varies, per hit:", control.spec.targets, juce::String());

    // Inside the plug-in window when there is one (in the window's zoomed content, which holds
    // the page), so the popup scales with the window zoom.
    if (auto* window = findParentComponentOfClass<juce::AudioProcessorEditor>(); window != nullptr)
    {
        // An editor among the ancestors means there is a direct parent too, so holder is not null
        // here. getLocalArea converts the button's bounds into the holder's coordinates.
        auto* holder = getParentComponent();
        juce::CallOutBox::launchAsynchronously (
            std::move (popup), holder->getLocalArea (control.button.get(), control.button->getLocalBounds()), holder);
    }
    else
        juce::CallOutBox::launchAsynchronously (std::move (popup), control.button->getScreenBounds(), nullptr);
}

void ControlPage::resized()
{
    frames.clear();

    size_t next = 0;
    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto top = rowHeight * (int) k;
        auto gx = 6;

        for (const auto& group : rows[k])
        {
            auto col = gx;

            for (size_t n = 0; n < group.controls.size() && next < controls.size(); ++n)
            {
                auto& c = *controls[next++];
                // Label, knob, box and button share the centre line col + 42: here -6 + 96 / 2,
                // for the knob 2 + 80 / 2.
                c.label.setBounds (col - 6, top + 18, 96, 14);

                if (c.slider != nullptr)
                    c.slider->setBounds (col + 2, top + 34, 80, 98);

                if (c.combo != nullptr)
                    c.combo->setBounds (col + 3, top + 60, 78, 26);

                // Tests the kind rather than the button pointer, because a livingKnob has a button
                // as well. The toggle shows its own text, so the label is hidden.
                if (c.spec.kind == toggle)
                {
                    c.label.setVisible (false);
                    c.button->setBounds (col + 4, top + 60, 76, 26);
                }

                // Advances first, so the Targets button is placed back from the right edge of its
                // wider column. With col at 6 the knob spans 8 to 88, col becomes 154 and the
                // button spans 92 to 150.
                col += c.spec.kind == livingKnob ? columnWidth + livingExtraWidth : columnWidth;

                if (c.spec.kind == livingKnob)
                    c.button->setBounds (col - 62, top + 61, 58, 22);
            }

            // Three plain knobs from gx 6 give a frame 252 wide and put the next group at 280.
            // paint() widens panels by 6 on each side, so 10 of the 22 pixels of groupGap stay
            // visible.
            frames.push_back ({ group.title, { gx, top, col - gx, rowHeight } });
            gx = col + groupGap;
        }
    }
}

void ControlPage::paint (juce::Graphics& g)
{
    for (const auto& frame : frames)
    {
        const auto b = frame.bounds.toFloat();
        g.setColour (Palette::panel);
        g.fillRoundedRectangle (b.getX() - 6.0f, b.getY(), juce::jmax (0.0f, b.getWidth() + 12.0f),
                                juce::jmax (0.0f, b.getHeight() - 6.0f), 5.0f);

        g.setColour (accent);
        g.setFont (juce::Font (11.5f, juce::Font::bold));
        g.drawText (frame.title, frame.bounds.getX(), frame.bounds.getY() + 2, frame.bounds.getWidth(), 14,
                    juce::Justification::centredLeft, true);
    }
}

std::vector<std::vector<GroupSpec>> sharedPageRows()
{
    auto knobSpec = [] (const char* id, const char* label, const char* tooltip) {
        return ControlSpec { knob, id, label, tooltip, {} };
    };

    GroupSpec reverb {
        "REVERB",
        { knobSpec ("reverbSize", "Size", "Room size of the shared reverb (each pad's Space knob sends to it)"),
          knobSpec ("reverbGate", "Gate",
                    "Cuts the reverb off this long after each hit: the 80s gated sound. Off = natural tail"),
          knobSpec ("reverbReturn", "Return", "Overall reverb level") }
    };

    GroupSpec master { "MASTER",
                       { knobSpec ("velocity", "Velocity",
                                   "How much note velocity changes the level (0 = every hit full)"),
                         knobSpec ("output", "Output", "Overall level") } };

    return { { std::move (reverb), std::move (master) } };
}

#include "EditorTestSupport.h"
#include "editor/Palette.h"
#include "editor/ToggleListPopup.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

namespace
{
    std::vector<ToggleSpec> ownOutputRows (int n)
    {
        const char* ids[] = { "kickOwnOut",      "snareOwnOut",   "clapOwnOut",
                              "closedHatOwnOut", "openHatOwnOut", "reverbOwnOut" };
        std::vector<ToggleSpec> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back ({ ids[i], juce::String ("Row ") + juce::String (i) });
        return rows;
    }
} // namespace

TEST (ToggleListPopup, SizesItselfForItsRowsAndNote)
{
    KitProcessor processor;

    ToggleListPopup plain (processor.state, "Living varies, per hit:", ownOutputRows (5), {});
    EXPECT_EQ (plain.getWidth(), 190);
    EXPECT_EQ (plain.getHeight(), 164);

    ToggleListPopup noted (processor.state, "Own output for:", ownOutputRows (6),
                           juce::String::repeatedString ("x", 200));
    EXPECT_EQ (noted.getWidth(), 280);
    EXPECT_EQ (noted.getHeight(), 273);

    for (auto length : { 1, 42 })
        EXPECT_EQ (ToggleListPopup::sizeFor (2, juce::String::repeatedString ("x", length)),
                   juce::Point<int> (280, 52 + 57));
    EXPECT_EQ (ToggleListPopup::sizeFor (2, juce::String::repeatedString ("x", 43)), juce::Point<int> (280, 52 + 72));

    // Title, then one 26 px row per toggle, then the note below a 6 px gap.
    EXPECT_EQ (noted.getTitleLabel().getBounds(), juce::Rectangle<int> (8, 6, 264, 22));
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (noted.getToggles()[i]->getBounds(), juce::Rectangle<int> (8, 28 + 26 * (int) i, 264, 26));
    EXPECT_EQ (noted.getNoteLabel().getBounds(), juce::Rectangle<int> (8, 28 + 156 + 6, 264, 273 - 6 - 190));
    EXPECT_EQ (noted.getTitleLabel().findColour (juce::Label::textColourId), Palette::text);
}

TEST (ToggleListPopup, TogglesFollowAndSwitchTheirParameters)
{
    KitProcessor processor;
    auto* parameter = processor.state.getParameter ("clapOwnOut");

    ToggleListPopup popup (processor.state, "Own output for:", ownOutputRows (3), {});
    auto& toggle = *popup.getToggles()[2];
    EXPECT_FALSE (toggle.getToggleState());

    parameter->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (toggle.getToggleState());

    toggle.triggerClick();
    thrumwell_test::pumpMessages (50);
    EXPECT_LT (parameter->getValue(), 0.5f);
}

TEST (ToggleListPopup, SqueezesRowsWhenTooSmall)
{
    KitProcessor processor;
    ToggleListPopup popup (processor.state, "T", ownOutputRows (5), {});
    popup.setSize (190, 60);

    for (auto& toggle : popup.getToggles())
        EXPECT_LE (toggle->getBottom(), 54);
    EXPECT_EQ (popup.getToggles().back()->getHeight(), 0);
}

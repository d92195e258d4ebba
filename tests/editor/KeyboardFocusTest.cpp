#include "ComponentTestSupport.h"
#include "EditorTestSupport.h"
#include "editor/KitEditorNotesPopup.h"

#include <gtest/gtest.h>

namespace
{
    /** Every component inside `root` that would take the keyboard focus; text editors may. */
    juce::StringArray takersOfKeys (juce::Component& root)
    {
        juce::StringArray takers;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            if (dynamic_cast<juce::TextEditor*> (&c) != nullptr)
                return;
            if (c.getWantsKeyboardFocus())
                takers.add (typeid (c).name() + juce::String (" ") + c.getName()
                            + (dynamic_cast<juce::Button*> (&c) != nullptr
                                   ? " " + dynamic_cast<juce::Button*> (&c)->getButtonText()
                                   : juce::String()));
            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (root);
        return takers;
    }

    juce::Point<int> centreIn (juce::Component& topLevel, juce::Component& c)
    {
        return topLevel.getLocalPoint (&c, c.getLocalBounds().getCentre());
    }
} // namespace

TEST (KeyboardFocus, NothingInTheWindowOrItsPopupsTakesTheKeyboard)
{
    thrumwell_test::EditorFixture f;
    EXPECT_EQ (takersOfKeys (*f.editor).joinIntoString (", "), "");

    KitEditor::NotesPopup notes (f.processor);
    EXPECT_EQ (takersOfKeys (notes).joinIntoString (", "), "");

    auto outputs = f.editor->createOutputsPopup();
    EXPECT_EQ (takersOfKeys (*outputs).joinIntoString (", "), "");
}

TEST (KeyboardFocus, ClickingAButtonOrAChoiceBoxLeavesNoFocusInTheWindow)
{
    thrumwell_test::EditorFixture f;
    auto& editor = *f.editor;
    editor_test::showOnDesktop (editor);

    // The Click Type box of the Kick page, and the "Init" button.
    juce::ComboBox* clickType = nullptr;
    for (auto& control : editor.getPage (0).getControls())
        if (control->combo != nullptr && clickType == nullptr)
            clickType = control->combo.get();
    ASSERT_NE (clickType, nullptr);

    juce::Button* init = nullptr;
    for (auto* child : editor.getPresetBar().getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == "Init")
            init = button;
    ASSERT_NE (init, nullptr);

    for (juce::Component* target : { (juce::Component*) init, (juce::Component*) clickType })
    {
        const auto at = centreIn (editor, *target);
        editor_test::pressAt (editor, at);
        editor_test::releaseAt (editor, at);
        thrumwell_test::pumpMessages (50);
        juce::PopupMenu::dismissAllActiveMenus();
        thrumwell_test::pumpMessages (20);

        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr) << target->getName();
    }

    // Keys the window gets anyway (a host forwarding them) are passed back.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
}

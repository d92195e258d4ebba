/*
 * Tests the design panel and the undo and redo buttons inside a whole editor: their place among
 * the other widgets, the key shortcuts, the slots, the dice and the Morph knob. Each test builds
 * its own EditorFixture, and the tests of behaviour act through buttons, keys or knobs before
 * reading the processor's parameters and edit history. A triggered click arrives through the
 * message queue, so pumpMessages() follows it, and runTimerTick() then brings the editor's display
 * up to date.
 */
#include "EditorTestSupport.h"
#include "editor/KitEditorPad.h"

#include <gtest/gtest.h>

using thrumwell_test::EditorFixture;

namespace
{
    // Gives the parameter's real value, not its 0..1 position. The id must exist, as the pointer
    // is used unchecked.
    float valueOf (KitProcessor& p, const char* id) { return p.state.getRawParameterValue (id)->load(); }

    /** A key as the window's peer gets it from the desktop. */
    bool press (KitEditor& editor, int key, juce::ModifierKeys mods)
    {
        // False means either that no component took the key or that there is no window. The
        // presses that must succeed therefore come before those that must fail, and prove that the
        // window is there.
        auto* peer = editor.getPeer();
        return peer != nullptr && peer->handleKeyPress (juce::KeyPress (key, mods, 0));
    }

    // commandModifier is Cmd on macOS and Ctrl on the other desktop platforms.
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    const auto ctrlShift = juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);

    juce::Rectangle<int> inEditor (KitEditor& editor, juce::Component& child)
    {
        // getBounds() is relative to the parent, so the parent is the source of the conversion.
        // This lets widgets at different depths be compared in one coordinate system.
        return editor.getContent().getLocalArea (child.getParentComponent(), child.getBounds());
    }
} // namespace

TEST (DesignPanel, SitsClearOfEveryPageAndTheHeaderButtons)
{
    EditorFixture f;
    auto& e = *f.editor;
    const auto panel = inEditor (e, e.getDesignPanel());
    EXPECT_EQ (panel.getRight(), 1080);

    for (int j = 0; j < e.getNumPages(); ++j)
    {
        auto& page = e.getPage (j);
        for (const auto& frame : page.getFrames())
        {
            // A group's panel reaches 6 px either side of its columns.
            const auto drawn = frame.bounds.expanded (6, 0).translated (page.getX(), page.getY());
            EXPECT_FALSE (drawn.intersects (panel)) << "page " << j << " " << frame.title;
        }
    }

    for (auto* button : { &e.getUndoButton(), &e.getRedoButton() })
    {
        const auto bounds = inEditor (e, *button);
        for (juce::Component* other : { (juce::Component*) &e.getPresetBar(), (juce::Component*) &e.getOutputsButton(),
                                        (juce::Component*) &e.getNotesButton(), (juce::Component*) &e.getZoomButton() })
            EXPECT_FALSE (bounds.intersects (inEditor (e, *other))) << button->getName();
        EXPECT_TRUE (button->isShowing());
    }
}

TEST (DesignPanel, CtrlZAndCtrlShiftZUndoAndRedoThroughTheWindowAndOtherKeysGoToTheHost)
{
    EditorFixture f;
    auto& e = *f.editor;
    e.runTimerTick();
    EXPECT_FALSE (e.getUndoButton().isEnabled());
    EXPECT_EQ (e.getUndoButton().getTooltip(), "Nothing to undo");

    // A switch clicked in the window: the pad's mute.
    e.getPad (1).muteButton.triggerClick();
    // triggerClick() only posts the click, so the mute has not changed until the messages have
    // run.
    thrumwell_test::pumpMessages (50);
    e.runTimerTick();
    ASSERT_EQ (valueOf (f.processor, "snareMute"), 1.0f);
    EXPECT_TRUE (e.getUndoButton().isEnabled());
    EXPECT_EQ (e.getUndoButton().getTooltip(), "Undo Snare Mute (Ctrl+Z)");

    // From here the mute goes 1, 0 (undo), 1 (redo), 0 (undo), 1 (redo by Ctrl+Y), and at last 0
    // through the button.
    EXPECT_TRUE (press (e, 'z', ctrl));
    EXPECT_EQ (valueOf (f.processor, "snareMute"), 0.0f);
    // Read without a timer tick in between, so the key press itself has to refresh the tooltips.
    EXPECT_EQ (e.getRedoButton().getTooltip(), "Redo Snare Mute (Ctrl+Shift+Z)");

    EXPECT_TRUE (press (e, 'z', ctrlShift));
    EXPECT_EQ (valueOf (f.processor, "snareMute"), 1.0f);
    EXPECT_TRUE (press (e, 'z', ctrl));
    EXPECT_TRUE (press (e, 'y', ctrl));
    EXPECT_EQ (valueOf (f.processor, "snareMute"), 1.0f);

    e.getUndoButton().triggerClick();
    thrumwell_test::pumpMessages (50);
    EXPECT_EQ (valueOf (f.processor, "snareMute"), 0.0f);

    // A key that is not consumed returns false, which leaves it to the host. A plain z must do so
    // too, even with a step to redo.
    EXPECT_FALSE (press (e, ' ', {}));
    EXPECT_FALSE (press (e, 'z', {}));
    EXPECT_FALSE (press (e, juce::KeyPress::returnKey, {}));
    EXPECT_FALSE (press (e, 's', ctrl));
}

TEST (DesignPanel, SlotButtonsDiceAndMorphKnobWorkTheProcessor)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& panel = e.getDesignPanel();
    // A fixed seed makes the roll repeatable and its number predictable in the undo name below.
    panel.nextSeed = [] { return (juce::int64) 7; };

    panel.getSlotButton (KitSlots::slotB).triggerClick();
    thrumwell_test::pumpMessages (50);
    e.runTimerTick();
    EXPECT_EQ (f.processor.kitSlots().selected(), KitSlots::slotB);
    EXPECT_TRUE (panel.getSlotButton (KitSlots::slotB).getToggleState());
    EXPECT_FALSE (panel.getSlotButton (KitSlots::slotA).getToggleState());
    EXPECT_EQ (f.processor.editHistory().undoName(), "Select B");

    EXPECT_EQ (panel.getSoundDice().getButtonText(), "Kick");
    e.selectSound (4);
    EXPECT_EQ (panel.getSoundDice().getButtonText(), "Hats") << "the hats share a page and its dice";

    // Sent synchronously, so the new amount is in force before the dice is clicked.
    panel.getAmountBox().setSelectedId (4, juce::sendNotificationSync);
    panel.getSoundDice().triggerClick();
    thrumwell_test::pumpMessages (50);
    EXPECT_EQ (f.processor.editHistory().undoName(), "Randomise Hats 100 % (seed 7)");
    // The hats' dice must move a hat parameter and leave the kick alone.
    EXPECT_NE (valueOf (f.processor, "hatCutoff"), 7000.0f);
    EXPECT_EQ (valueOf (f.processor, "kickTune"), 50.0f);

    panel.getMorphKnob().setValue (40.0, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (f.processor, morphParameterID), 40.0f, 0.05f);

    // Every other render follows Morph: the wave view shows the kit that plays.
    const auto renders = e.getWaveRenderCount();
    // Morph has changed since the last tick, so this one has to draw at least one wave again.
    e.runTimerTick();
    EXPECT_GT (e.getWaveRenderCount(), renders);

    e.runTimerTick();
    thrumwell_test::saveScreenshot (e, "editor-design-slot-b.png");
    thrumwell_test::saveScreenshot (panel, "design-panel.png", 2.0f);
}

TEST (DesignPanel, HeaderScreenshotWithUndoAndRedo)
{
    EditorFixture f;
    auto& e = *f.editor;
    e.getDesignPanel().nextSeed = [] { return (juce::int64) 99; };
    e.getDesignPanel().getKitDice().triggerClick();
    thrumwell_test::pumpMessages (50);
    e.runTimerTick();

    EXPECT_EQ (e.getUndoButton().getTooltip(), "Undo Randomise Kit 25 % (seed 99) (Ctrl+Z)");
    EXPECT_FALSE (e.getRedoButton().isEnabled());

    const auto image = thrumwell_test::saveScreenshot (e, "editor-design-randomised.png");
    // The top 56 px of the window, enlarged to twice the size so that the small buttons can be
    // judged by eye.
    const auto header = image.getClippedImage ({ 0, 0, 1100, 56 }).rescaled (2200, 112);
    juce::PNGImageFormat png;
    auto file = juce::File (THRUMWELL_SCREENSHOT_DIR).getChildFile ("header-undo-redo.png");
    // The stream would otherwise append the new PNG to the one from the last run.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (png.writeImageToStream (header, out));
}

#include "EditorTestSupport.h"
#include "editor/EditorZoom.h"
#include "editor/KitEditorPad.h"

#include <gtest/gtest.h>

namespace
{
    juce::File settingsFile()
    {
        KitProcessor processor;
        return EditorZoom::settingsFile (processor.presetManager.presetsFolder());
    }

    /** The area the editor covers in its parent, as the host's window sees it. */
    juce::Rectangle<int> areaInParent (KitEditor& editor)
    {
        juce::Component parent;
        parent.addAndMakeVisible (editor);
        const auto area = parent.getLocalArea (&editor, editor.getLocalBounds());
        parent.removeChildComponent (&editor);
        return area;
    }

    class EditorZoomSteps : public ::testing::TestWithParam<int>
    {};
} // namespace

TEST_P (EditorZoomSteps, ScalesTheWholeWindowAndKeepsTheLayout)
{
    const auto percent = GetParam();
    thrumwell_test::EditorFixture f;
    auto& editor = *f.editor;
    const auto padBefore = editor.getPad (3).getBounds();

    editor.setZoomPercent (percent);
    EXPECT_EQ (editor.getZoomPercent(), percent);
    EXPECT_EQ (editor.getZoomButton().getButtonText(), juce::String (percent) + " %");

    EXPECT_EQ (editor.getWidth(), 1100);
    EXPECT_EQ (editor.getHeight(), 700);
    EXPECT_EQ (editor.getPad (3).getBounds(), padBefore);
    EXPECT_EQ (areaInParent (editor), juce::Rectangle<int> (0, 0, 1100 * percent / 100, 700 * percent / 100));

    // The host's own scale multiplies with the zoom.
    editor.setScaleFactor (2.0f);
    EXPECT_EQ (areaInParent (editor), juce::Rectangle<int> (0, 0, 2200 * percent / 100, 1400 * percent / 100));
    editor.setScaleFactor (1.0f);

    // A new window opens at the remembered zoom.
    f.processor.editorBeingDeleted (f.editor.get());
    f.editor.reset();
    std::unique_ptr<KitEditor> reopened (dynamic_cast<KitEditor*> (f.processor.createEditorIfNeeded()));
    EXPECT_EQ (reopened->getZoomPercent(), percent);
    EXPECT_EQ (areaInParent (*reopened), juce::Rectangle<int> (0, 0, 1100 * percent / 100, 700 * percent / 100));
    f.processor.editorBeingDeleted (reopened.get());
}

INSTANTIATE_TEST_SUITE_P (KitEditor, EditorZoomSteps, ::testing::ValuesIn (EditorZoom::steps),
                          [] (const auto& testInfo) { return std::to_string (testInfo.param) + "Percent"; });

TEST (EditorZoom, MissingOrCorruptSettingsMeanOneHundredPercent)
{
    const auto file = settingsFile();
    file.deleteFile();
    EXPECT_EQ (EditorZoom::load (file), 100);

    ASSERT_TRUE (EditorZoom::save (file, 125));
    EXPECT_EQ (EditorZoom::load (file), 125);

    const juce::uint8 binary[] = { 0x01, 0xff, 0xfe, 0x00, 0x3c, 0x45 };
    ASSERT_TRUE (file.replaceWithData (binary, sizeof (binary)));
    EXPECT_EQ (EditorZoom::load (file), 100);

    const char* corrupt[] = { "",
                              "<EDITOR zoom=\"130\"/>",
                              "<EDITOR zoom=\"-150\"/>",
                              "<EDITOR zoom=\"150abc\"/>",
                              "<OTHER zoom=\"150\"/>",
                              "<EDITOR zoom=\"99999999999999999999150\"/>",
                              "<EDITOR/>" };
    for (auto* text : corrupt)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_EQ (EditorZoom::load (file), 100) << text;
    }

    thrumwell_test::EditorFixture f;
    EXPECT_EQ (f.editor->getZoomPercent(), 100);
    EXPECT_EQ (f.editor->getTransform(), juce::AffineTransform());
}

TEST (EditorZoom, RefusesStepsItDoesNotOffer)
{
    const auto file = settingsFile();
    ASSERT_TRUE (EditorZoom::save (file, 200));
    EXPECT_FALSE (EditorZoom::save (file, 130));
    EXPECT_EQ (EditorZoom::load (file), 200);

    thrumwell_test::EditorFixture f;
    f.editor->setZoomPercent (130);
    EXPECT_EQ (f.editor->getZoomPercent(), 200);
    f.editor->setZoomPercent (100);
    EXPECT_EQ (EditorZoom::load (file), 100);
}

TEST (EditorZoom, TheMenuOffersEveryStepTicksTheCurrentOneAndSwitches)
{
    thrumwell_test::EditorFixture f;
    auto& editor = *f.editor;

    juce::StringArray items, ticked;
    std::function<void()> choose150;
    const auto menu = editor.createZoomMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            continue;
        items.add (item.text);
        if (item.isTicked)
            ticked.add (item.text);
        if (item.text == "150 %")
            choose150 = item.action;
    }

    EXPECT_EQ (items, juce::StringArray ({ "75 %", "100 %", "125 %", "150 %", "200 %" }));
    EXPECT_EQ (ticked, juce::StringArray ({ "100 %" }));

    ASSERT_TRUE (choose150 != nullptr);
    choose150();
    EXPECT_EQ (editor.getZoomPercent(), 150);
    EXPECT_EQ (EditorZoom::load (settingsFile()), 150);
    editor.setZoomPercent (100);
}

#include "ComponentTestSupport.h"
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

    /** Where the zoomed content draws a point of the layout, in the editor. */
    juce::Point<int> shownAt (KitEditor& editor, juce::Point<int> layoutPoint)
    {
        return editor.getLocalPoint (&editor.getContent(), layoutPoint);
    }

    /** The test program's display (scripts/run-with-xvfb.sh): 1920 x 1080. */
    juce::Rectangle<int> realDisplayArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    void rightClickAt (juce::Component& topLevel, juce::Point<int> position)
    {
        auto* peer = topLevel.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto now = juce::Time::currentTimeMillis();
        const auto pos = position.toFloat();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, {},
                                juce::MouseInputSource::defaultPressure, 0.0f, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos,
                                juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                juce::MouseInputSource::defaultPressure, 0.0f, now + 1);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, {},
                                juce::MouseInputSource::defaultPressure, 0.0f, now + 2);
    }

    class EditorZoomSteps : public ::testing::TestWithParam<int>
    {};
} // namespace

TEST_P (EditorZoomSteps, TheWindowSizeFollowsTheZoomAndTheLayoutKeepsItsShape)
{
    const auto percent = GetParam();
    thrumwell_test::EditorFixture f;
    auto& editor = *f.editor;
    const auto padBefore = editor.getPad (3).getBounds();

    editor.setZoomPercent (percent);
    EXPECT_EQ (editor.getZoomPercent(), percent);
    EXPECT_EQ (editor.getZoomButton().getButtonText(), juce::String (percent) + " %");

    // The editor's own bounds are the size asked of the host; the layout inside is unchanged
    // and drawn scaled, right to the window's far corner.
    const juce::Rectangle<int> zoomed (0, 0, 1100 * percent / 100, 700 * percent / 100);
    EXPECT_EQ (editor.getLocalBounds(), zoomed);
    EXPECT_EQ (editor.getContent().getBounds(), juce::Rectangle<int> (0, 0, 1100, 700));
    EXPECT_EQ (editor.getPad (3).getBounds(), padBefore);
    EXPECT_EQ (shownAt (editor, { 1100, 700 }), zoomed.getBottomRight());
    EXPECT_EQ (areaInParent (editor), zoomed);

    // The host's own scale multiplies with the zoom.
    editor.setScaleFactor (2.0f);
    EXPECT_EQ (areaInParent (editor), juce::Rectangle<int> (0, 0, 2200 * percent / 100, 1400 * percent / 100));
    editor.setScaleFactor (1.0f);

    // A new window opens at the remembered zoom, or at the largest that fits the test's
    // 1080-line display (150 % and 200 % do not, with the host's title bar and toolbar).
    ASSERT_EQ (realDisplayArea().getHeight(), 1080);
    f.processor.editorBeingDeleted (f.editor.get());
    f.editor.reset();
    std::unique_ptr<KitEditor> reopened (dynamic_cast<KitEditor*> (f.processor.createEditorIfNeeded()));
    const auto opensAt = juce::jmin (percent, 125);
    EXPECT_EQ (reopened->getZoomPercent(), opensAt);
    EXPECT_EQ (areaInParent (*reopened), juce::Rectangle<int> (0, 0, 1100 * opensAt / 100, 700 * opensAt / 100));
    f.processor.editorBeingDeleted (reopened.get());

    // The choice itself stays remembered, for a larger display.
    EXPECT_EQ (EditorZoom::load (settingsFile()), percent);
    EditorZoom::save (settingsFile(), 100);
}

INSTANTIATE_TEST_SUITE_P (KitEditor, EditorZoomSteps, ::testing::ValuesIn (EditorZoom::steps),
                          [] (const auto& testInfo) { return std::to_string (testInfo.param) + "Percent"; });

//==============================================================================
namespace
{
    struct DisplayCase
    {
        const char* label;
        juce::Rectangle<int> usableArea;
        float hostScale;
        int remembered;
        int opensAt;
        std::vector<int> offered;
    };

    class ZoomFitsTheDisplay : public ::testing::TestWithParam<DisplayCase>
    {};
} // namespace

TEST_P (ZoomFitsTheDisplay, OffersOnlyTheStepsThatFitAndShrinksARememberedOne)
{
    const auto& c = GetParam();
    const auto logical = KitEditor::windowSize (5, 5);

    EXPECT_EQ (EditorZoom::fittingSteps (logical, c.hostScale, c.usableArea), c.offered);
    EXPECT_EQ (EditorZoom::largestFitting (c.remembered, logical, c.hostScale, c.usableArea), c.opensAt);

    // The window's own menu offers the same steps for that display.
    thrumwell_test::EditorFixture f;
    f.editor->setDisplayAreaForTests (c.usableArea);
    f.editor->setScaleFactor (c.hostScale);

    std::vector<int> items;
    const auto menu = f.editor->createZoomMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSectionHeader)
            items.push_back (it.getItem().text.getIntValue());
    EXPECT_EQ (items, c.offered);

    // A reset lands on 100 % where it fits, else on the largest step that does.
    f.editor->setZoomPercent (75);
    f.editor->resetZoom();
    EXPECT_EQ (f.editor->getZoomPercent(), juce::jmin (100, c.offered.back()));
    f.editor->setScaleFactor (1.0f);
}

INSTANTIATE_TEST_SUITE_P (
    EditorZoom, ZoomFitsTheDisplay,
    ::testing::Values (
        // A 1920 x 1200 display with a 30 px panel: 200 % is 2200 px wide.
        DisplayCase { "FullHdPlus", { 0, 30, 1920, 1170 }, 1.0f, 200, 150, { 75, 100, 125, 150 } },
        // 1050 px of window plus the host's frame is more than 1080 lines.
        DisplayCase { "FullHd", { 0, 0, 1920, 1080 }, 1.0f, 150, 125, { 75, 100, 125 } },
        DisplayCase { "Laptop", { 0, 0, 1366, 768 }, 1.0f, 125, 75, { 75 } },
        DisplayCase { "Qhd", { 0, 0, 2560, 1440 }, 1.0f, 200, 150, { 75, 100, 125, 150 } },
        DisplayCase { "Uhd", { 0, 0, 3840, 2160 }, 1.0f, 200, 200, { 75, 100, 125, 150, 200 } },
        // A second display to the right of the first: only its size counts.
        DisplayCase { "SecondDisplay", { 1920, 0, 1280, 1024 }, 1.0f, 150, 100, { 75, 100 } },
        // The host doubles the window itself: 100 % is already 1400 px tall.
        DisplayCase { "HostScaleTwo", { 0, 0, 2560, 1440 }, 2.0f, 150, 75, { 75 } },
        // Nothing fits: the smallest step, never none.
        DisplayCase { "Tiny", { 0, 0, 800, 600 }, 1.0f, 100, 75, { 75 } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

//==============================================================================
TEST (EditorZoom, AHostThatKeepsAnotherSizeGetsTheLargestZoomThatFitsIt)
{
    thrumwell_test::EditorFixture f;
    auto& editor = *f.editor;
    editor.setZoomPercent (150);

    // The wrapper gives the editor the size the host kept, as a host refusing 1650 x 1050 does.
    for (auto [w, h, shown] : { std::tuple { 1100, 700, 100 },
                                { 1400, 900, 125 },
                                { 1300, 1000, 100 },
                                { 900, 600, 75 },
                                { 500, 300, 75 },
                                { 2000, 1300, 150 } })
    {
        editor.setSize (w, h);
        EXPECT_EQ (editor.getZoomPercent(), shown) << w << " x " << h;
        EXPECT_EQ (editor.getZoomButton().getButtonText(), juce::String (shown) + " %");
        EXPECT_EQ (editor.getWidth(), w);

        // The zoom button stays inside the window whenever the layout fits at all.
        if (shown > 75 || w >= 825)
        {
            EXPECT_TRUE (editor.getLocalBounds().contains (
                editor.getLocalArea (&editor.getZoomButton(), editor.getZoomButton().getLocalBounds())))
                << w << " x " << h;
        }
    }

    editor.setSize (1400, 900);
    thrumwell_test::saveScreenshot (editor, "editor-zoom-150-in-1400x900.png");
    EditorZoom::save (settingsFile(), 100);
}

TEST (EditorZoom, ARightClickOnTheTitleOrTheMakerLineResetsTheZoom)
{
    thrumwell_test::EditorFixture f;
    auto& editor = *f.editor;
    editor.setDisplayAreaForTests ({ 0, 0, 3840, 2160 });

    for (auto layoutPoint : { juce::Point<int> (60, 26), juce::Point<int> (1060, 12) })
    {
        editor.setZoomPercent (125);
        ASSERT_EQ (editor.getWidth(), 1375);

        // A left click does nothing.
        editor_test::pressAt (editor, shownAt (editor, layoutPoint));
        editor_test::releaseAt (editor, shownAt (editor, layoutPoint));
        EXPECT_EQ (editor.getZoomPercent(), 125);

        rightClickAt (editor, shownAt (editor, layoutPoint));
        EXPECT_EQ (editor.getZoomPercent(), 100) << layoutPoint.toString();
        EXPECT_EQ (editor.getWidth(), 1100);
        EXPECT_EQ (EditorZoom::load (settingsFile()), 100);
    }
}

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
                              "<editor zoom=\"150\"/>",
                              "<Editor zoom=\"150\"/>",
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
    EXPECT_EQ (f.editor->getContent().getTransform(), juce::AffineTransform());
}

TEST (EditorZoom, RefusesStepsThereAreNot)
{
    const auto file = settingsFile();
    ASSERT_TRUE (EditorZoom::save (file, 125));
    EXPECT_FALSE (EditorZoom::save (file, 130));
    EXPECT_EQ (EditorZoom::load (file), 125);

    thrumwell_test::EditorFixture f;
    f.editor->setZoomPercent (130);
    EXPECT_EQ (f.editor->getZoomPercent(), 125);
    EXPECT_EQ (f.editor->getWidth(), 1375);
    f.editor->setZoomPercent (100);
    EXPECT_EQ (EditorZoom::load (file), 100);
}

TEST (EditorZoom, TheMenuTicksTheShownStepAndSwitches)
{
    thrumwell_test::EditorFixture f;
    auto& editor = *f.editor;
    editor.setDisplayAreaForTests ({ 0, 0, 3840, 2160 });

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
    EXPECT_EQ (editor.getWidth(), 1650);
    EXPECT_EQ (EditorZoom::load (settingsFile()), 150);
    editor.setZoomPercent (100);
}

TEST (EditorZoom, TheDialogsFollowTheZoom)
{
    thrumwell_test::EditorFixture f;
    auto& editor = *f.editor;
    editor.setDisplayAreaForTests ({ 0, 0, 3840, 2160 });
    ASSERT_TRUE (f.processor.presetManager.savePreset ("Dusk"));
    ASSERT_TRUE (f.processor.presetManager.loadPreset ("Dusk"));
    auto& bar = editor.getPresetBar();

    for (auto percent : { 100, 125 })
    {
        editor.setZoomPercent (percent);
        const auto scale = (float) percent / 100.0f;

        for (auto open : { std::function<void()> ([&bar] { bar.promptAndSave(); }),
                           std::function<void()> ([&bar] { bar.confirmAndDelete(); }) })
        {
            open();
            thrumwell_test::pumpMessages (100);
            auto* alert = dynamic_cast<juce::AlertWindow*> (thrumwell_test::topModal());
            ASSERT_NE (alert, nullptr);
            EXPECT_FLOAT_EQ (static_cast<juce::Component*> (alert)->getDesktopScaleFactor(), scale) << alert->getName();

            // The dialog's own window on the screen is that much larger.
            ASSERT_NE (alert->getPeer(), nullptr);
            EXPECT_NEAR (alert->getPeer()->getBounds().getWidth(), alert->getWidth() * scale, 2.0f);
            thrumwell_test::saveScreenshot (*alert,
                                            "dialog-" + alert->getName().toLowerCase().replace (" ", "-") + "-"
                                                + juce::String (percent) + ".png",
                                            scale);
            thrumwell_test::dismissAllPopups();
        }
    }

    editor.setZoomPercent (100);
}

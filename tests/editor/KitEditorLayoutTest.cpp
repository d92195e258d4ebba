#include "EditorTestSupport.h"
#include "editor/PatternView.h"
#include "editor/KitEditorDragTile.h"
#include "editor/KitEditorPad.h"
#include "editor/KitEditorWaveView.h"

#include <gtest/gtest.h>

using thrumwell_test::EditorFixture;

namespace
{
    juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, w, h }; }
} // namespace

TEST (KitEditorLayout, EveryChildSitsWhereTheLayoutTablePutsIt)
{
    EditorFixture f;
    auto& e = *f.editor;
    ASSERT_EQ (e.getWidth(), 1100);
    ASSERT_EQ (e.getHeight(), 700);

    const auto H = 82;
    EXPECT_EQ (e.getPresetBar().getBounds(), rect (320, 14, 460, 28));
    EXPECT_EQ (e.getOutputsButton().getBounds(), rect (792, 14, 84, 28));
    EXPECT_EQ (e.getNotesButton().getBounds(), rect (882, 14, 76, 28));

    ASSERT_EQ (e.getNumPads(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (e.getPad (i).getBounds(), rect (20 + i * 214, 56, 204, 72)) << "pad " << i;

    EXPECT_EQ (e.getWaveView().getBounds(), rect (20, H + 58, 1060, 112));
    ASSERT_EQ (e.getNumPages(), (int) f.processor.kit().pages.size());
    for (int j = 0; j < e.getNumPages(); ++j)
        EXPECT_EQ (e.getPage (j).getBounds(), rect (20, H + 182, 1060, 272)) << "page " << j;

    EXPECT_EQ (e.getSharedPage().getBounds(), rect (20, H + 470, 500, 136));
    EXPECT_EQ (e.getExportButton().getBounds(), rect (560, H + 496, 170, 30));
    EXPECT_EQ (e.getExportKitButton().getBounds(), rect (560, H + 534, 170, 30));
    EXPECT_EQ (e.getDragTile().getBounds(), rect (746, H + 492, 220, 76));
    EXPECT_EQ (e.getStatusLabel().getBounds(), rect (556, H + 574, 524, 20));

    // The zoom button sits under the maker line, clear of the header buttons.
    EXPECT_FALSE (e.getZoomButton().getBounds().intersects (e.getNotesButton().getBounds()));
    EXPECT_LE (e.getZoomButton().getRight(), 1080);
}

TEST (KitEditorLayout, ChildrenAreStackedInConstructionOrder)
{
    EditorFixture f;
    auto& e = *f.editor;

    std::vector<juce::Component*> expected { &e.getPresetBar(), &e.getOutputsButton(), &e.getNotesButton() };
    for (int i = 0; i < e.getNumPads(); ++i)
        expected.push_back (&e.getPad (i));
    expected.push_back (&e.getWaveView());
    for (int j = 0; j < e.getNumPages(); ++j)
        expected.push_back (&e.getPage (j));
    expected.push_back (&e.getSharedPage());
    expected.push_back (&e.getExportButton());
    expected.push_back (&e.getExportKitButton());
    expected.push_back (&e.getDragTile());
    expected.push_back (&e.getStatusLabel());
    expected.push_back (&e.getZoomButton());
    expected.push_back (&e.getPatternView());
    expected.push_back (&e.getSoundViewButton());
    expected.push_back (&e.getPatternViewButton());
    expected.push_back (&e.getUndoButton());
    expected.push_back (&e.getRedoButton());
    expected.push_back (&e.getDesignPanel());

    // Every child sits in the zoomed content, the editor's one child. The tooltip window is a
    // child too (made first, with the content as its parent).
    ASSERT_EQ (e.getNumChildComponents(), 1);
    EXPECT_EQ (e.getChildComponent (0), &e.getContent());

    std::vector<juce::Component*> actual;
    for (auto* child : e.getContent().getChildren())
        if (dynamic_cast<juce::TooltipWindow*> (child) == nullptr)
            actual.push_back (child);

    EXPECT_EQ (e.getContent().getNumChildComponents(), (int) expected.size() + 1);
    EXPECT_EQ (actual, expected);
}

TEST (KitEditorLayout, OnePadPerRowGrowsTheWindowByOneRowPerSound)
{
    for (auto perRow : { 0, 1 })
    {
        const auto size = KitEditor::windowSize (5, perRow);
        EXPECT_EQ (size, juce::Point<int> (1100, 618 + 82 * 5)) << perRow;

        const auto layout = KitEditor::computeLayout (1100, 5, perRow);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (layout.pads[(size_t) i], rect (20, 56 + 82 * i, 1060, 72)) << i;

        EXPECT_EQ (layout.waveView.getY(), 82 * 5 + 58);
        EXPECT_EQ (layout.statusLabel.getY(), 82 * 5 + 574);
    }

    EXPECT_EQ (KitEditor::windowSize (5, 5), juce::Point<int> (1100, 700));
    EXPECT_EQ (KitEditor::windowSize (6, 5), juce::Point<int> (1100, 618 + 164));
}

TEST (KitEditorLayout, SelectingASoundShowsOnlyItsPage)
{
    EditorFixture f;
    auto& e = *f.editor;
    const auto& kit = f.processor.kit();

    for (int s = 0; s < e.getNumPads(); ++s)
    {
        e.selectSound (s);
        EXPECT_EQ (e.getSelectedSound(), s);
        for (int j = 0; j < e.getNumPages(); ++j)
            EXPECT_EQ (e.getPage (j).isVisible(), j == kit.pads[(size_t) s].page) << s << " " << j;
        for (int i = 0; i < e.getNumPads(); ++i)
            EXPECT_EQ (e.getPad (i).selected, i == s);

        EXPECT_EQ (e.getExportButton().getButtonText(), "Export " + kit.pads[(size_t) s].name + "...");
        EXPECT_EQ (e.getDragTile().soundName, kit.pads[(size_t) s].name);
    }
}

TEST (KitEditorLayout, StatusLineShowsTheExportsFolderAndTurnsRedForErrors)
{
    EditorFixture f;
    auto& label = f.editor->getStatusLabel();
    EXPECT_TRUE (label.getText().startsWith ("Exports: ")) << label.getText();
    EXPECT_TRUE (label.getText().endsWith ("Varnhollow/Thrumwell/Exports")) << label.getText();

    f.editor->setStatus ("Couldn't write x.wav", true);
    EXPECT_EQ (label.getText(), "Couldn't write x.wav");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), Palette::red);
    f.editor->setStatus ("Saved", false);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), Palette::textDim);
}

#include "ComponentTestSupport.h"
#include "EditorTestSupport.h"
#include "WavTestSupport.h"
#include "editor/KitEditorDragTile.h"
#include "editor/WavExport.h"

#include <gtest/gtest.h>

using namespace editor_test;
using thrumwell_test::EditorFixture;

namespace
{
    constexpr float quantum24 = 1.0f / 8388608.0f;

    juce::Colour statusColour (KitEditor& editor)
    {
        return editor.getStatusLabel().findColour (juce::Label::textColourId);
    }

    juce::AudioBuffer<float> expectedExport (KitProcessor& processor, int sound)
    {
        return processor.renderOffline (sound, true, 44100.0, 12.0);
    }

    /** Something in the way of a file, so that writing it fails. A folder with a file in it
        stops root as well; a write-protected file stops everyone else. */
    void blockFile (const juce::File& file, bool writeProtected)
    {
        if (writeProtected)
        {
            ASSERT_TRUE (file.replaceWithText ("protected"));
            ASSERT_TRUE (file.setReadOnly (true));
        }
        else
        {
            ASSERT_TRUE (file.createDirectory());
            ASSERT_TRUE (file.getChildFile ("in the way").replaceWithText ("x"));
        }
    }
} // namespace

TEST (ExportSelected, WritesTheChosenSoundAsTwentyFourBitFortyFourKiloHertzStereo)
{
    EditorFixture f;
    f.processor.prepareToPlay (96000.0, 256); // the host's rate does not matter
    setParameter (f.processor, "snareSpace", 60.0f);

    const auto folder = freshFolder ("export-selected");
    f.editor->exportSoundTo (1, folder.getChildFile ("My Snare"));

    const auto file = folder.getChildFile ("My Snare.wav");
    EXPECT_EQ (f.editor->getStatusLabel().getText(), "Saved " + file.getFullPathName());
    EXPECT_EQ (statusColour (*f.editor), Palette::textDim);

    const auto wav = readWav (file);
    ASSERT_TRUE (wav.ok);
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (wav.bitsPerSample, 24);
    EXPECT_EQ (wav.audio.getNumChannels(), 2);
    const auto expected = expectedExport (f.processor, 1);
    EXPECT_GT (expected.getNumSamples(), f.processor.renderOffline (1, false, 44100.0, 12.0).getNumSamples());
    EXPECT_LE (largestDifference (wav.audio, expected), quantum24);
}

TEST (ExportSelected, MakesTheExtensionWav)
{
    EditorFixture f;
    const auto folder = freshFolder ("export-extension");

    f.editor->exportSoundTo (0, folder.getChildFile ("Kick.aiff"));
    f.editor->exportSoundTo (0, folder.getChildFile ("Already.wav"));
    EXPECT_EQ (namesIn (folder), juce::StringArray ({ "Already.wav", "Kick.wav" }));
}

TEST (ExportSelected, AFailedWriteIsRedAndKeepsWhatWasThere)
{
    EditorFixture f;
    const auto folder = freshFolder ("export-fails");
    const auto file = folder.getChildFile ("Take.wav");
    blockFile (file, false);

    f.editor->exportSoundTo (0, file);
    EXPECT_EQ (f.editor->getStatusLabel().getText(), "Couldn't write " + file.getFullPathName());
    EXPECT_EQ (statusColour (*f.editor), Palette::red);
    EXPECT_TRUE (file.getChildFile ("in the way").existsAsFile());
}

TEST (ExportSelected, ACancelledDialogChangesNothing)
{
    EditorFixture f;
    const auto before = f.editor->getStatusLabel().getText();
    f.editor->exportSoundTo (0, {});
    f.editor->exportKitTo ({});
    f.editor->exportKitTo (freshFolder ("gone").getChildFile ("missing"));
    EXPECT_EQ (f.editor->getStatusLabel().getText(), before);
}

TEST (ExportSelected, TheDialogExportsTheSoundSelectedWhenItOpened)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop file dialog cannot be clicked by the test";

    EditorFixture f;
    showOnDesktop (*f.editor);
    f.editor->selectSound (2);
    f.editor->exportSelected();
    thrumwell_test::pumpMessages (100);

    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (thrumwell_test::topModal());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Export Clap as WAV");

    juce::FileBrowserComponent* browser = nullptr;
    juce::TextButton* save = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* b = dynamic_cast<juce::FileBrowserComponent*> (&c))
            browser = b;
        if (auto* t = dynamic_cast<juce::TextButton*> (&c); t != nullptr && t->getButtonText() == "Save")
            save = t;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (*dialog);
    ASSERT_NE (browser, nullptr);
    ASSERT_NE (save, nullptr);
    EXPECT_EQ (browser->getRoot(), WavExport::exportsFolder ("Thrumwell"));
    EXPECT_EQ (browser->getSelectedFile (0).getFileName(), "Init - Clap.wav");

    f.editor->selectSound (4); // the user clicks another pad while the dialog is open
    browser->setFileName ("Picked");
    save->triggerClick();
    thrumwell_test::pumpMessages (200);

    const auto file = WavExport::exportsFolder ("Thrumwell").getChildFile ("Picked.wav");
    EXPECT_EQ (f.editor->getStatusLabel().getText(), "Saved " + file.getFullPathName());
    EXPECT_LE (largestDifference (readWav (file).audio, expectedExport (f.processor, 2)), quantum24);
}

namespace
{
    class ExportKit : public ::testing::TestWithParam<bool>
    {};
} // namespace

TEST (ExportKitAll, WritesEverySoundAndSaysSo)
{
    EditorFixture f;
    const auto folder = freshFolder ("export-kit");
    f.editor->exportKitTo (folder);

    EXPECT_EQ (f.editor->getStatusLabel().getText(), "Saved the kit (5 WAVs) to " + folder.getFullPathName());
    EXPECT_EQ (statusColour (*f.editor), Palette::textDim);
    const auto& pads = f.processor.kit().pads;
    for (int i = 0; i < (int) pads.size(); ++i)
    {
        const auto wav = readWav (folder.getChildFile ("Init - " + pads[(size_t) i].name + ".wav"));
        EXPECT_LE (largestDifference (wav.audio, expectedExport (f.processor, i)), quantum24) << i;
    }
}

TEST_P (ExportKit, WithOneFileBlockedWritesTheOthersAndSaysHowMany)
{
    const auto writeProtected = GetParam();
    if (writeProtected && runningAsRoot())
        GTEST_SKIP() << "root ignores write protection";

    EditorFixture f;
    f.processor.presetManager.currentName = "Factory/Dusty Room";
    const auto folder = freshFolder ("export-kit-blocked");
    blockFile (folder.getChildFile ("Dusty Room - Clap.wav"), writeProtected);

    f.editor->exportKitTo (folder);
    EXPECT_EQ (f.editor->getStatusLabel().getText(),
               "Only 4 of 5 WAVs could be written to " + folder.getFullPathName());
    EXPECT_EQ (statusColour (*f.editor), Palette::red);

    for (const auto* name : { "Kick", "Snare", "Closed Hat", "Open Hat" })
        EXPECT_TRUE (readWav (folder.getChildFile ("Dusty Room - " + juce::String (name) + ".wav")).ok) << name;

    folder.getChildFile ("Dusty Room - Clap.wav").setReadOnly (false);
}

INSTANTIATE_TEST_SUITE_P (Blocked, ExportKit, ::testing::Values (false, true),
                          [] (const auto& testInfo) {
                              return testInfo.param ? std::string ("WriteProtectedFile")
                                                    : std::string ("FolderInTheWay");
                          });

TEST (DragOut, WritesFilesOfItsOwnThatNoLaterDragOrExportReplaces)
{
    EditorFixture f;
    f.editor->selectSound (3);
    const auto dragged = WavExport::exportsFolder ("Thrumwell").getChildFile ("Dragged");
    const auto file = f.editor->dragFile();

    EXPECT_EQ (file, dragged.getChildFile ("Init - Closed Hat.wav"));
    EXPECT_EQ (f.editor->getStatusLabel().getText(), "Dragged " + file.getFullPathName());
    EXPECT_EQ (statusColour (*f.editor), Palette::textDim);
    const auto firstRender = expectedExport (f.processor, 3);
    EXPECT_LE (largestDifference (readWav (file).audio, firstRender), quantum24);

    // Dragged again unchanged: the same file. Changed: a new one, the first left as it was.
    EXPECT_EQ (f.editor->dragFile(), file);
    setParameter (f.processor, "hatClosedDecay", 400.0f);
    const auto second = f.editor->dragFile();
    EXPECT_EQ (second, dragged.getChildFile ("Init - Closed Hat (2).wav"));
    EXPECT_LE (largestDifference (readWav (second).audio, expectedExport (f.processor, 3)), quantum24);
    EXPECT_LE (largestDifference (readWav (file).audio, firstRender), quantum24);

    // An export of the sound goes to the Exports folder and touches neither.
    f.editor->exportKitTo (WavExport::exportsFolder ("Thrumwell"));
    EXPECT_LE (largestDifference (readWav (file).audio, firstRender), quantum24);
    EXPECT_EQ (namesIn (dragged), juce::StringArray ({ "Init - Closed Hat (2).wav", "Init - Closed Hat.wav" }));
    dragged.deleteRecursively();
}

TEST (DragOut, NothingIsRenderedUnderSixPixels)
{
    EditorFixture f;
    auto& tile = f.editor->getDragTile();
    int calls = 0;
    tile.fileProvider = [&calls] { return ++calls, juce::File(); };

    tile.mouseDrag (dragEvent (tile, { 50.0f, 30.0f }, { 55.0f, 30.0f }));
    tile.mouseDrag (dragEvent (tile, { 50.0f, 30.0f }, { 53.0f, 34.0f }));
    EXPECT_EQ (calls, 0);

    tile.mouseDrag (dragEvent (tile, { 50.0f, 30.0f }, { 56.0f, 30.0f }));
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (tile.dragging); // no file: nothing is dragged, the next movement tries again
    tile.mouseDrag (dragEvent (tile, { 50.0f, 30.0f }, { 60.0f, 30.0f }));
    EXPECT_EQ (calls, 2);
}

TEST (DragOut, AFailedWriteShowsTheRedTextAndDragsNothing)
{
    EditorFixture f;
    // A plain file where the drag folder should be.
    const auto folder = WavExport::exportsFolder ("Thrumwell").getChildFile ("Dragged");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    auto& tile = f.editor->getDragTile();
    tile.mouseDrag (dragEvent (tile, { 50.0f, 30.0f }, { 70.0f, 40.0f }));

    EXPECT_FALSE (tile.dragging);
    EXPECT_EQ (f.editor->getStatusLabel().getText(),
               "Couldn't write " + folder.getChildFile ("Init - Kick.wav").getFullPathName());
    EXPECT_EQ (statusColour (*f.editor), Palette::red);
    folder.deleteFile();
}

TEST (DragOut, TheTileShowsTheSelectedSound)
{
    EditorFixture f;
    f.editor->selectSound (1);
    auto& tile = f.editor->getDragTile();
    EXPECT_EQ (tile.colour, f.processor.kit().pads[1].colour);
    EXPECT_EQ (tile.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

    const auto image = tile.createComponentSnapshot (tile.getLocalBounds(), true, 1.0f);
    EXPECT_GT (countPixelsNear (image, { 0, 0, tile.getWidth(), 3 }, tile.colour, 40), 20); // the dashes
    EXPECT_GT (countPixelsNear (image, { 0, 0, tile.getWidth(), 3 }, Palette::background, 40), 20); // the gaps
    const auto exportStrip = tile.getBounds().withLeft (540).withRight (1080).expanded (0, 30);
    saveAreaScreenshot (*f.editor, exportStrip, "export-strip.png", 2.0f);

    const auto blocked = WavExport::exportsFolder ("Thrumwell").getChildFile ("Dragged");
    blocked.deleteRecursively();
    ASSERT_TRUE (blocked.replaceWithText ("in the way"));
    tile.mouseDrag (dragEvent (tile, { 50.0f, 30.0f }, { 70.0f, 40.0f }));
    saveAreaScreenshot (*f.editor, exportStrip, "export-strip-failed-drag.png", 2.0f);
    blocked.deleteFile();
}

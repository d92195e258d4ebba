#include "EditorTestSupport.h"
#include "kit/KitDefinition.h"
#include "kit/ParameterLayout.h"
#include "editor/DrumLookAndFeel.h"
#include "presets/PresetBar.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using thrumwell_test::pumpMessages;
using thrumwell_test::topModal;

namespace
{
    /** A preset manager over its own, initially empty presets folder. */
    class BarHost : public thrumwell_test::BareProcessor
    {
    public:
        BarHost()
            : state (*this, nullptr, "Thrumwell", createParameterLayout()),
              presets (*this, state, "BarTest", ".twpreset")
        {
            presets.presetsFolder().deleteRecursively();
            presets.presetsFolder().createDirectory();
        }

        juce::AudioProcessorValueTreeState state;
        PresetManager presets;
    };

    class PresetBarTest : public ::testing::Test
    {
    protected:
        void SetUp() override { bar.setBounds (0, 0, 460, 28); }
        void TearDown() override { thrumwell_test::dismissAllPopups(); }

        void writePreset (const juce::String& name) { ASSERT_TRUE (host.presets.savePreset (name)) << name; }

        juce::AlertWindow* openAlert() { return dynamic_cast<juce::AlertWindow*> (topModal()); }

        void finish (juce::AlertWindow* alert, int result)
        {
            alert->exitModalState (result);
            pumpMessages (50);
        }

        BarHost host;
        PresetBar bar { host.presets };
    };

    struct MenuLine
    {
        juce::String text;
        bool ticked, enabled;
        std::vector<MenuLine> subMenu;

        bool operator== (const MenuLine& other) const
        {
            return text == other.text && ticked == other.ticked && enabled == other.enabled && subMenu == other.subMenu;
        }
    };

    std::ostream& operator<< (std::ostream& os, const MenuLine& line)
    {
        os << line.text << (line.ticked ? " [x]" : "") << (line.enabled ? "" : " (disabled)");
        if (! line.subMenu.empty())
        {
            os << " {";
            for (const auto& item : line.subMenu)
                os << " " << item;
            os << " }";
        }
        return os;
    }

    std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuLine> lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.push_back ({ item.text, item.isTicked, item.isEnabled,
                               item.subMenu != nullptr ? linesOf (*item.subMenu) : std::vector<MenuLine>() });
        }
        return lines;
    }
} // namespace

TEST_F (PresetBarTest, LaysOutItsButtonsAcrossTheBar)
{
    std::map<juce::String, juce::Rectangle<int>> bounds;
    for (auto* child : bar.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            bounds[button == &bar.getNameButton() ? juce::String ("name") : button->getButtonText()] =
                button->getBounds();

    EXPECT_EQ (bounds["<"], juce::Rectangle<int> (0, 0, 26, 28));
    EXPECT_EQ (bounds[">"], juce::Rectangle<int> (26, 0, 26, 28));
    EXPECT_EQ (bounds["name"], juce::Rectangle<int> (56, 0, 260, 28));
    EXPECT_EQ (bounds["Init"], juce::Rectangle<int> (320, 0, 46, 28));
    EXPECT_EQ (bounds["Del"], juce::Rectangle<int> (366, 0, 42, 28));
    EXPECT_EQ (bounds["Save"], juce::Rectangle<int> (408, 0, 52, 28));

    EXPECT_EQ (bar.getNameButton().getButtonText(), "Init");
    EXPECT_EQ (bar.getNameButton().getTooltip(), "Choose a preset");
    EXPECT_EQ (bar.getNameButton().findColour (juce::TextButton::buttonColourId).getARGB(), 0xff2f333bu);

    bar.setBounds (0, 0, 100, 28);
    EXPECT_EQ (bar.getNameButton().getWidth(), 0);
}

TEST_F (PresetBarTest, MenuGroupsFoldersIntoSubMenusAndTicksTheCurrentPreset)
{
    EXPECT_EQ (linesOf (bar.buildPresetMenu()),
               (std::vector<MenuLine> { { "(no saved presets yet)", false, false, {} } }));

    for (auto name : { "a", "Factory/x", "Factory/y", "z" })
        writePreset (name);
    ASSERT_TRUE (host.presets.loadPreset ("Factory/y"));

    const std::vector<MenuLine> expected {
        { "a", false, true, {} },
        { "Factory", false, true, { { "x", false, true, {} }, { "y", true, true, {} } } },
        { "z", false, true, {} },
    };
    EXPECT_EQ (linesOf (bar.buildPresetMenu()), expected);
}

TEST_F (PresetBarTest, RefreshShowsANameChangedElsewhere)
{
    writePreset ("Deep/Thud");
    host.presets.currentName = "Deep/Thud";
    EXPECT_EQ (bar.getNameButton().getButtonText(), "Init");
    bar.refresh();
    EXPECT_EQ (bar.getNameButton().getButtonText(), "Deep/Thud");
}

TEST_F (PresetBarTest, DeleteAsksFirstAndDoesNothingForInit)
{
    bar.confirmAndDelete();
    pumpMessages (20);
    EXPECT_EQ (topModal(), nullptr);

    writePreset ("Gone");
    bar.refresh();
    bar.confirmAndDelete();
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Delete Preset");
    EXPECT_EQ (alert->getNumButtons(), 2);

    finish (alert, 0);
    EXPECT_TRUE (host.presets.presetList().contains ("Gone"));

    bar.confirmAndDelete();
    finish (openAlert(), 1);
    EXPECT_FALSE (host.presets.presetList().contains ("Gone"));
    EXPECT_EQ (host.presets.currentName, "Init");
    EXPECT_EQ (bar.getNameButton().getButtonText(), "Init");
}

TEST_F (PresetBarTest, SaveProposesTheCurrentFolderAndName)
{
    host.presets.installFactoryPresets (kitDefinition().factoryPresets, kitDefinition().factoryVersion);
    ASSERT_TRUE (host.presets.loadPreset ("Factory/Jungle"));

    bar.promptAndSave();
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Save Preset");
    EXPECT_EQ (alert->getComboBoxComponent ("folder")->getText(), "Factory");
    EXPECT_TRUE (alert->getComboBoxComponent ("folder")->isTextEditable());
    EXPECT_EQ (alert->getComboBoxComponent ("folder")->getItemText (0), "(none)");
    EXPECT_EQ (alert->getTextEditorContents ("name"), "Jungle");
    finish (alert, 0);

    host.presets.loadInit();
    bar.promptAndSave();
    alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getComboBoxComponent ("folder")->getText(), "(none)");
    EXPECT_EQ (alert->getTextEditorContents ("name"), "");

    // A typed folder that doesn't exist yet is made on save.
    alert->getComboBoxComponent ("folder")->setText ("  New Folder ", juce::dontSendNotification);
    alert->getTextEditor ("name")->setText (" Boom ");
    finish (alert, 1);
    EXPECT_TRUE (host.presets.presetList().contains ("New Folder/Boom"));
    EXPECT_EQ (bar.getNameButton().getButtonText(), "New Folder/Boom");
}

TEST_F (PresetBarTest, BlankNamesSaveNothing)
{
    bar.promptAndSave();
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    alert->getTextEditor ("name")->setText ("   ");
    finish (alert, 1);

    EXPECT_TRUE (host.presets.presetList().isEmpty());
    EXPECT_EQ (topModal(), nullptr); // no failure shown either
    EXPECT_EQ (host.presets.currentName, "Init");
}

TEST_F (PresetBarTest, AFailedSaveIsShownToTheUser)
{
    // A plain file where the folder would be: no save can go there, even for root.
    host.presets.presetsFolder().getChildFile ("Blocked").replaceWithText ("plain file");

    bar.promptAndSave();
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    alert->getComboBoxComponent ("folder")->setText ("Blocked", juce::dontSendNotification);
    alert->getTextEditor ("name")->setText ("Kick");
    finish (alert, 1);

    auto* failure = openAlert();
    ASSERT_NE (failure, nullptr);
    EXPECT_EQ (failure->getName(), "Preset Not Saved");
    EXPECT_EQ (failure->getNumButtons(), 1);
    EXPECT_EQ (host.presets.currentName, "Init");
    EXPECT_EQ (host.presets.presetsFolder().getChildFile ("Blocked").loadFileAsString(), "plain file");
}

TEST_F (PresetBarTest, ASaveIntoAReadOnlyPresetsFolderIsShownToTheUser)
{
    const auto folder = host.presets.presetsFolder();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
    const auto probe = folder.getChildFile ("probe");
    const auto writable = probe.create().wasOk();
    probe.deleteFile();

    bar.promptAndSave();
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    alert->getTextEditor ("name")->setText ("Kick");
    finish (alert, 1);

    auto* failure = openAlert();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

    if (writable)
        GTEST_SKIP() << "this user can write into a read-only folder (root)";

    ASSERT_NE (failure, nullptr);
    EXPECT_EQ (failure->getName(), "Preset Not Saved");
}

TEST_F (PresetBarTest, ASaveThatCannotBeWrittenIsShownToTheUserEvenForRoot)
{
    // A folder where the preset file would go stops every user, root included.
    const auto blocker = host.presets.presetsFolder().getChildFile ("Kick.twpreset");
    ASSERT_TRUE (blocker.createDirectory().wasOk());

    bar.promptAndSave();
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    alert->getTextEditor ("name")->setText ("Kick");
    finish (alert, 1);

    auto* failure = openAlert();
    blocker.deleteRecursively();

    ASSERT_NE (failure, nullptr);
    EXPECT_EQ (failure->getName(), "Preset Not Saved");
}

TEST_F (PresetBarTest, PreviousAndNextWrapAroundFromInit)
{
    for (auto name : { "a", "b", "c" })
        writePreset (name);
    host.presets.loadInit();
    bar.refresh();

    for (auto* child : bar.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "<")
            button->triggerClick();
    pumpMessages (30);
    EXPECT_EQ (bar.getNameButton().getButtonText(), "c");
}

TEST_F (PresetBarTest, ClosingTheWindowClosesItsOpenDialogs)
{
    DrumLookAndFeel lf;
    juce::Component window;
    window.setLookAndFeel (&lf);
    auto ownBar = std::make_unique<PresetBar> (host.presets);
    window.addAndMakeVisible (*ownBar);

    ownBar->promptAndSave();
    ASSERT_NE (openAlert(), nullptr);
    EXPECT_EQ (&openAlert()->getLookAndFeel(), &lf);

    ownBar.reset();
    pumpMessages (50);
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_TRUE (host.presets.presetList().isEmpty());
    window.setLookAndFeel (nullptr);
}

TEST_F (PresetBarTest, AListCutShortSaysSoInTheMenu)
{
    writePreset ("Top");
    auto deep = host.presets.presetsFolder();
    for (int i = 0; i <= PresetScan::maxDepth; ++i)
        deep = deep.getChildFile ("d");
    ASSERT_TRUE (deep.createDirectory().wasOk());

    const auto lines = linesOf (bar.buildPresetMenu());
    ASSERT_EQ (lines.size(), 2u); // "Top" and the note
    EXPECT_EQ (lines.front().text, "Top");
    EXPECT_EQ (lines.back(),
               (MenuLine { "(some presets not listed: the presets folder is too big or too deep)", false, false, {} }));
}

TEST_F (PresetBarTest, TheSaveDialogTypesIntoTheNameAndReturnSavesFromEitherField)
{
    writePreset ("Live/Room");
    ASSERT_TRUE (host.presets.loadPreset ("Live/Room"));

    for (auto fromFolderField : { false, true })
    {
        bar.promptAndSave();
        pumpMessages (50);
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);

        // The name has the keyboard, all selected: typing replaces it at once.
        auto* name = alert->getTextEditor ("name");
        ASSERT_NE (name, nullptr);
        EXPECT_TRUE (name->hasKeyboardFocus (false));
        EXPECT_EQ (name->getHighlightedText(), "Room");

        auto* peer = alert->getPeer();
        ASSERT_NE (peer, nullptr);
        for (auto c : juce::String ("Dusk"))
            peer->handleKeyPress (juce::KeyPress (0, {}, c));
        EXPECT_EQ (name->getText(), "Dusk");

        auto expected = juce::String ("Live/Dusk");
        if (fromFolderField)
        {
            // A new folder typed into the folder box: the first Return saves, with that folder.
            juce::Label* folderText = nullptr;
            for (auto* child : alert->getComboBoxComponent ("folder")->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    folderText = label;
            ASSERT_NE (folderText, nullptr);
            folderText->showEditor();
            ASSERT_NE (folderText->getCurrentTextEditor(), nullptr);
            folderText->getCurrentTextEditor()->setText ("Late Night", false);
            expected = "Late Night/Dusk";
        }

        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        for (int attempt = 0; attempt < 50 && topModal() != nullptr; ++attempt)
            pumpMessages (20);

        EXPECT_EQ (topModal(), nullptr) << fromFolderField;
        EXPECT_TRUE (host.presets.presetList().contains (expected)) << expected;
        EXPECT_EQ (host.presets.currentName, expected);
        ASSERT_TRUE (host.presets.loadPreset ("Live/Room"));
    }
}

TEST_F (PresetBarTest, ALongNameIsOneLineAtTheNormalSizeShortenedFolderFirstWithTheFullNameAsTooltip)
{
    const juce::String longName ("Producer Folder/Really Long Preset Name For Late Night Sessions");
    writePreset (longName);
    ASSERT_TRUE (host.presets.loadPreset (longName));
    bar.refresh();

    DrumLookAndFeel lookAndFeel;
    bar.setLookAndFeel (&lookAndFeel);
    auto& button = bar.getNameButton();
    EXPECT_EQ (button.getButtonText(), longName);
    EXPECT_EQ (button.getTooltip(), longName);

    // The text's rows: one line of the button's normal 16 px font is 11 to 16 px tall; two
    // lines, or one squeezed small, are not.
    const auto image = bar.createComponentSnapshot (button.getBounds(), true, 1.0f);
    auto top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 12; x < image.getWidth() - 12; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
            {
                top = top < 0 ? y : top;
                bottom = y;
            }
    EXPECT_GE (bottom - top + 1, 10);
    EXPECT_LE (bottom - top + 1, 16);
    thrumwell_test::saveScreenshot (bar, "preset-bar-long-name.png", 2.0f);

    // A name that fits is drawn whole, with the usual tooltip.
    writePreset ("Dusk");
    ASSERT_TRUE (host.presets.loadPreset ("Dusk"));
    bar.refresh();
    EXPECT_EQ (button.getTooltip(), "Choose a preset");
    bar.setLookAndFeel (nullptr);
}

/*
 * Turns clicks into PresetManager calls and copies the resulting name back onto the button with
 * refresh(). The preset menu and the dialogs are asynchronous: the method that opens one returns
 * at once, and the callbacks that need the bar reach it later through a weak reference and do
 * nothing once it is gone. Saving runs from promptAndSave() through the dialog's result callback
 * to saveAs(), which builds the "folder/name" string the manager expects. Dialogs go through
 * showDialog(), which lends them the bar's look and feel and records them so that the destructor
 * can close them.
 */
#include "PresetBar.h"

#include "editor/ElidedText.h"
#include "editor/Palette.h"

namespace
{
    // Stands for the top level of the presets folder in the save dialog; saveAs() turns exactly
    // this text back into an empty folder.
    constexpr auto noFolder = "(none)";

    /** A dialog on the desktop at a scale of its own: the window's zoom and the host's scale. */
    class ScaledAlertWindow : public juce::AlertWindow
    {
    public:
        ScaledAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                           float scaleToUse)
            : juce::AlertWindow (title, message, icon, nullptr),
              scale (scaleToUse)
        {}

        float getDesktopScaleFactor() const override
        {
            // dialogScale() returns a factor with the desktop's global scale divided out, so it is
            // multiplied back in here: 1.5 with a global scale of 2 gives 3.
            return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
        }

    private:
        float scale;
    };

    /** Return in the save dialog's folder field saves, as it does in the name field, instead of
        only closing the field's editor. A key listener of the field's editor hears the key before
        the editor does. */
    struct ReturnSaves : juce::KeyListener
    {
        explicit ReturnSaves (juce::AlertWindow& dialogToUse)
            : dialog (dialogToUse)
        {}

        // Returning true consumes the key, so the field's editor doesn't handle Return as well;
        // other keys, including Return with a modifier, pass on to it.
        bool keyPressed (const juce::KeyPress& key, juce::Component* field) override
        {
            if (key != juce::KeyPress (juce::KeyPress::returnKey))
                return false;

            // The typed folder first becomes the box's text (this ends the field's editor).
            if (auto* label = field != nullptr ? field->findParentComponentOfClass<juce::Label>() : nullptr)
                label->hideEditor (false);

            // The text must match the button added in promptAndSave(). The field pointer can't be
            // used from here on, as closing the editor deletes it.
            dialog.triggerButtonClick ("Save");
            return true;
        }

        juce::AlertWindow& dialog;
    };

    class SaveDialog : public ScaledAlertWindow
    {
    public:
        using ScaledAlertWindow::ScaledAlertWindow;

        // An editable combo box keeps its text in a child label, and that label creates a new
        // editor each time editing starts, so the listener is attached on every show rather than
        // once.
        void letReturnSaveFrom (juce::ComboBox& folderBox)
        {
            for (auto* child : folderBox.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    label->onEditorShow = [this, label]
                    {
                        if (auto* editor = label->getCurrentTextEditor())
                            editor->addKeyListener (&returnSaves);
                    };
        }

    private:
        ReturnSaves returnSaves { *this };
    };
} // namespace

//==============================================================================
juce::String PresetBar::NameButton::shownText()
{
    const auto font = getLookAndFeel().getTextButtonFont (*this, getHeight());
    // The 20 pixels are the 10 on each side that paintButton() leaves free, so a 200 pixel button
    // fits its text to 180; keep the two in step.
    return ElidedText::fit (getButtonText(), font, (float) juce::jmax (0, getWidth() - 20));
}

void PresetBar::NameButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId), highlighted,
                             down);

    g.setFont (lf.getTextButtonFont (*this, getHeight()));
    g.setColour (findColour (getToggleState() ? textColourOnId : textColourOffId)
                     .withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawText (shownText(), getLocalBounds().reduced (10, 0), juce::Justification::centred, false);
}

juce::String PresetBar::NameButton::getTooltip()
{
    // Compared on every call, so the tooltip follows the button's width; a name that fits gets the
    // general tooltip set in the constructor.
    return shownText() != getButtonText() ? getButtonText() : juce::TextButton::getTooltip();
}

//==============================================================================
PresetBar::PresetBar (PresetManager& managerToUse)
    : manager (managerToUse)
{
    nameButton.setColour (juce::TextButton::buttonColourId, Palette::control.brighter (0.05f));
    nameButton.setTooltip ("Choose a preset");

    for (auto* button : std::initializer_list<juce::TextButton*> { &nameButton, &prevButton, &nextButton, &saveButton,
                                                                   &deleteButton, &initButton })
        addAndMakeVisible (*button);

    // The side-by-side buttons read as two segmented groups rather than touching pills.
    prevButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    nextButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    // The joined edges follow the left-to-right order set in resized(), Init, Del, Save, so
    // reordering there means changing these flags too.
    initButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    deleteButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    saveButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    refresh();

    nameButton.onClick = [this] { showPresetMenu(); };
    // When the current name isn't in the list, previous loads the last preset and next the first;
    // both wrap around at the ends. If nothing loads, the name stays and refresh() changes
    // nothing.
    prevButton.onClick = [this]
    {
        manager.loadPrevious();
        refresh();
    };
    nextButton.onClick = [this]
    {
        manager.loadNext();
        refresh();
    };
    initButton.onClick = [this]
    {
        manager.loadInit();
        refresh();
    };
    saveButton.onClick = [this] { promptAndSave(); };
    deleteButton.onClick = [this] { confirmAndDelete(); };
}

PresetBar::~PresetBar()
{
    // A dialog still open when the window closes goes with it: it borrows the window's look and
    // feel, which is about to go.
    for (auto& dialog : dialogs)
        delete dialog.getComponent();
}

float PresetBar::dialogScale() const { return juce::Component::getApproximateScaleFactorForComponent (this); }

void PresetBar::showDialog (juce::AlertWindow* alert, std::function<void (int)> onResult)
{
    alert->setLookAndFeel (&getLookAndFeel());
    dialogs.removeIf ([] (auto& d) { return d == nullptr; });
    dialogs.add (alert);
    // The last argument deletes the dialog once it is dismissed, so callers don't delete it. The
    // callback runs before that deletion and can still read the dialog's fields.
    alert->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
}

void PresetBar::resized()
{
    auto area = getLocalBounds();
    prevButton.setBounds (area.removeFromLeft (26));
    nextButton.setBounds (area.removeFromLeft (26));
    saveButton.setBounds (area.removeFromRight (52));
    deleteButton.setBounds (area.removeFromRight (42));
    initButton.setBounds (area.removeFromRight (46));
    // The fixed buttons take 192 pixels, so a 400 pixel bar leaves 208 and the name button gets
    // 200 after the 4 pixel gaps. In a very narrow bar the gap shrinks so that the width can't go
    // negative.
    nameButton.setBounds (area.reduced (juce::jmin (4, area.getWidth() / 2), 0));
}

void PresetBar::refresh()
{
    if (nameButton.getButtonText() != manager.currentName)
        nameButton.setButtonText (manager.currentName);
}

// Makes one pass over the sorted names, gathering neighbouring entries of the same folder in a
// pending sub-menu that is added when the run ends. "Drums/A", "Drums/B", "Lead" gives a Drums
// sub-menu with two items, then Lead at the top level.
juce::PopupMenu PresetBar::buildPresetMenu()
{
    const auto scan = manager.scanPresets();
    const auto& list = scan.names;
    const auto current = manager.currentName;

    juce::PopupMenu menu, pending;
    juce::String pendingTitle;
    auto isPending = false;

    auto flush = [&]
    {
        if (isPending)
            menu.addSubMenu (pendingTitle, pending, true);

        pending = juce::PopupMenu();
        isPending = false;
    };

    juce::WeakReference<PresetBar> safeThis (this);
    auto loader = [safeThis] (const juce::String& entry)
    {
        // The entry is copied into the action, since the scanned list is gone by the time an item
        // is chosen.
        return [safeThis, entry]
        {
            if (auto* bar = safeThis.get())
            {
                bar->manager.loadPreset (entry);
                bar->refresh();
            }
        };
    };

    for (const auto& entry : list)
    {
        // Split at the last slash, so "A/B/x" goes into one sub-menu titled "A/B" rather than into
        // nested ones.
        const auto slash = entry.lastIndexOfChar ('/');
        const auto folder = slash >= 0 ? entry.substring (0, slash) : juce::String();
        const auto leaf = slash >= 0 ? entry.substring (slash + 1) : entry;

        juce::PopupMenu::Item item (leaf);
        // Compares the full relative name, so equal leaf names in different folders aren't both
        // ticked.
        item.setTicked (entry == current).setAction (loader (entry));

        if (folder.isNotEmpty())
        {
            if (folder != pendingTitle)
            {
                flush();
                pendingTitle = folder;
            }

            pending.addItem (std::move (item));
            isPending = true;
        }
        else
        {
            flush();
            menu.addItem (std::move (item));
        }
    }

    flush();

    if (list.isEmpty() && scan.complete)
        menu.addItem (juce::PopupMenu::Item ("(no saved presets yet)").setEnabled (false));

    // The walk stops early in a folder too big or too deep to list in a moment.
    if (! scan.complete)
        menu.addItem (juce::PopupMenu::Item ("(some presets not listed: the presets folder is too big or too deep)")
                          .setEnabled (false));

    return menu;
}

void PresetBar::showPresetMenu()
{
    auto menu = buildPresetMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&nameButton));
}

void PresetBar::confirmAndDelete()
{
    const auto name = manager.currentName;
    if (name == "Init")
        return;

    auto* alert = new ScaledAlertWindow ("Delete Preset", "Permanently delete \"" + name + "\"? This can't be undone.",
                                         juce::MessageBoxIconType::WarningIcon, dialogScale());
    alert->addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<PresetBar> safeThis (this);
    showDialog (alert,
                [safeThis] (int result)
                {
                    auto* bar = safeThis.get();
                    if (bar == nullptr || result != 1)
                        return;

                    bar->manager.deletePreset (bar->manager.currentName);
                    // deletePreset() leaves currentName alone, so it is reset here. Only the name
                    // changes: the parameters keep their values, unlike with loadInit().
                    bar->manager.currentName = "Init";
                    bar->refresh();
                });
}

void PresetBar::promptAndSave()
{
    const auto current = manager.currentName;
    const auto slash = current.lastIndexOfChar ('/');
    const auto initialFolder = slash >= 0 ? current.substring (0, slash) : juce::String();
    // "Factory/Jungle" proposes the folder "Factory" and the name "Jungle"; "Init" proposes an
    // empty name.
    const auto initialName =
        slash >= 0 ? current.substring (slash + 1) : (current == "Init" ? juce::String() : current);

    auto folders = manager.folderList();
    folders.insert (0, noFolder);

    auto* alert = new SaveDialog ("Save Preset",
                                  "Choose a folder (or type a new one) and a name:", juce::MessageBoxIconType::NoIcon,
                                  dialogScale());
    alert->addComboBox ("folder", folders, "Folder");
    alert->addTextEditor ("name", initialName, "Name", false);
    alert->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    if (auto* folderBox = alert->getComboBoxComponent ("folder"))
    {
        folderBox->setEditableText (true);
        folderBox->setText (initialFolder.isEmpty() ? juce::String (noFolder) : initialFolder,
                            juce::dontSendNotification);
    }

    juce::WeakReference<PresetBar> safeThis (this);
    // The callback reads the dialog's fields, so it needs the dialog as well as the bar to be
    // alive.
    juce::Component::SafePointer<juce::AlertWindow> safeAlert (alert);
    showDialog (alert,
                [safeThis, safeAlert] (int result)
                {
                    auto* bar = safeThis.get();
                    if (bar == nullptr || result != 1 || safeAlert == nullptr)
                        return;

                    const auto* folderBox = safeAlert->getComboBoxComponent ("folder");
                    const auto* nameEditor = safeAlert->getTextEditor ("name");
                    bar->saveAs (folderBox != nullptr ? folderBox->getText() : juce::String(),
                                 nameEditor != nullptr ? nameEditor->getText() : juce::String());
                });

    // After showDialog(): a new look and feel makes the box a new text field.
    if (auto* folderBox = alert->getComboBoxComponent ("folder"))
        alert->letReturnSaveFrom (*folderBox);

    // Typing goes straight into the name, replacing the proposed one.
    if (auto* nameEditor = alert->getTextEditor ("name"))
    {
        // Has to follow showDialog(): a component that isn't on screen can't take the focus.
        nameEditor->grabKeyboardFocus();
        nameEditor->selectAll();
    }
}

void PresetBar::saveAs (const juce::String& folderText, const juce::String& nameText)
{
    const auto name = nameText.trim();
    if (name.isEmpty())
        return;

    auto folder = folderText.trim();
    if (folder == noFolder)
        folder = {};

    const auto fullName = folder.isEmpty() ? name : folder + "/" + name;

    // On success savePreset() has set currentName, which refresh() below shows; on failure the
    // name is unchanged, and the one dialog covers both a refused name and a failed write.
    if (! manager.savePreset (fullName))
    {
        auto* alert = new ScaledAlertWindow (
            "Preset Not Saved", "Couldn't save \"" + fullName + "\" in " + manager.presetsFolder().getFullPathName(),
            juce::MessageBoxIconType::WarningIcon, dialogScale());
        alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey),
                          juce::KeyPress (juce::KeyPress::escapeKey));
        showDialog (alert, [] (int) {});
    }

    refresh();
}

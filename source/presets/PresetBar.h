#pragma once

#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** The one-line preset control at the top of the editor: the current preset's name (a click
    opens the menu of all presets), previous and next, "Init", "Del" and "Save", and their
    dialogs. Works entirely through the manager and keeps no preset state of its own; the editor
    calls refresh() on every timer tick so changes made elsewhere show up. Message thread only. */
class PresetBar : public juce::Component
{
public:
    explicit PresetBar (PresetManager& manager);
    ~PresetBar() override;

    void resized() override;

    /** Shows the manager's current name on the name button when it changed. */
    void refresh();

    void showPresetMenu();
    void confirmAndDelete();
    void promptAndSave();

    /** The menu showPresetMenu() opens, built from the manager's list. */
    juce::PopupMenu buildPresetMenu();

    juce::TextButton& getNameButton() noexcept { return nameButton; }

private:
    /** Draws the name in one line at the button's normal text size, shortened with an ellipsis
        (its folder first) when it is too long; the full name is the tooltip then. */
    struct NameButton : juce::TextButton
    {
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        juce::String getTooltip() override;
        juce::String shownText();
    };

    PresetManager& manager;
    NameButton nameButton;
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton saveButton { "Save" };
    juce::TextButton initButton { "Init" };
    juce::TextButton deleteButton { "Del" };

    // The dialogs this bar opened and that are still up.
    juce::Array<juce::Component::SafePointer<juce::Component>> dialogs;

    void saveAs (const juce::String& folderText, const juce::String& nameText);

    /** The dialogs scale with the window (its zoom and the host's scale), as its menus do. */
    float dialogScale() const;
    void showDialog (juce::AlertWindow* alert, std::function<void (int)> onResult);

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

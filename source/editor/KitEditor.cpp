#include "KitEditor.h"

#include "EditorZoom.h"
#include "KitEditorDragTile.h"
#include "KitEditorNotesPopup.h"
#include "KitEditorPad.h"
#include "KitEditorWaveView.h"
#include "Palette.h"
#include "ToggleListPopup.h"

namespace
{
    constexpr int editorWidth = 1100;
    constexpr int padRowHeight = 82;

    int columnsFor (int padsPerRow) { return juce::jmax (1, padsPerRow); }

    int rowsFor (int numSounds, int padsPerRow)
    {
        const auto cols = columnsFor (padsPerRow);
        return (juce::jmax (0, numSounds) + cols - 1) / cols;
    }
} // namespace

//==============================================================================
KitEditor::Layout KitEditor::computeLayout (int w, int numSounds, int padsPerRow)
{
    const auto cols = columnsFor (padsPerRow);
    const auto h = padRowHeight * rowsFor (numSounds, padsPerRow);
    const auto padWidth = (w - 10 * cols - 30) / cols;

    Layout layout;
    layout.padGridHeight = h;
    layout.presetBar = { w / 2 - 230, 14, 460, 28 };
    layout.outputsButton = { w / 2 + 242, 14, 84, 28 };
    layout.notesButton = { w / 2 + 332, 14, 76, 28 };
    layout.zoomButton = { w - 72, 22, 52, 20 };

    for (int i = 0; i < numSounds; ++i)
        layout.pads.push_back ({ 20 + (i % cols) * (padWidth + 10), 56 + padRowHeight * (i / cols), padWidth, 72 });

    layout.waveView = { 20, h + 58, w - 40, 112 };
    layout.page = { 20, h + 182, w - 40, 272 };
    layout.sharedPage = { 20, h + 470, 500, 136 };
    layout.exportButton = { 560, h + 496, 170, 30 };
    layout.exportKitButton = { 560, h + 534, 170, 30 };
    layout.dragTile = { 746, h + 492, 220, 76 };
    layout.statusLabel = { 556, h + 574, w - 576, 20 };
    return layout;
}

juce::Point<int> KitEditor::windowSize (int numSounds, int padsPerRow)
{
    return { editorWidth, 618 + padRowHeight * rowsFor (numSounds, padsPerRow) };
}

//==============================================================================
KitEditor::KitEditor (KitProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processor (processorToUse),
      tooltipWindow (this, 600),
      presetBar (processorToUse.presetManager),
      outputsButton ("Outputs..."),
      notesButton ("Notes..."),
      exportButton ("Export..."),
      exportKitButton ("Export Kit..."),
      statusLabel ({}, {})
{
    const auto& definition = kit();
    const auto& noun = definition.itemNoun;

    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (presetBar);

    outputsButton.setTooltip ("Send " + noun
                              + "s (and the reverb) to their own outputs, for separate DAW mixer tracks");
    outputsButton.onClick = [this] { showCallOut (createOutputsPopup(), outputsButton); };
    addAndMakeVisible (outputsButton);

    notesButton.setTooltip (
        "Which notes play which sound: Keys mode (one sound in tune across the keyboard) and note learn");
    notesButton.onClick = [this] { showCallOut (createNotesPopup(), notesButton); };
    addAndMakeVisible (notesButton);

    for (int i = 0; i < (int) definition.pads.size(); ++i)
    {
        auto pad = std::make_unique<Pad> (
            i, definition.pads[(size_t) i], noun, processor.state,
            [this] (int sound)
            {
                processor.requestPreview (sound);
                selectSound (sound);
            },
            [this] (int sound) { processor.requestRelease (sound); });
        addAndMakeVisible (*pad);
        pads.push_back (std::move (pad));
        lastHitCounts.push_back (processor.hitCount (i));
    }

    waveView = std::make_unique<WaveView>();
    addAndMakeVisible (*waveView);

    for (const auto& page : definition.pages)
    {
        pages.push_back (std::make_unique<ControlPage> (processor.state, page.rows, page.accent));
        addChildComponent (*pages.back());
    }

    sharedPage = std::make_unique<ControlPage> (processor.state, sharedPageRows(), Palette::violet);
    addAndMakeVisible (*sharedPage);

    exportButton.setTooltip ("Save the selected " + noun + " as a WAV file (24-bit, 44.1 kHz, Living off)");
    exportKitButton.setTooltip ("Save every " + noun + " as a WAV file into a folder you choose");
    exportButton.onClick = [this] { exportSelected(); };
    exportKitButton.onClick = [this] { exportKit(); };
    addAndMakeVisible (exportButton);
    addAndMakeVisible (exportKitButton);

    dragTile = std::make_unique<DragTile> ([this] { return dragFile(); });
    dragTile->setTooltip ("Drag the selected " + noun
                          + " out of here and drop it on your DAW (it's saved to Documents/Varnhollow/"
                          + definition.name + "/Exports)");
    addAndMakeVisible (*dragTile);

    statusLabel.setFont (juce::Font (11.0f, juce::Font::plain));
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (statusLabel);
    setStatus ("Exports: " + exportsFolder().getFullPathName(), false);

    zoomPercent = EditorZoom::load (zoomSettingsFile());
    zoomButton.setButtonText (juce::String (zoomPercent) + " %");
    zoomButton.setTooltip ("Window size");
    zoomButton.onClick = [this] { showZoomMenu(); };
    addAndMakeVisible (zoomButton);

    selectSound (0);

    const auto size = windowSize ((int) definition.pads.size(), definition.padsPerRow);
    setSize (size.x, size.y);
    applyScale();

    startTimerHz (30);
}

KitEditor::~KitEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
void KitEditor::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = computeLayout (w, getNumPads(), kit().padsPerRow).padGridHeight;

    g.fillAll (Palette::background);

    g.setColour (Palette::text);
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawText (kit().name, 20, 12, 300, 30, juce::Justification::centredLeft, true);

    g.setColour (Palette::textDim);
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.drawText ("Varnhollow", w - 220, 4, 200, 16, juce::Justification::centredRight, true);

    g.setColour (Palette::surface);
    g.drawHorizontalLine (h + 462, 20.0f, (float) (w - 20));

    g.setColour (Palette::text);
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    g.drawText ("EXPORT", 560, h + 472, 200, 14, juce::Justification::centredLeft, true);
}

void KitEditor::resized()
{
    const auto layout = computeLayout (getWidth(), getNumPads(), kit().padsPerRow);

    presetBar.setBounds (layout.presetBar);
    outputsButton.setBounds (layout.outputsButton);
    notesButton.setBounds (layout.notesButton);
    zoomButton.setBounds (layout.zoomButton);

    for (size_t i = 0; i < pads.size(); ++i)
        pads[i]->setBounds (layout.pads[i]);

    waveView->setBounds (layout.waveView);
    for (auto& page : pages)
        page->setBounds (layout.page);

    sharedPage->setBounds (layout.sharedPage);
    exportButton.setBounds (layout.exportButton);
    exportKitButton.setBounds (layout.exportKitButton);
    dragTile->setBounds (layout.dragTile);
    statusLabel.setBounds (layout.statusLabel);

    lastFingerprint = -1.0;
}

//==============================================================================
void KitEditor::selectSound (int sound)
{
    if (! juce::isPositiveAndBelow (sound, getNumPads()))
        return;

    selectedSound = sound;

    for (auto& pad : pads)
    {
        const auto isSelected = pad->index == sound;
        if (pad->selected != isSelected)
        {
            pad->selected = isSelected;
            pad->repaint();
        }
    }

    const auto& info = kit().pads[(size_t) sound];
    for (size_t j = 0; j < pages.size(); ++j)
        pages[j]->setVisible ((int) j == info.page);

    dragTile->soundName = info.name;
    dragTile->colour = info.colour;
    dragTile->repaint();

    exportButton.setButtonText ("Export " + info.name + "...");
    repaint();
}

void KitEditor::setStatus (const juce::String& text, bool isError)
{
    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, isError ? Palette::red : Palette::textDim);
}

//==============================================================================
void KitEditor::timerCallback()
{
    presetBar.refresh();
    refreshOutputsAndFlashes();
    refreshNotes();
    refreshWave();
}

void KitEditor::refreshOutputsAndFlashes()
{
    auto anyOwnOutput = processor.ownOutputOn (getNumPads());

    for (int i = 0; i < getNumPads(); ++i)
    {
        auto& pad = *pads[(size_t) i];
        const auto on = processor.ownOutputOn (i);
        const auto live = processor.ownOutputLive (i);

        if (on != pad.ownOut || live != pad.outputLive)
        {
            pad.ownOut = on;
            pad.outputLive = live;
            pad.repaint();
        }

        const auto count = processor.hitCount (i);
        if (count != lastHitCounts[(size_t) i])
        {
            lastHitCounts[(size_t) i] = count;
            pad.flash = 1.0f;
            pad.repaint();
        }
        else if (pad.flash > 0.0f)
        {
            pad.flash = juce::jmax (0.0f, pad.flash - 0.1f);
            pad.repaint();
        }

        anyOwnOutput = anyOwnOutput || on;
    }

    outputsButton.setToggleState (anyOwnOutput, juce::dontSendNotification);
}

void KitEditor::refreshNotes()
{
    const auto version = processor.notesVersion.load();
    const auto target = processor.learnTarget.load();

    if (version == lastNotesVersion && target == lastLearnTarget)
        return;

    lastNotesVersion = version;
    lastLearnTarget = target;

    for (int i = 0; i < getNumPads(); ++i)
    {
        const auto notes = processor.notesForSound (i);
        const auto detail = notes.isEmpty() ? juce::String ("No MIDI notes play it (see Notes...)")
                                            : "MIDI notes: " + formatNoteList (notes, 24);
        pads[(size_t) i]->setNoteInfo (padNoteSummary (i), detail, i == target);
    }

    notesButton.setToggleState (processor.keysPad.load() >= 0, juce::dontSendNotification);
}

double KitEditor::parameterFingerprint() const
{
    auto sum = 0.0;
    auto k = 1;

    for (auto* parameter : processor.getParameters())
        sum += (1.0 + 0.618 * k++) * (double) parameter->getValue();

    return sum;
}

void KitEditor::refreshWave()
{
    const auto fingerprint = parameterFingerprint();
    if (fingerprint == lastFingerprint && selectedSound == lastRenderedSound)
        return;

    lastFingerprint = fingerprint;
    lastRenderedSound = selectedSound;

    const auto wet = processor.renderOffline (selectedSound, true, 44100.0, 10.0);
    const auto dry = processor.renderOffline (selectedSound, false, 44100.0, 10.0);
    const auto& info = kit().pads[(size_t) selectedSound];
    waveView->setWave (wet, dry.getNumSamples(), info.name, info.colour);
    ++waveRenderCount;
}

//==============================================================================
std::unique_ptr<juce::Component> KitEditor::createOutputsPopup()
{
    std::vector<ToggleSpec> rows;
    for (const auto& pad : kit().pads)
        rows.push_back ({ pad.ownOutParamID, pad.name });
    rows.push_back ({ "reverbOwnOut", "Reverb" });

    const auto note =
        "Anything left off plays through Main. Anything on plays through its own stereo output (named after the "
        + kit().itemNoun
        + "), which you send to a mixer track in your DAW. In FL Studio: the plugin's cog (wrapper settings) > "
          "Processing > choose a mixer track for each output.";

    return std::make_unique<ToggleListPopup> (processor.state, "Own output for:", rows, note);
}

std::unique_ptr<juce::Component> KitEditor::createNotesPopup() { return std::make_unique<NotesPopup> (processor); }

void KitEditor::showCallOut (std::unique_ptr<juce::Component> content, juce::Component& button)
{
    // Inside the window rather than on the desktop, so the popup scales with the window zoom.
    juce::CallOutBox::launchAsynchronously (std::move (content), getLocalArea (&button, button.getLocalBounds()), this);
}

//==============================================================================
juce::File KitEditor::zoomSettingsFile() const
{
    return EditorZoom::settingsFile (processor.presetManager.presetsFolder());
}

void KitEditor::setZoomPercent (int percent)
{
    if (! EditorZoom::isStep (percent))
        return;

    zoomPercent = percent;
    zoomButton.setButtonText (juce::String (percent) + " %");
    EditorZoom::save (zoomSettingsFile(), percent);
    applyScale();
}

juce::PopupMenu KitEditor::createZoomMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Window size");

    for (auto step : EditorZoom::steps)
        menu.addItem (juce::PopupMenu::Item (juce::String (step) + " %")
                          .setTicked (step == zoomPercent)
                          .setAction (
                              [safeThis = juce::Component::SafePointer<KitEditor> (this), step]
                              {
                                  if (safeThis != nullptr)
                                      safeThis->setZoomPercent (step);
                              }));

    return menu;
}

void KitEditor::showZoomMenu()
{
    auto menu = createZoomMenu();
    menu.setLookAndFeel (&lookAndFeel);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&zoomButton));
}

void KitEditor::setScaleFactor (float newScale)
{
    hostScale = newScale > 0.0f ? newScale : 1.0f;
    applyScale();
}

void KitEditor::applyScale()
{
    // The base class keeps its transform as the host's own, so the wrapper sees one scale.
    juce::AudioProcessorEditor::setScaleFactor (hostScale * (float) zoomPercent / 100.0f);
}

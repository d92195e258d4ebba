#include "KitEditor.h"

#include "PatternView.h"
#include "WavExport.h"

juce::File KitEditor::exportsFolder() const { return WavExport::exportsFolder (kit().name); }

juce::String KitEditor::exportFileName (const juce::String& soundName) const
{
    return WavExport::exportFileName (processor.presetManager.currentName, soundName);
}

bool KitEditor::writeWav (const juce::AudioBuffer<float>& buffer, const juce::File& file, double sampleRate)
{
    return WavExport::writeWav (buffer, file, sampleRate);
}

bool KitEditor::renderAndWrite (int sound, const juce::File& file)
{
    const auto hit = processor.renderOffline (sound, true, WavExport::exportSampleRate, WavExport::exportMaxSeconds);
    return writeWav (hit, file, WavExport::exportSampleRate);
}

void KitEditor::exportSelected()
{
    // The sound is fixed now: picking another pad while the dialog is open must not change
    // what gets written.
    const auto sound = selectedSound;
    const auto& name = kit().pads[(size_t) sound].name;

    chooser = std::make_unique<juce::FileChooser> ("Export " + name + " as WAV",
                                                   exportsFolder().getChildFile (exportFileName (name)), "*.wav", true);
    chooser->launchAsync (
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::warnAboutOverwriting,
        [safeThis = juce::Component::SafePointer<KitEditor> (this), sound] (const juce::FileChooser& fc)
        {
            if (safeThis != nullptr)
                safeThis->exportSoundTo (sound, fc.getResult());
        });
}

void KitEditor::exportSoundTo (int sound, const juce::File& chosen)
{
    if (chosen == juce::File() || ! juce::isPositiveAndBelow (sound, getNumPads()))
        return; // cancelled

    const auto file = chosen.withFileExtension ("wav");
    if (renderAndWrite (sound, file))
        setStatus ("Saved " + file.getFullPathName(), false);
    else
        setStatus ("Couldn't write " + file.getFullPathName(), true);
}

void KitEditor::exportKit()
{
    chooser =
        std::make_unique<juce::FileChooser> ("Choose a folder for the kit", exportsFolder(), juce::String(), true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safeThis = juce::Component::SafePointer<KitEditor> (this)] (const juce::FileChooser& fc)
                          {
                              if (safeThis != nullptr)
                                  safeThis->exportKitTo (fc.getResult());
                          });
}

void KitEditor::exportKitTo (const juce::File& folder)
{
    if (! folder.isDirectory())
        return; // cancelled

    const auto n = getNumPads();
    int written = 0;

    for (int i = 0; i < n; ++i)
        if (renderAndWrite (i, folder.getChildFile (exportFileName (kit().pads[(size_t) i].name))))
            ++written;

    if (written == n)
        setStatus ("Saved the kit (" + juce::String (n) + " WAVs) to " + folder.getFullPathName(), false);
    else
        setStatus ("Only " + juce::String (written) + " of " + juce::String (n) + " WAVs could be written to "
                       + folder.getFullPathName(),
                   true);
}

juce::File KitEditor::dragFile()
{
    // A file of its own, never the export's name and never replaced later: a DAW that uses a
    // dropped file in place keeps the clip it was given.
    const auto folder = WavExport::dragFolder (kit().name);
    const auto name = exportFileName (kit().pads[(size_t) selectedSound].name);
    const auto hit =
        processor.renderOffline (selectedSound, true, WavExport::exportSampleRate, WavExport::exportMaxSeconds);
    const auto file = WavExport::writeNewWav (hit, folder, name, WavExport::exportSampleRate);

    if (file != juce::File())
    {
        setStatus ("Dragged " + file.getFullPathName(), false);
        return file;
    }

    setStatus ("Couldn't write " + folder.getChildFile (name).getFullPathName(), true);
    return {};
}

juce::File KitEditor::dragPatternFile()
{
    // Like the sound's drag: a file of its own that nothing later replaces.
    const auto shown = patternView->getShownPattern();
    const auto label = "Pattern " + juce::String::charToString (patternLetter (shown));
    const auto folder = WavExport::dragFolder (kit().name);
    const auto name = exportFileName (label).upToLastOccurrenceOf (".", false, false) + ".mid";

    const auto midi =
        PatternMidi::toMidiFile (processor.getPatternStore().getPattern (shown), processor.patternRowNotes(),
                                 processor.currentTempo(), kit().name + " " + label);
    const auto file = WavExport::writeNewFile (PatternMidi::toBytes (midi), folder, name);

    if (file != juce::File())
    {
        setStatus ("Dragged " + file.getFullPathName(), false);
        return file;
    }

    setStatus ("Couldn't write " + folder.getChildFile (name).getFullPathName(), true);
    return {};
}

#include "KitEditor.h"

// Stand-ins of the export paths: the Exports folder and file names are real, writing is not
// wired up yet.

juce::File KitEditor::exportsFolder() const
{
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                      .getChildFile ("Varnhollow")
                      .getChildFile (kit().name)
                      .getChildFile ("Exports");
    folder.createDirectory();
    return folder;
}

juce::String KitEditor::exportFileName (const juce::String& soundName) const
{
    const auto& current = processor.presetManager.currentName;
    return juce::File::createLegalFileName (current.fromLastOccurrenceOf ("/", false, false) + " - " + soundName
                                            + ".wav");
}

bool KitEditor::writeWav (const juce::AudioBuffer<float>&, const juce::File&, double) { return false; }

void KitEditor::exportSelected() {}

void KitEditor::exportKit() {}

juce::File KitEditor::dragFile() { return {}; }

// The default-notes file of KitProcessor: the user's map for new instances.

#include "processor/KitProcessor.h"

#include "presets/AtomicFile.h"

juce::File KitProcessor::defaultNotesFile()
{
    return presetManager.presetsFolder().getParentDirectory().getChildFile ("DefaultNotes.xml");
}

bool KitProcessor::saveDefaultNotes()
{
    auto xml = makeNotesTree().createXml();
    if (xml == nullptr)
        return false;

    // Other instances (other processes too) read this file when they start.
    return AtomicFile::replaceWithXml (defaultNotesFile(), *xml);
}

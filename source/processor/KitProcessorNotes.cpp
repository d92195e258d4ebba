// The default-notes file of KitProcessor: the user's map for new instances.

#include "processor/KitProcessor.h"

juce::File KitProcessor::defaultNotesFile()
{
    return presetManager.presetsFolder().getParentDirectory().getChildFile ("DefaultNotes.xml");
}

bool KitProcessor::saveDefaultNotes()
{
    auto xml = makeNotesTree().createXml();
    if (xml == nullptr)
        return false;

    return xml->writeTo (defaultNotesFile());
}

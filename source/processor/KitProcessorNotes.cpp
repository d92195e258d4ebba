// KitProcessor and the outside world of notes: the default-notes file (the user's map for new
// instances) and the notes a pattern's MIDI file is written with.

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

//==============================================================================
namespace
{
    juce::String keysStep (const char* what) { return juce::String ("Keys ") + what; }
} // namespace

void KitProcessor::clearNotes (int pad)
{
    const auto name = juce::isPositiveAndBelow (pad, numPads()) ? definition.pads[(size_t) pad].name : juce::String();
    history.perform ("Clear " + name + " Notes", [this, pad] { noteMap.clear (pad); });
}

void KitProcessor::resetNotesToDefaults()
{
    history.perform ("Reset Notes", [this] { noteMap.resetToDefaults(); });
}

void KitProcessor::setLearnTarget (int pad)
{
    // A learning run, from the pad's Learn switching on to learning stopping, is one step.
    history.endStep();
    noteMap.setLearnTarget (pad);

    if (juce::isPositiveAndBelow (pad, numPads()))
        history.beginNotesStep ("Learn " + definition.pads[(size_t) pad].name + " Notes");
}

void KitProcessor::setKeysPad (int value)
{
    history.perform (keysStep ("Sound"), [this, value] { noteMap.setKeysPad (value); });
}

void KitProcessor::setKeysLow (int value)
{
    history.perform (keysStep ("From"), [this, value] { noteMap.setKeysLow (value); });
}

void KitProcessor::setKeysHigh (int value)
{
    history.perform (keysStep ("To"), [this, value] { noteMap.setKeysHigh (value); });
}

void KitProcessor::setKeysRoot (int value)
{
    history.perform (keysStep ("Root"), [this, value] { noteMap.setKeysRoot (value); });
}

//==============================================================================
RowNotes KitProcessor::patternRowNotes() const
{
    RowNotes notes;
    notes.fill (-1);

    const auto playsUntransposed = [this] (int note, int pad)
    {
        const auto resolved = resolveNote (note);
        return resolved.has_value() && resolved->pad == pad && resolved->semitones == 0;
    };

    for (int pad = 0; pad < numPads() && pad < Pattern::maxRows; ++pad)
    {
        const auto preferred = definition.pads[(size_t) pad].defaultNote;

        if (juce::isPositiveAndBelow (preferred, 128) && playsUntransposed (preferred, pad))
        {
            notes[(size_t) pad] = preferred;
            continue;
        }

        for (const auto note : notesForSound (pad))
        {
            if (playsUntransposed (note, pad))
            {
                notes[(size_t) pad] = note;
                break;
            }
        }
    }

    return notes;
}

double KitProcessor::currentTempo() const noexcept
{
    return patternStore.isOwnClockRunning() ? patternStore.getOwnTempo() : hostTempo.load (std::memory_order_relaxed);
}

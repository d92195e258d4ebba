// The note map, Keys mode and note learn of KitProcessor (message-thread operations and the
// audio thread's resolution).

#include "KitProcessor.h"

namespace
{
    const juce::Identifier notesType { "NOTES" };
    const juce::Identifier noteType { "NOTE" };
    const juce::Identifier keysPadId { "keysPad" }, keysLowId { "keysLow" }, keysHighId { "keysHigh" },
        keysRootId { "keysRoot" };
    const juce::Identifier noteId { "note" }, padId { "pad" }, variantId { "variant" }, semitonesId { "semitones" };
} // namespace

juce::uint32 KitProcessor::noteEntry (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, 128) ? noteMap[(size_t) note].load() : 0u;
}

std::optional<NoteMap::Entry> KitProcessor::resolveNote (int note) const noexcept
{
    const auto pad = keysPad.load();
    if (pad >= 0 && pad < numPads())
    {
        const auto low = keysLow.load(), high = keysHigh.load();
        if (note >= juce::jmin (low, high) && note <= juce::jmax (low, high))
            return NoteMap::Entry { pad, 0, note - keysRoot.load() };
    }

    const auto entry = noteEntry (note);
    if (! NoteMap::isMapped (entry))
        return std::nullopt;

    return NoteMap::unpack (entry);
}

juce::Array<int> KitProcessor::notesForSound (int pad) const
{
    juce::Array<int> notes;
    for (int note = 0; note < 128; ++note)
        if ((int) (noteMap[(size_t) note].load() & 0xFF) == pad + 1)
            notes.add (note);
    return notes;
}

void KitProcessor::clearNotes (int pad)
{
    for (auto& entry : noteMap)
        if ((int) (entry.load() & 0xFF) == pad + 1)
            entry.exchange (0);

    bumpNotesVersion();
}

void KitProcessor::resetNotesToDefaults()
{
    for (auto& entry : noteMap)
        entry.exchange (0);

    for (const auto& assignment : definition.defaultNotes)
        if (juce::isPositiveAndBelow (assignment.note, 128))
            noteMap[(size_t) assignment.note].exchange (
                NoteMap::pack (assignment.pad, assignment.variant, assignment.semitones));

    keysPad.exchange (-1);
    keysLow.exchange (60);
    keysHigh.exchange (84);
    keysRoot.exchange (60);
    bumpNotesVersion();
}

void KitProcessor::setLearnTarget (int pad) { learnTarget.exchange (pad); }

void KitProcessor::setKeysPad (int value)
{
    keysPad.exchange (value);
    bumpNotesVersion();
}

void KitProcessor::setKeysLow (int value)
{
    keysLow.exchange (value);
    bumpNotesVersion();
}

void KitProcessor::setKeysHigh (int value)
{
    keysHigh.exchange (value);
    bumpNotesVersion();
}

void KitProcessor::setKeysRoot (int value)
{
    keysRoot.exchange (value);
    bumpNotesVersion();
}

juce::ValueTree KitProcessor::makeNotesTree() const
{
    juce::ValueTree tree (notesType);
    tree.setProperty (keysPadId, keysPad.load(), nullptr);
    tree.setProperty (keysLowId, keysLow.load(), nullptr);
    tree.setProperty (keysHighId, keysHigh.load(), nullptr);
    tree.setProperty (keysRootId, keysRoot.load(), nullptr);

    for (int note = 0; note < 128; ++note)
    {
        const auto entry = noteMap[(size_t) note].load();
        if (! NoteMap::isMapped (entry))
            continue;

        const auto unpacked = NoteMap::unpack (entry);
        juce::ValueTree child (noteType);
        child.setProperty (noteId, note, nullptr);
        child.setProperty (padId, unpacked.pad, nullptr);
        child.setProperty (variantId, unpacked.variant, nullptr);
        child.setProperty (semitonesId, unpacked.semitones, nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

void KitProcessor::loadNotes (const juce::ValueTree& tree)
{
    if (! tree.hasType (notesType))
        return;

    for (auto& entry : noteMap)
        entry.exchange (0);

    for (const auto& child : tree)
    {
        if (! child.hasType (noteType))
            continue;

        const int note = child.getProperty (noteId, -1);
        const int pad = child.getProperty (padId, -1);
        if (! juce::isPositiveAndBelow (note, 128) || ! juce::isPositiveAndBelow (pad, numPads()))
            continue;

        const int variant = child.getProperty (variantId, 0);
        const int semitones = child.getProperty (semitonesId, 0);
        noteMap[(size_t) note].exchange (NoteMap::pack (pad, variant, semitones));
    }

    keysPad.exchange (juce::jlimit (-1, numPads() - 1, (int) tree.getProperty (keysPadId, -1)));
    keysLow.exchange (juce::jlimit (0, 127, (int) tree.getProperty (keysLowId, 60)));
    keysHigh.exchange (juce::jlimit (0, 127, (int) tree.getProperty (keysHighId, 84)));
    keysRoot.exchange (juce::jlimit (0, 127, (int) tree.getProperty (keysRootId, 60)));
    bumpNotesVersion();
}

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

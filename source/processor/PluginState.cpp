#include "processor/PluginState.h"

#include "processor/KitProcessor.h"
#include "presets/ParameterTree.h"
#include "presets/PresetName.h"
#include "presets/XmlReading.h"

namespace
{
    const juce::Identifier presetNameProperty { "presetName" };
    const juce::Identifier notesType { "NOTES" };

    void removeAddedChildren (juce::ValueTree& tree)
    {
        for (int i = tree.getNumChildren(); --i >= 0;)
            if (tree.getChild (i).hasType (notesType) || tree.getChild (i).hasType (KitSlots::treeType)
                || tree.getChild (i).hasType (PatternStore::treeType))
                tree.removeChild (i, nullptr);
    }
} // namespace

void writePluginState (KitProcessor& processor, juce::MemoryBlock& destData)
{
    auto tree = processor.state.copyState();

    // Only the current map may go out, or the next restore would pick up a stale one first (the
    // readers keep none on the state tree; this makes sure of it).
    removeAddedChildren (tree);
    // Through the same rule the reader applies, so the writer can't produce a name it refuses.
    tree.setProperty (presetNameProperty, PresetName::fromOutside (processor.presetManager.currentName), nullptr);
    tree.appendChild (processor.getNoteMap().toTree(), nullptr);

    // After NOTES and only once slot B is in use, so a state that never used it is the one
    // older builds write (they ignore the element).
    if (auto slots = processor.kitSlots().toTree(); slots.isValid())
        tree.appendChild (slots, nullptr);

    // Last: older builds look for the children they know by type and skip this one.
    tree.appendChild (processor.getPatternStore().toTree(), nullptr);

    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void readPluginState (KitProcessor& processor, const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // Not getXmlFromBinary(): that hands unchecked bytes to the parser.
    auto xml = XmlReading::parseStateBlob (data, sizeInBytes);

    if (xml == nullptr || xml->getTagName() != processor.state.state.getType().toString())
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    processor.presetManager.currentName =
        PresetName::fromOutside (tree.getProperty (presetNameProperty, "Init").toString());

    auto notes = tree.getChildWithName (notesType);

    if (notes.isValid())
        processor.getNoteMap().loadTree (notes);

    // A state saved before the sequencer existed keeps the patterns and mode the instance has.
    auto sequencer = tree.getChildWithName (PatternStore::treeType);

    if (sequencer.isValid())
        processor.getPatternStore().loadTree (sequencer);

    processor.state.replaceState (ParameterTree::ownContent (tree, processor));
    processor.kitSlots().restore (tree.getChildWithName (KitSlots::treeType));

    // The host's state replaces what the history would take back.
    processor.editHistory().clear();
}

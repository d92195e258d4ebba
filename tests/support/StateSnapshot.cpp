#include "support/StateSnapshot.h"

namespace thrumwell_test
{
    StateSnapshot::StateSnapshot (const KitProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                parameters[ranged->paramID] = processor.state.getRawParameterValue (ranged->paramID)->load();

        for (int note = 0; note < 128; ++note)
            notes[(size_t) note] = processor.noteEntry (note);

        keysPad = processor.getKeysPad();
        keysLow = processor.getKeysLow();
        keysHigh = processor.getKeysHigh();
        keysRoot = processor.getKeysRoot();
        presetName = processor.presetManager.currentName;
        patterns = processor.getPatternStore().getBank();
        ownTempo = processor.getPatternStore().getOwnTempo();
    }

    juce::String StateSnapshot::differenceFrom (const StateSnapshot& other) const
    {
        if (parameters.size() != other.parameters.size())
            return "parameter count " + juce::String ((int) parameters.size()) + " then "
                   + juce::String ((int) other.parameters.size());

        for (const auto& [id, value] : parameters)
        {
            const auto found = other.parameters.find (id);
            if (found == other.parameters.end())
                return id + " missing";

            if (found->second != value)
                return id + ": " + juce::String (value, 9) + " then " + juce::String (found->second, 9);
        }

        for (size_t note = 0; note < notes.size(); ++note)
            if (notes[note] != other.notes[note])
                return "note " + juce::String ((int) note);

        const int keys[] = { keysPad, keysLow, keysHigh, keysRoot };
        const int otherKeys[] = { other.keysPad, other.keysLow, other.keysHigh, other.keysRoot };
        const char* keyNames[] = { "keysPad", "keysLow", "keysHigh", "keysRoot" };
        for (int i = 0; i < 4; ++i)
            if (keys[i] != otherKeys[i])
                return juce::String (keyNames[i]) + " " + juce::String (keys[i]) + " then "
                       + juce::String (otherKeys[i]);

        if (presetName != other.presetName)
            return "preset name '" + presetName + "' then '" + other.presetName + "'";

        for (int i = 0; i < PatternBank::numPatterns; ++i)
            if (patterns[i] != other.patterns[i])
                return "pattern " + juce::String::charToString (patternLetter (i));

        if (ownTempo != other.ownTempo)
            return "the own clock's tempo";

        return {};
    }
} // namespace thrumwell_test

#include "KitPortDocs.h"

#include "editor/ControlPage.h"
#include "kit/KitDefinition.h"

#include <map>

namespace KitPortDocs
{
    namespace
    {
        using Docs = std::map<juce::String, Lv2Turtle::PortDocs>;

        juce::String symbolFor (const juce::String& label)
        {
            juce::String symbol;
            for (auto c : label.toLowerCase())
                symbol << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : "_");
            while (symbol.contains ("__"))
                symbol = symbol.replace ("__", "_");
            return "controls_" + symbol.trimCharactersAtEnd ("_");
        }

        void addRows (Docs& docs, const std::vector<std::vector<GroupSpec>>& rows, const juce::String& groupLabel,
                      const std::function<juce::String (const char*)>& parameterName)
        {
            const auto symbol = symbolFor (groupLabel);

            for (const auto& row : rows)
                for (const auto& group : row)
                    for (const auto& control : group.controls)
                    {
                        docs[control.paramID] = { control.tooltip, symbol, groupLabel };

                        for (const auto& target : control.targets)
                            docs[target.paramID] = { "When on, " + parameterName (control.paramID) + " varies the "
                                                         + target.label.toLowerCase() + " from hit to hit",
                                                     symbol, groupLabel };
                    }
        }
    } // namespace

    std::function<Lv2Turtle::PortDocs (const juce::AudioProcessorParameter&)> make (juce::AudioProcessor& processor)
    {
        const auto& kit = kitDefinition();

        // The texts name parameters as hosts do.
        std::map<juce::String, juce::String> names;
        for (const auto* p : processor.getParameters())
            if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p))
                names[ranged->getParameterID()] = ranged->getName (1024);

        const auto parameterName = [names] (const char* id)
        {
            const auto found = names.find (id);
            return found != names.end() ? found->second : juce::String (id);
        };

        Docs docs;
        for (size_t page = 0; page < kit.pages.size(); ++page)
        {
            juce::StringArray padNames;
            for (const auto& pad : kit.pads)
                if (pad.page == (int) page)
                    padNames.add (pad.name);
            addRows (docs, kit.pages[page].rows, padNames.joinIntoString (" / "), parameterName);
        }
        addRows (docs, sharedPageRows(), "Reverb and Master", parameterName);

        const juce::String routing = "Mutes and Outputs";
        for (const auto& pad : kit.pads)
        {
            docs[pad.muteParamID] = { "Silences the " + pad.name
                                          + " for MIDI notes (a click on its pad still plays it)",
                                      symbolFor (routing), routing };
            docs[pad.ownOutParamID] = { "Plays the " + pad.name + " through its own stereo output \"" + pad.name
                                            + "\" instead of Main",
                                        symbolFor (routing), routing };
        }
        docs["reverbOwnOut"] = { "Plays the reverb through its own stereo output \"Reverb\" instead of Main",
                                 symbolFor (routing), routing };

        return [docs] (const juce::AudioProcessorParameter& p)
        {
            const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&p);
            const auto found = ranged != nullptr ? docs.find (ranged->getParameterID()) : docs.end();

            // A parameter that no page shows (yet) keeps its name as its help text, in a group
            // of its own.
            return found != docs.end() ? found->second
                                       : Lv2Turtle::PortDocs { p.getName (1024), symbolFor ("Kit"), "Kit" };
        };
    }
} // namespace KitPortDocs

#include "ParameterTree.h"

#include "PresetName.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ParameterTree
{
    juce::ValueTree ownContent (const juce::ValueTree& source, const juce::AudioProcessor& processor)
    {
        static const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" },
            factoryVersionProperty { "factoryVersion" }, presetNameProperty { "presetName" };

        juce::ValueTree clean (source.getType());

        if (source.hasProperty (factoryVersionProperty))
            clean.setProperty (factoryVersionProperty, (int) source.getProperty (factoryVersionProperty), nullptr);

        if (source.hasProperty (presetNameProperty))
            clean.setProperty (presetNameProperty,
                               PresetName::fromOutside (source.getProperty (presetNameProperty).toString()), nullptr);

        std::vector<const juce::RangedAudioParameter*> parameters;

        for (auto* parameter : processor.getParameters())
            if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                parameters.push_back (ranged);

        // In the value-tree state's own order (by ID), so a restored state saves unchanged.
        std::sort (parameters.begin(), parameters.end(),
                   [] (const auto* a, const auto* b) { return a->paramID.compare (b->paramID) < 0; });

        for (const auto* ranged : parameters)
        {
            // What the value-tree state would do with the tree: take the first child carrying
            // the ID, or give the parameter its default.
            auto value = ranged->convertFrom0to1 (ranged->getDefaultValue());

            for (const auto& child : source)
            {
                if (child.getProperty (idProperty).toString() != ranged->paramID)
                    continue;

                if (! child.hasProperty (valueProperty))
                    break;

                const auto candidate = static_cast<float> (child.getProperty (valueProperty));

                if (std::isfinite (candidate))
                {
                    value = ranged->convertFrom0to1 (ranged->convertTo0to1 (candidate));
                    break;
                }
            }

            juce::ValueTree param (paramType);
            param.setProperty (idProperty, ranged->paramID, nullptr);
            param.setProperty (valueProperty, value, nullptr);
            clean.appendChild (param, nullptr);
        }

        return clean;
    }
} // namespace ParameterTree

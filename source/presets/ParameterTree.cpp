/*
 * Rebuilds a parameter tree from scratch, so that only known properties and one entry for each
 * included processor parameter survive, whatever else the source contains. The three public
 * functions share cleaned() and differ only in how they treat parameters that findParameterSpec
 * doesn't know. The source tree and the processor are only read; the result is a new tree.
 */
#include "ParameterTree.h"

#include "PresetName.h"
#include "kit/ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ParameterTree
{
    namespace
    {
        // Applies only to parameters without an entry in findParameterSpec; those with one are
        // taken from the source in all three modes.
        enum class Performance
        {
            // Read from the source like the others, with the default as fallback.
            fromSource,
            // Absent from the result altogether.
            leftOut,
            // Written with the processor's current value, whatever the source says.
            keptAsTheyAre
        };

        juce::ValueTree cleaned (const juce::ValueTree& source, const juce::AudioProcessor& processor,
                                 Performance performance)
        {
            static const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" },
                factoryVersionProperty { "factoryVersion" }, presetNameProperty { "presetName" };

            juce::ValueTree clean (source.getType());

            // Copied only when present, so a tree without a version doesn't gain one of 0.
            if (source.hasProperty (factoryVersionProperty))
                clean.setProperty (factoryVersionProperty, (int) source.getProperty (factoryVersionProperty), nullptr);

            if (source.hasProperty (presetNameProperty))
                clean.setProperty (presetNameProperty,
                                   PresetName::fromOutside (source.getProperty (presetNameProperty).toString()),
                                   nullptr);

            std::vector<const juce::RangedAudioParameter*> parameters;

            for (auto* parameter : processor.getParameters())
                if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                    if (performance != Performance::leftOut || findParameterSpec (ranged->paramID) != nullptr)
                        parameters.push_back (ranged);

            // In the value-tree state's own order (by ID), so a restored state saves unchanged.
            std::sort (parameters.begin(), parameters.end(),
                       [] (const auto* a, const auto* b) { return a->paramID.compare (b->paramID) < 0; });

            for (const auto* ranged : parameters)
            {
                // What the value-tree state would do with the tree: take the first child carrying
                // the ID, or give the parameter its default.
                auto value = ranged->convertFrom0to1 (ranged->getDefaultValue());
                const auto keep =
                    performance == Performance::keptAsTheyAre && findParameterSpec (ranged->paramID) == nullptr;

                if (keep)
                    value = ranged->convertFrom0to1 (ranged->getValue());

                for (const auto& child : source)
                {
                    if (keep)
                        break;

                    if (child.getProperty (idProperty).toString() != ranged->paramID)
                        continue;

                    // An entry without a value ends the search and leaves the default, even if a
                    // later child repeats the ID.
                    if (! child.hasProperty (valueProperty))
                        break;

                    const auto candidate = static_cast<float> (child.getProperty (valueProperty));

                    // NaN or infinity is passed over, and the search goes on to a later child with
                    // the same ID; if there is none, the default stays.
                    if (std::isfinite (candidate))
                    {
                        // The trip through 0 to 1 and back forces the number into the parameter's
                        // range and onto its steps: with a range of 0 to 10, a stored 12 becomes
                        // 10.
                        value = ranged->convertFrom0to1 (ranged->convertTo0to1 (candidate));
                        break;
                    }
                }

                juce::ValueTree param (paramType);
                param.setProperty (idProperty, ranged->paramID, nullptr);
                // Stored in the parameter's own units, not as 0 to 1.
                param.setProperty (valueProperty, value, nullptr);
                clean.appendChild (param, nullptr);
            }

            return clean;
        }
    } // namespace

    juce::ValueTree ownContent (const juce::ValueTree& source, const juce::AudioProcessor& processor)
    {
        return cleaned (source, processor, Performance::fromSource);
    }

    juce::ValueTree kitContent (const juce::ValueTree& source, const juce::AudioProcessor& processor)
    {
        return cleaned (source, processor, Performance::leftOut);
    }

    juce::ValueTree kitLoad (const juce::ValueTree& source, const juce::AudioProcessor& processor)
    {
        return cleaned (source, processor, Performance::keptAsTheyAre);
    }
} // namespace ParameterTree

#include "design/KitValues.h"

#include <algorithm>
#include <cmath>

namespace
{
    const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

    float legalised (const ParameterSpec& spec, float value)
    {
        const auto range = spec.normalisableRange();
        // Clamped first: the range's conversions expect a value inside it.
        const auto inside = juce::jlimit (range.start, range.end, value);
        return range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (inside)));
    }

    // The value-tree state writes its children sorted by ID; the same order keeps a slot's
    // saved form stable from one save to the next.
    std::array<int, (size_t) numParameters> indicesById()
    {
        std::array<int, (size_t) numParameters> order {};

        for (int i = 0; i < numParameters; ++i)
            order[(size_t) i] = i;

        std::sort (order.begin(), order.end(),
                   [] (int a, int b)
                   { return juce::String (parameterTable[a].id) < juce::String (parameterTable[b].id); });
        return order;
    }
} // namespace

namespace kit_values
{
    KitValues defaults()
    {
        KitValues kit;

        for (int i = 0; i < numParameters; ++i)
            kit.values[(size_t) i] = parameterTable[i].defaultValue;

        return kit;
    }

    KitValues read (const juce::AudioProcessorValueTreeState& state)
    {
        auto kit = defaults();

        for (int i = 0; i < numParameters; ++i)
            if (const auto* raw = state.getRawParameterValue (parameterTable[i].id))
                kit.values[(size_t) i] = raw->load();

        return kit;
    }

    void write (juce::AudioProcessorValueTreeState& state, const KitValues& values)
    {
        for (int i = 0; i < numParameters; ++i)
        {
            auto* parameter = state.getParameter (parameterTable[i].id);

            if (parameter == nullptr)
                continue;

            const auto normalised = parameter->convertTo0to1 (values.values[(size_t) i]);

            if (normalised != parameter->getValue())
                parameter->setValueNotifyingHost (normalised);
        }
    }

    void apply (const KitValues& values, KitParams& params) noexcept
    {
        for (size_t i = 0; i < values.values.size(); ++i)
            parameterTable[i].field.apply (params, values.values[i]);
    }

    juce::ValueTree toTree (const KitValues& values, const juce::Identifier& type)
    {
        juce::ValueTree tree (type);

        for (const auto i : indicesById())
        {
            juce::ValueTree param (paramType);
            param.setProperty (idProperty, parameterTable[i].id, nullptr);
            param.setProperty (valueProperty, values.values[(size_t) i], nullptr);
            tree.appendChild (param, nullptr);
        }

        return tree;
    }

    KitValues fromTree (const juce::ValueTree& tree)
    {
        auto kit = defaults();

        for (int i = 0; i < numParameters; ++i)
        {
            const auto& spec = parameterTable[i];

            for (const auto& child : tree)
            {
                if (child.getProperty (idProperty).toString() != spec.id)
                    continue;

                if (! child.hasProperty (valueProperty))
                    break;

                const auto candidate = static_cast<float> (child.getProperty (valueProperty));

                if (std::isfinite (candidate))
                {
                    kit.values[(size_t) i] = legalised (spec, candidate);
                    break;
                }
            }
        }

        return kit;
    }
} // namespace kit_values

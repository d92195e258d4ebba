#include "Listings.h"

#include "KitSetup.h"
#include "ParameterText.h"
#include "processor/KitProcessor.h"

namespace render
{
    juce::String parameterListing (KitProcessor& processor)
    {
        struct Row
        {
            juce::String id, name, range, defaultText;
        };

        std::vector<Row> rows { { "ID", "Name", "Range", "Default" } };

        for (auto* base : processor.getParameters())
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base))
                rows.push_back ({ parameter->getParameterID(), parameter->getName (256), describeRange (*parameter),
                                  parameter->getText (parameter->getDefaultValue(), 256) });

        int idWidth = 0, nameWidth = 0, rangeWidth = 0;
        for (const auto& row : rows)
        {
            idWidth = juce::jmax (idWidth, row.id.length());
            nameWidth = juce::jmax (nameWidth, row.name.length());
            rangeWidth = juce::jmax (rangeWidth, row.range.length());
        }

        juce::String text;
        for (const auto& row : rows)
            text << row.id.paddedRight (' ', idWidth + 2) << row.name.paddedRight (' ', nameWidth + 2)
                 << row.range.paddedRight (' ', rangeWidth + 2) << row.defaultText << "\n";
        return text;
    }

    juce::String presetListing (KitProcessor& processor)
    {
        juce::String text;
        for (const auto& name : presetNames (processor))
            text << name << "\n";
        return text;
    }
} // namespace render

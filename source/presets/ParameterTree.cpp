#include "ParameterTree.h"

#include <cmath>

namespace ParameterTree
{
    void removeNonFiniteValues (juce::ValueTree& stateTree)
    {
        static const juce::Identifier paramType { "PARAM" }, valueProperty { "value" };

        for (int i = stateTree.getNumChildren(); --i >= 0;)
        {
            auto child = stateTree.getChild (i);

            if (child.hasType (paramType) && child.hasProperty (valueProperty)
                && ! std::isfinite (static_cast<float> (child.getProperty (valueProperty))))
                stateTree.removeChild (i, nullptr);
        }
    }
} // namespace ParameterTree

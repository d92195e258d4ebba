#include "ParameterTree.h"

#include <cmath>

namespace ParameterTree
{
    void removeNonFiniteValues (juce::ValueTree& stateTree)
    {
        static const juce::Identifier valueProperty { "value" };

        // Any child type: when the whole state is replaced, the value-tree state takes a
        // parameter's value from every child carrying its "id", PARAM or not.
        for (int i = stateTree.getNumChildren(); --i >= 0;)
        {
            auto child = stateTree.getChild (i);

            if (child.hasProperty (valueProperty)
                && ! std::isfinite (static_cast<float> (child.getProperty (valueProperty))))
                stateTree.removeChild (i, nullptr);
        }
    }
} // namespace ParameterTree

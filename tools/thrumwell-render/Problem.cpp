#include "Problem.h"

#include <ostream>

namespace render
{
    int report (std::ostream& err, const Problem& problem)
    {
        tell (err, problem.text);
        return problem.exitCode;
    }

    void warn (std::ostream& err, const juce::String& text) { tell (err, "warning: " + text); }

    void tell (std::ostream& err, const juce::String& text)
    {
        // One line each, whatever the text holds.
        err << "thrumwell-render: " << text.replaceCharacters ("\r\n", "  ") << std::endl;
    }
} // namespace render

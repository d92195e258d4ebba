#include "Problem.h"

#include <ostream>

namespace render
{
    int report (std::ostream& err, const Problem& problem)
    {
        note (err, problem.text);
        return problem.exitCode;
    }

    void warn (std::ostream& err, const juce::String& text) { note (err, "warning: " + text); }

    void note (std::ostream& err, const juce::String& text)
    {
        // One line each, whatever the text holds.
        err << "thrumwell-render: " << text.replaceCharacters ("\r\n", "  ") << std::endl;
    }
} // namespace render

#pragma once

#include <juce_core/juce_core.h>
#include <iosfwd>

namespace render
{
    /** Runs the tool on the arguments after the program name, writing results to out and
        problems (one line each) and the progress bar to err. The progress bar is drawn only
        when interactive is set. Returns the process exit code: 0 on success, 1 when the work
        failed, 2 for a command line that could not be used. Needs JUCE's message manager (the
        processor's parameter state is a timer). */
    int runTool (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool interactive);
} // namespace render

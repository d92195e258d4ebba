#include "Interruption.h"
#include "RenderTool.h"

#include <juce_events/juce_events.h>
#include <iostream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
    int terminalColumns()
    {
        winsize size {};
        if (::ioctl (STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return size.ws_col;

        const auto columns = juce::SystemStats::getEnvironmentVariable ("COLUMNS", {}).getIntValue();
        return columns > 0 ? columns : 80;
    }
} // namespace

int main (int argc, char** argv)
{
    // First, so that a signal during start-up already removes what the run has made.
    render::installSignalHandlers();

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    render::TerminalInfo terminal;
    terminal.errIsTerminal = ::isatty (STDERR_FILENO) != 0;
    terminal.outIsTerminal = ::isatty (STDOUT_FILENO) != 0;
    terminal.columns = terminalColumns();
    terminal.input = &std::cin;
    terminal.inIsTerminal = ::isatty (STDIN_FILENO) != 0;

    return render::runTool (arguments, std::cout, std::cerr, terminal);
}

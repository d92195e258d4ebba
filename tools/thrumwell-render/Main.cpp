#include "MidiRender.h"
#include "RenderTool.h"

#include <juce_events/juce_events.h>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
    // Ctrl-C stops the render cleanly, so no half-written temporary file stays behind.
    extern "C" void stopRendering (int) { render::requestCancel(); }
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    std::signal (SIGINT, stopRendering);
    std::signal (SIGTERM, stopRendering);

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return render::runTool (arguments, std::cout, std::cerr, ::isatty (STDERR_FILENO) != 0);
}

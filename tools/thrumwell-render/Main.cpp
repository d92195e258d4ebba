#include "RenderTool.h"

#include <juce_events/juce_events.h>
#include <iostream>
#include <unistd.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return render::runTool (arguments, std::cout, std::cerr, ::isatty (STDERR_FILENO) != 0);
}

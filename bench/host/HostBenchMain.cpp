// The host benchmarks' main: the plug-ins it loads install their factory presets on creation, so
// HOME and the XDG folders point at a temporary directory first, and without a display JUCE
// would open ":0.0", which may be some other program's X server.

#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    if (juce::String (::getenv ("DISPLAY")).isEmpty())
        ::setenv ("DISPLAY", "none", 1);

    thrumwell_test::useTemporaryHome();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        benchmark::RunSpecifiedBenchmarks();
    }

    benchmark::Shutdown();
    return 0;
}

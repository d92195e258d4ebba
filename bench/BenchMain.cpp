// The benchmark program's main: like the test programs, it points HOME and the XDG folders at
// a temporary directory first, so that a processor's factory-preset install never touches the
// real user's folders.

#include "BenchSupport.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    thrumwell_test::useTemporaryHome();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        benchmark::RunSpecifiedBenchmarks();
        bench::releaseSharedProcessor();
    }

    benchmark::Shutdown();
    return 0;
}

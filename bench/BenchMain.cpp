// The benchmark program's main: like the test programs, it points HOME and the XDG folders at
// a temporary directory first, so that a processor's factory-preset install never touches the
// real user's folders.

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
    void setVariable (const char* name, const juce::File& value)
    {
        ::setenv (name, value.getFullPathName().toRawUTF8(), 1);
    }

    juce::File& temporaryHome()
    {
        static juce::File folder;
        return folder;
    }
} // namespace

int main (int argc, char** argv)
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("thrumwell-bench-home", "", false);
    home.createDirectory();
    temporaryHome() = home;
    setVariable ("HOME", home);
    setVariable ("XDG_CONFIG_HOME", home.getChildFile (".config"));
    setVariable ("XDG_DATA_HOME", home.getChildFile (".local/share"));
    setVariable ("XDG_CACHE_HOME", home.getChildFile (".cache"));
    setVariable ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents"));
    std::atexit ([] { temporaryHome().deleteRecursively(); });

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

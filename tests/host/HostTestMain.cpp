#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // Without a DISPLAY, JUCE (here and in the hosted plug-in) opens ":0.0", which may be some
    // other program's X server on a shared machine: one that closes under a test takes the
    // test down with it. "none" is no display at all.
    if (juce::String (::getenv ("DISPLAY")).isEmpty())
        ::setenv ("DISPLAY", "none", 1);

    thrumwell_test::useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

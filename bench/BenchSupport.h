#pragma once

class KitProcessor;

namespace bench
{
    /** One processor at defaults shared by the benchmarks that only read its parameters. */
    KitProcessor& sharedProcessor();

    /** Deletes the shared processor; main calls it while JUCE is still running. */
    void releaseSharedProcessor();
} // namespace bench

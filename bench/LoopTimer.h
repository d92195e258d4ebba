#pragma once

#include <chrono>

namespace bench
{
    /** Wall-clock time of a benchmark's loop, for the per-sample and share-of-a-core counters. */
    class LoopTimer
    {
    public:
        double seconds() const
        {
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

    private:
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    };
} // namespace bench

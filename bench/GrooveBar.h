#pragma once

#include <vector>

namespace bench
{
    /** A typical groove: one bar of 16ths at 120 BPM and 48 kHz with kick, snare, clap and both
        hats at the default notes, velocity 100. The engine's and the hosts' benchmarks play it. */
    struct GrooveNote
    {
        int position; // sample position in the bar
        int note;
    };

    constexpr int grooveStepSamples = 6000; // a 16th at 120 BPM and 48 kHz
    constexpr int grooveBarSamples = 16 * grooveStepSamples;
    constexpr int grooveVelocity = 100;

    inline std::vector<GrooveNote> grooveBar()
    {
        std::vector<GrooveNote> notes;
        for (int step = 0; step < 16; ++step)
        {
            const auto at = step * grooveStepSamples;
            notes.push_back ({ at, step == 14 ? 46 : 42 });
            if (step == 0 || step == 8 || step == 10)
                notes.push_back ({ at, 36 });
            if (step == 4 || step == 12)
                notes.push_back ({ at, 38 });
            if (step == 12)
                notes.push_back ({ at, 39 });
        }
        return notes;
    }
} // namespace bench

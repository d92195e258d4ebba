// Cost of the engine's elementary functions against the C library's: ns per call over a
// buffer of arguments in each function's working range (the kick's tanh, the oscillator's sin,
// the filter's tan, the pitch and level powers), and of their two-lane forms over a whole buffer.

#include "engine/dsp/DeterministicLanes.h"
#include "engine/dsp/DeterministicMath.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    std::vector<float> arguments (float low, float high)
    {
        std::mt19937 random (1);
        std::uniform_real_distribution<float> uniform (low, high);
        std::vector<float> values (4096);
        for (auto& v : values)
            v = uniform (random);
        return values;
    }

    /** Phases of a 100 Hz oscillator at 48 kHz: quadrants change in order, as in a voice. */
    std::vector<float> orderedAngles()
    {
        std::vector<float> values (4096);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = 6.2831855f * (float) ((double) (i % 480) / 480.0);
        return values;
    }

    template <typename Function>
    void runOver (benchmark::State& state, const std::vector<float>& values, Function function)
    {
        for (auto _ : state)
        {
            float sum = 0.0f;
            for (auto v : values)
                sum += function (v);
            benchmark::DoNotOptimize (sum);
        }
        state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) values.size());
        state.counters["ns_per_call"] = benchmark::Counter ((double) state.iterations() * (double) values.size(),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    template <typename Function>
    void run (benchmark::State& state, float low, float high, Function function)
    {
        runOver (state, arguments (low, high), function);
    }

    /** A function of a whole buffer (the two-lane forms), per value. */
    void runEach (benchmark::State& state, const std::vector<float>& values, void (*each) (const float*, float*, int))
    {
        std::vector<float> results (values.size());
        for (auto _ : state)
        {
            each (values.data(), results.data(), (int) values.size());
            benchmark::DoNotOptimize (results.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) values.size());
        state.counters["ns_per_call"] = benchmark::Counter ((double) state.iterations() * (double) values.size(),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    // clang-format off
    void tanhOurs (benchmark::State& s) { run (s, -4.0f, 4.0f, [] (float x) { return detmath::tanh (x); }); }
    void tanhStd (benchmark::State& s) { run (s, -4.0f, 4.0f, [] (float x) { return std::tanh (x); }); }
    void sinOurs (benchmark::State& s) { run (s, 0.0f, 6.2831855f, [] (float x) { return detmath::sin (x); }); }
    void sinStd (benchmark::State& s) { run (s, 0.0f, 6.2831855f, [] (float x) { return std::sin (x); }); }
    void sinOrderedOurs (benchmark::State& s) { runOver (s, orderedAngles(), [] (float x) { return detmath::sin (x); }); }
    void sinOrderedStd (benchmark::State& s) { runOver (s, orderedAngles(), [] (float x) { return std::sin (x); }); }
    void tanhPairs (benchmark::State& s) { runEach (s, arguments (-4.0f, 4.0f), detmath::tanhEach); }
    void sinPairs (benchmark::State& s) { runEach (s, arguments (0.0f, 6.2831855f), detmath::sinEach); }
    void sinOrderedPairs (benchmark::State& s) { runEach (s, orderedAngles(), detmath::sinEach); }
    void tanOurs (benchmark::State& s) { run (s, 0.0f, 1.4f, [] (float x) { return detmath::tan (x); }); }
    void tanStd (benchmark::State& s) { run (s, 0.0f, 1.4f, [] (float x) { return std::tan (x); }); }
    void exp2Ours (benchmark::State& s) { run (s, -8.0f, 8.0f, [] (float x) { return detmath::exp2 (x); }); }
    void exp2Std (benchmark::State& s) { run (s, -8.0f, 8.0f, [] (float x) { return std::exp2 (x); }); }
    void expOurs (benchmark::State& s) { run (s, -8.0f, 8.0f, [] (float x) { return detmath::exp (x); }); }
    void expStd (benchmark::State& s) { run (s, -8.0f, 8.0f, [] (float x) { return std::exp (x); }); }
    void expDoubleOurs (benchmark::State& s) { run (s, -8.0f, 8.0f, [] (float x) { return (float) detmath::exp ((double) x); }); }
    void expDoubleStd (benchmark::State& s) { run (s, -8.0f, 8.0f, [] (float x) { return (float) std::exp ((double) x); }); }
    void powOurs (benchmark::State& s) { run (s, 0.0f, 1.0f, [] (float x) { return detmath::pow (x, 1.7f); }); }
    void powStd (benchmark::State& s) { run (s, 0.0f, 1.0f, [] (float x) { return std::pow (x, 1.7f); }); }
    void powOfTwoOurs (benchmark::State& s) { run (s, -2.0f, 2.0f, [] (float x) { return detmath::pow (2.0f, x); }); }
    void powOfTwoStd (benchmark::State& s) { run (s, -2.0f, 2.0f, [] (float x) { return std::pow (2.0f, x); }); }
    // clang-format on
} // namespace

BENCHMARK (tanhOurs);
BENCHMARK (tanhStd);
BENCHMARK (sinOurs);
BENCHMARK (sinStd);
BENCHMARK (sinOrderedOurs);
BENCHMARK (sinOrderedStd);
BENCHMARK (tanhPairs);
BENCHMARK (sinPairs);
BENCHMARK (sinOrderedPairs);
BENCHMARK (tanOurs);
BENCHMARK (tanStd);
BENCHMARK (exp2Ours);
BENCHMARK (exp2Std);
BENCHMARK (expOurs);
BENCHMARK (expStd);
BENCHMARK (expDoubleOurs);
BENCHMARK (expDoubleStd);
BENCHMARK (powOurs);
BENCHMARK (powStd);
BENCHMARK (powOfTwoOurs);
BENCHMARK (powOfTwoStd);

#pragma once

#include "engine/dsp/DeterministicLanes.h"
#include "engine/dsp/DeterministicMath.h"
#include <juce_core/juce_core.h>
#include <algorithm>
#include <cmath>

/** The small DSP rules every voice shares. Pure functions and plain value types, safe on the
    audio thread. */
namespace dsp_rules
{
    /** Per-sample multiplier that makes an envelope starting at 1 fall by e^-6.9 (about -60 dB)
        in the given time. */
    inline float decayCoefficient (double seconds, double sampleRate) noexcept
    {
        return (float) detmath::exp (-6.9 / (std::max (seconds, 0.0005) * sampleRate));
    }

    /** Gain of a level parameter in dB times the sound's fixed trim; exactly 0 at or below -100 dB. */
    inline float levelGain (float decibels, float trim) noexcept
    {
        return decibels > -100.0f ? detmath::pow (10.0f, decibels / 20.0f) * trim : 0.0f;
    }

    /** A white-noise sample in -1..1 from the engine's generator. */
    inline float noise (juce::Random& random) noexcept { return 2.0f * random.nextFloat() - 1.0f; }

    /** Damping of a Butterworth response (1 / Q). */
    inline constexpr float butterworthDamping = 1.4144272f;

    /** Coefficients of the trapezoidal state-variable filter for one sample type: float, or a
        vector of floats holding one filter's coefficients per lane. */
    template <typename Sample>
    struct BasicSvfCoefficients
    {
        Sample k {}, a1 {}, a2 {}, a3 {};
    };

    /** Coefficients of one single-precision filter, made from a cutoff and a damping. */
    struct SvfCoefficients : BasicSvfCoefficients<float>
    {
        SvfCoefficients() noexcept
            : BasicSvfCoefficients<float> { butterworthDamping, 0.0f, 0.0f, 0.0f }
        {}

        static SvfCoefficients make (float cutoff, float damping, double sampleRate) noexcept
        {
            const auto nyquistLimit = (float) (0.45 * sampleRate);
            const auto fc = std::clamp (cutoff, 10.0f, nyquistLimit);
            SvfCoefficients c;
            c.k = damping;
            const auto g = detmath::tan (juce::MathConstants<float>::pi * fc / (float) sampleRate);
            c.a1 = 1.0f / (1.0f + g * (g + damping));
            c.a2 = g * c.a1;
            c.a3 = g * c.a2;
            return c;
        }
    };

    template <typename Sample>
    struct BasicSvfOutputs
    {
        Sample low, band, high;
    };

    /** State of one trapezoidal state-variable filter (zero at the start of a hit) for one
        sample type. With a vector type every lane is a filter of its own that does exactly the
        single-precision filter's arithmetic. */
    template <typename Sample>
    struct BasicSvfState
    {
        Sample ic1 {}, ic2 {};

        BasicSvfOutputs<Sample> process (Sample x, const BasicSvfCoefficients<Sample>& c) noexcept
        {
            const Sample t = x - ic2;
            const Sample bp = c.a1 * ic1 + c.a2 * t;
            const Sample lp = ic2 + c.a2 * ic1 + c.a3 * t;
            ic1 = 2.0f * bp - ic1;
            ic2 = 2.0f * lp - ic2;
            return { lp, bp, x - c.k * bp - lp };
        }
    };

    using SvfOutputs = BasicSvfOutputs<float>;
    using SvfState = BasicSvfState<float>;

    /** Advances an oscillator phase in [0, 1) by a single-precision increment. */
    inline void advancePhase (double& phase, float increment) noexcept
    {
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
    }

    inline float sine (double phase) noexcept
    {
        return detmath::sin (juce::MathConstants<float>::twoPi * (float) phase);
    }

    /** The sine of a phase that is never wrapped and counts whole cycles (the kick's tick click):
        the angle is formed from the phase's fractional part in double, so it keeps its
        precision however far the phase has run. */
    inline float sineOfUnwrappedPhase (double phase) noexcept
    {
        return detmath::sin ((float) (juce::MathConstants<double>::twoPi * (phase - std::floor (phase))));
    }

    /** sine () of count phases, to the bit: out[j] = sine (phases[j]), in the widest lanes the
        processor runs (the angles are formed in out first). */
    inline void sines (const double* phases, float* out, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            out[i] = juce::MathConstants<float>::twoPi * (float) phases[i];

        detmath::sinEachWidest (out, out, count);
    }

    /** sine () of two phases at once, to the bit: out[j] = sine (phases[j]). */
    inline void sinePair (const double* phases, float* out) noexcept
    {
        const float angles[2] { juce::MathConstants<float>::twoPi * (float) phases[0],
                                juce::MathConstants<float>::twoPi * (float) phases[1] };
        detmath::sinPair (angles, out);
    }
} // namespace dsp_rules

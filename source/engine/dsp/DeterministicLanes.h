#pragma once

#include "engine/dsp/DeterministicMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/** Two-at-a-time forms of some of detmath's float functions, for loops over independent
    samples. Each lane of a pair does exactly the scalar function's IEEE operations in the same
    order, in double lanes of one vector register (divpd, mulpd, ... on SSE2), so every result
    has the scalar function's bits, whatever the other lane holds. The scalar function's
    branches become per-lane selects, or send a pair that needs the rare path to the scalar
    function. */
namespace detmath
{
    namespace lanes
    {
        using Doubles = double __attribute__ ((vector_size (16)));
        using DoubleBits = uint64_t __attribute__ ((vector_size (16)));
        using Floats = float __attribute__ ((vector_size (8)));
        using FloatBits = uint32_t __attribute__ ((vector_size (8)));

        /** The scalar functions' constants, each in both lanes. Defined out of line so that
            the compiler reads them from memory as whole vectors instead of building each one
            from a scalar on every pass of a loop that has no registers left to keep them. */
        struct alignas (16) Constants
        {
            Doubles one, two, roundingShift;
            Doubles twoOverPi, halfPiPart1, halfPiPart2;
            Doubles sin1, sin2, sin3, sin4;
            Doubles cos1, cos2, cos3, cos4, cos5;
            Doubles twiceLog2e, exp1, exp2, exp3, exp4;
        };

        extern const Constants constants;

        inline Floats load (const float* x) noexcept
        {
            Floats v;
            std::memcpy (&v, x, sizeof v);
            return v;
        }

        inline void store (float* y, Floats v) noexcept { std::memcpy (y, &v, sizeof v); }

        inline Doubles toDoubles (Floats x) noexcept
        {
#if defined(__SSE2__)
            // cvtps2pd; the generic conversion goes through the integer registers.
            using FourFloats = float __attribute__ ((vector_size (16)));
            const FourFloats wide { x[0], x[1], 0.0f, 0.0f };
            return (Doubles) _mm_cvtps_pd ((__m128) wide);
#else
            return __builtin_convertvector(x, Doubles);
#endif
        }

        inline Floats toFloats (Doubles x) noexcept { return __builtin_convertvector(x, Floats); }

        /** detail::scaleOf per lane: one table look-up for each. */
        inline Doubles scaleOf (Doubles shifted) noexcept
        {
            const auto bits = (DoubleBits) shifted;
            const DoubleBits table { detail::exp2Bits[bits[0] & 127u], detail::exp2Bits[bits[1] & 127u] };
            return (Doubles) (table + (bits << 45));
        }

        inline Doubles expm1TwiceForFloat (Doubles a) noexcept
        {
            const auto& k = constants;
            const auto u = a * k.twiceLog2e;
            const auto shifted = u + k.roundingShift;
            const auto r = u - (shifted - k.roundingShift);
            const auto scale = scaleOf (shifted);
            const auto r2 = r * r;
            const auto p = (r * k.exp1 + r2 * k.exp2) + (r2 * r) * (k.exp3 + r * k.exp4);
            return (scale - k.one) + scale * p;
        }

        inline Doubles sinPolynomial (Doubles r) noexcept
        {
            const auto& k = constants;
            const auto s = r * r;
            return r * (k.one + s * ((k.sin1 + s * k.sin2) + (s * s) * (k.sin3 + s * k.sin4)));
        }

        inline Doubles cosPolynomial (Doubles r) noexcept
        {
            const auto& k = constants;
            const auto s = r * r;
            const auto s2 = s * s;
            return k.one + s * ((k.cos1 + s * k.cos2) + s2 * ((k.cos3 + s * k.cos4) + s2 * k.cos5));
        }
    } // namespace lanes

    /** y[0..1] = tanh (x[0..1]), bit for bit. No branch: the |x| > 10 and NaN results are
        selected per lane. */
    inline void tanhPair (const float* x, float* y) noexcept
    {
        using namespace lanes;
        const auto xBits = (FloatBits) load (x);
        const auto sign = xBits & 0x80000000u;
        const auto magnitude = (Floats) (xBits ^ sign);
        const auto inside = (FloatBits) (magnitude <= 10.0f);
        const auto above = (FloatBits) (magnitude > 10.0f);
        const auto notNumber = ~(inside | above);

        // Lanes outside 10 compute tanh (0) and take their own result below.
        const auto em1 = expm1TwiceForFloat (toDoubles ((Floats) ((FloatBits) magnitude & inside)));
        const auto result = (FloatBits) toFloats (em1 / (em1 + constants.two));
        store (y, (Floats) ((((result & inside) | (above & 0x3f800000u)) | sign) | (xBits & notNumber)));
    }

    /** y[0..1] = sin (x[0..1]), bit for bit. Both angles below 4096 in magnitude go through the
        lanes, others (up to inf and NaN) through the scalar sin. When the lanes' quadrants
        differ in parity both polynomials are computed and each lane takes its own. */
    inline void sinPair (const float* x, float* y) noexcept
    {
        using namespace lanes;
        const auto xBits = (FloatBits) load (x);
        const auto magnitudeBits = xBits & 0x7fffffffu;

        if (! (magnitudeBits[0] < 0x45800000u && magnitudeBits[1] < 0x45800000u))
        {
            y[0] = detmath::sin (x[0]);
            y[1] = detmath::sin (x[1]);
            return;
        }

        const auto& k = constants;
        const auto xd = toDoubles ((Floats) xBits);
        const auto shifted = xd * k.twoOverPi + k.roundingShift;
        const auto n = shifted - k.roundingShift;
        const auto quadrant = (DoubleBits) shifted & 3u;
        const auto r1 = xd - n * k.halfPiPart1;
        const auto r = r1 - n * k.halfPiPart2;

        const auto odd = quadrant & 1u;
        Doubles v;

        if (odd[0] != odd[1])
        {
            const auto takeCos = 0u - odd;
            v = (Doubles) (((DoubleBits) cosPolynomial (r) & takeCos) | ((DoubleBits) sinPolynomial (r) & ~takeCos));
        }
        else
        {
            v = odd[0] != 0 ? cosPolynomial (r) : sinPolynomial (r);
        }

        // Negation is the sign bit flipped, as in the scalar function.
        store (y, toFloats ((Doubles) ((DoubleBits) v ^ ((quadrant & 2u) << 62))));
    }

    namespace lanes
    {
        /** y[i] = f (x[i]) for count values: pairs through the pair form, an odd last one
            through the scalar function. */
        template <typename PairFunction, typename ScalarFunction>
        inline void inPairs (PairFunction pair, ScalarFunction single, const float* x, float* y, int count) noexcept
        {
            int i = 0;
            for (; i + 2 <= count; i += 2)
                pair (x + i, y + i);
            if (i < count)
                y[i] = single (x[i]);
        }
    } // namespace lanes

    /** y[i] = tanh (x[i]) for count values, bit for bit, two at a time. */
    inline void tanhEach (const float* x, float* y, int count) noexcept
    {
        lanes::inPairs (
            tanhPair, [] (float v) { return detmath::tanh (v); }, x, y, count);
    }

    /** y[i] = sin (x[i]) for count values, bit for bit, two at a time. */
    inline void sinEach (const float* x, float* y, int count) noexcept
    {
        lanes::inPairs (
            sinPair, [] (float v) { return detmath::sin (v); }, x, y, count);
    }

    /** Whether the four-lane forms below can run: a processor (and system) with 256-bit
        registers and their integer operations. Chosen at run time; the build itself targets
        plain x86-64. */
    bool fourLanesAvailable() noexcept;

    /** tanhEach and sinEach four values at a time, in the four double lanes of a 256-bit
        register: each lane does the pair form's operations, so the bits are the same. Call
        only where fourLanesAvailable(). */
    void tanhEachFourWide (const float* x, float* y, int count) noexcept;
    void sinEachFourWide (const float* x, float* y, int count) noexcept;

    /** out[i] = pow (x[i], y) and out[i] = exp2 (x[i]), bit for bit: four at a time where all
        four are in the functions' common range (positive normal x and a result in the normal
        floats; an exponent inside them), the scalar function for the others. Call only where
        fourLanesAvailable(). */
    void powEachFourWide (const float* x, float y, float* out, int count) noexcept;
    void exp2EachFourWide (const float* x, float* out, int count) noexcept;

    namespace lanes
    {
        /** fourLanesAvailable(), asked once at start-up (no guarded static on the audio thread).
            Anything run before that sees false and takes the pairs: the same bits. */
        extern const bool fourWide;
    } // namespace lanes

    /** tanhEach or sinEach in the widest form the processor runs. */
    inline void tanhEachWidest (const float* x, float* y, int count) noexcept
    {
        if (lanes::fourWide)
            tanhEachFourWide (x, y, count);
        else
            tanhEach (x, y, count);
    }

    inline void sinEachWidest (const float* x, float* y, int count) noexcept
    {
        if (lanes::fourWide)
            sinEachFourWide (x, y, count);
        else
            sinEach (x, y, count);
    }

    /** out[i] = pow (x[i], y), four at a time where the processor runs them. */
    inline void powEachWidest (const float* x, float y, float* out, int count) noexcept
    {
        if (lanes::fourWide)
            powEachFourWide (x, y, out, count);
        else
            for (int i = 0; i < count; ++i)
                out[i] = detmath::pow (x[i], y);
    }

    /** out[i] = exp2 (x[i]), four at a time where the processor runs them. */
    inline void exp2EachWidest (const float* x, float* out, int count) noexcept
    {
        if (lanes::fourWide)
            exp2EachFourWide (x, out, count);
        else
            for (int i = 0; i < count; ++i)
                out[i] = detmath::exp2 (x[i]);
    }
} // namespace detmath

#pragma once

#include "engine/dsp/DeterministicMath.h"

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

        inline Floats load (const float* x) noexcept
        {
            Floats v;
            std::memcpy (&v, x, sizeof v);
            return v;
        }

        inline void store (float* y, Floats v) noexcept { std::memcpy (y, &v, sizeof v); }

        inline Doubles toDoubles (Floats x) noexcept { return __builtin_convertvector(x, Doubles); }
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
            const auto u = a * 0x1.71547652b82fep+8;
            const auto shifted = u + detail::roundingShift;
            const auto r = u - (shifted - detail::roundingShift);
            const auto scale = scaleOf (shifted);
            const auto r2 = r * r;
            const auto p = (r * 0x1.62e42fefa39efp-8 + r2 * 0x1.ebfbdff82c58fp-17)
                           + (r2 * r) * (0x1.c6b08d704a0c0p-26 + r * 0x1.3b2ab6fba4e77p-35);
            return (scale - 1.0) + scale * p;
        }

        inline Doubles sinPolynomial (Doubles r) noexcept
        {
            const auto s = r * r;
            return r
                   * (1.0
                      + s
                            * ((-0x1.555555545c0fdp-3 + s * 0x1.11110dea5f29ep-7)
                               + (s * s) * (-0x1.a013a116ee9c5p-13 + s * 0x1.6dbbee63fbd5cp-19)));
        }

        inline Doubles cosPolynomial (Doubles r) noexcept
        {
            const auto s = r * r;
            const auto s2 = s * s;
            return 1.0
                   + s
                         * ((-0x1.fffffffffe656p-2 + s * 0x1.5555555147384p-5)
                            + s2
                                  * ((-0x1.6c16badbebdc6p-10 + s * 0x1.a01291473b8dbp-16)
                                     + s2 * -0x1.247321889ea79p-22));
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
        const auto result = (FloatBits) toFloats (em1 / (em1 + 2.0));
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

        const auto xd = toDoubles ((Floats) xBits);
        const auto shifted = xd * 0x1.45f306dc9c883p-1 + detail::roundingShift;
        const auto n = shifted - detail::roundingShift;
        const auto quadrant = (DoubleBits) shifted & 3u;
        const auto r1 = xd - n * 0x1.921fb54000000p+0;
        const auto r = r1 - n * 0x1.10b4611a62633p-30;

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

    /** y[i] = tanh (x[i]) for count values, bit for bit, two at a time. */
    inline void tanhEach (const float* x, float* y, int count) noexcept
    {
        int i = 0;
        for (; i + 2 <= count; i += 2)
            tanhPair (x + i, y + i);
        if (i < count)
            y[i] = detmath::tanh (x[i]);
    }

    /** y[i] = sin (x[i]) for count values, bit for bit, two at a time. */
    inline void sinEach (const float* x, float* y, int count) noexcept
    {
        int i = 0;
        for (; i + 2 <= count; i += 2)
            sinPair (x + i, y + i);
        if (i < count)
            y[i] = detmath::sin (x[i]);
    }
} // namespace detmath

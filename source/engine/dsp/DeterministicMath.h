#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

/** Elementary functions whose results depend only on IEEE-754 double arithmetic, so a render
    gives the same bits on every x86-64 machine, whatever libm variant the C library picks at
    run time. The voices call them on the audio thread: no allocation, no state, no libm call,
    no fused multiply-add (the build has -ffp-contract=off).

    The float functions compute in double and round once at the end: at most 0.5002 ulp from
    the exact value in dense and random sweeps (so nearly always the correctly rounded float,
    never more than one step from it), over their whole range:
    - sin, tan: any finite float (large angles take an exact reduction, slower); inf or NaN
      gives NaN.
    - tanh: any float; exactly +-1 from |x| > 9.1 on.
    - exp2, exp: inf on overflow, +0 on underflow, subnormal results rounded once.
    - pow: base >= 0 only (a negative base gives NaN, whatever the exponent); pow (0, y > 0) = 0,
      pow (0, y < 0) = inf, pow (x, 0) = pow (1, y) = 1.
    The double exp is within 0.51 ulp for normal results (0.75 for subnormal ones); inf above
    709.78, 0 below -745.13.
    Everything assumes the default rounding mode (to nearest) and code built without
    contraction into fused multiply-adds: with contraction allowed the bits change. */
namespace detmath
{
    namespace detail
    {
        // Per j = 0..127: the bits of 2^(j / 128) less j << 45, and the rest of its exact value
        // relative to it.
        extern const uint64_t exp2Bits[128];
        extern const double exp2Tail[128];
        // Pairs of 1 / c and -128 log2 (1 / c) for the 128 intervals of the log2 reduction.
        extern const double log2Table[256];
        // Bits 1..224 of the fraction of 2 / pi.
        extern const uint32_t twoOverPiBits[7];

        inline uint64_t bitsOf (double x) noexcept
        {
            uint64_t b;
            std::memcpy (&b, &x, sizeof b);
            return b;
        }
        inline uint32_t bitsOf (float x) noexcept
        {
            uint32_t b;
            std::memcpy (&b, &x, sizeof b);
            return b;
        }
        inline double doubleFromBits (uint64_t b) noexcept
        {
            double x;
            std::memcpy (&x, &b, sizeof x);
            return x;
        }
        inline float floatFromBits (uint32_t b) noexcept
        {
            float x;
            std::memcpy (&x, &b, sizeof x);
            return x;
        }

        // Adding this rounds a double below 2^51 in magnitude to an integer, which then sits in
        // the low bits of the sum (round to nearest, ties to even).
        constexpr double roundingShift = 0x1.8p52;

        /** 2^(n / 128) for the integer n in the low bits of shifted, |n| < 2^18 and the result
            a normal double. The shift's own bits vanish modulo 2^64. */
        inline double scaleOf (double shifted) noexcept
        {
            const auto bits = bitsOf (shifted);
            return doubleFromBits (exp2Bits[bits & 127u] + (bits << 45));
        }

        /** 2^(u / 128) for -151 * 128 < u < 129 * 128, relative error below 2^-38: plenty for
            a float result. */
        inline double exp2ForFloat (double u) noexcept
        {
            const auto shifted = u + roundingShift;
            const auto r = u - (shifted - roundingShift); // exact, |r| <= 1/2
            const auto scale = scaleOf (shifted);
            // Estrin's scheme: shorter dependency chains than Horner's, same operations.
            const auto p = r * 0x1.62e42fefa39efp-8 + (r * r) * (0x1.ebfbdff82c58fp-17 + r * 0x1.c6b08d704a0c0p-26);
            return scale + scale * p;
        }

        /** e^(2a) - 1 for 0 <= a <= 10, with a small relative error even for tiny a. */
        inline double expm1TwiceForFloat (double a) noexcept
        {
            const auto u = a * 0x1.71547652b82fep+8; // 256 log2 (e)
            const auto shifted = u + roundingShift;
            const auto r = u - (shifted - roundingShift);
            const auto scale = scaleOf (shifted);
            const auto r2 = r * r;
            const auto p = (r * 0x1.62e42fefa39efp-8 + r2 * 0x1.ebfbdff82c58fp-17)
                           + (r2 * r) * (0x1.c6b08d704a0c0p-26 + r * 0x1.3b2ab6fba4e77p-35);
            return (scale - 1.0) + scale * p; // scale - 1 is exact; 0 when a is tiny
        }

        struct ExpReduction
        {
            double shifted; // n = round (x * 128 / ln2) in its low bits
            double r; // x - n ln2 / 128, |r| <= ln2 / 256 (a hair more on ties)
        };

        /** The high part of ln2 / 128 has 35 bits, so n times it is exact for |x| < 746. */
        inline ExpReduction reduceForExp (double x) noexcept
        {
            const auto shifted = x * 0x1.71547652b82fep+7 + roundingShift;
            const auto n = shifted - roundingShift;
            return { shifted, (x - n * 0x1.62e42fefc0000p-8) - n * -0x1.c610ca86c3899p-44 };
        }

        /** e^r - 1 plus the table's relative rest, for the double exp. */
        inline double expPolynomial (double r, double tail) noexcept
        {
            const auto r2 = r * r;
            return tail + r + r2 * (0x1p-1 + r * 0x1.5555555555555p-3)
                   + r2 * r2 * (0x1.5555555555555p-5 + r * 0x1.1111111111111p-7);
        }

        /** The double exp for |x| > 700 and NaN: overflow, results near or in the subnormals,
            underflow. */
        double expBeyondNormalRange (double x) noexcept;

        /** 128 log2 (x) for a positive finite float x (subnormals too), relative error below
            2^-37 (2^-45 away from 1) and exactly 0 at x = 1. */
        inline double log2OfFloatTimes128 (float x) noexcept
        {
            auto ix = (int32_t) bitsOf (x);
            if (ix < 0x00800000)
                ix = (int32_t) bitsOf (x * 0x1p23f) - (23 << 23);

            // x = 2^k * z with z in [0.70703125, 1.4140625), split in 128 intervals by its bits.
            constexpr int32_t offset = 0x3f350000;
            const auto tmp = ix - offset;
            const auto k = tmp >> 23; // arithmetic shift: floor for negative tmp too
            const auto mantissa = (uint32_t) tmp & 0x007fffffu;
            const auto i = mantissa >> 16;
            const auto z = (double) floatFromBits ((uint32_t) offset + mantissa);

            const auto r = z * log2Table[2 * i] - 1.0; // exact, |r| <= 2^-7
            const auto r2 = r * r;
            const auto p =
                (r * 0x1.71547652b82fep+7 + r2 * -0x1.71547652b82fep+6)
                + (r2 * r) * ((0x1.ec709dc3a03fdp+5 + r * -0x1.71547652b82fep+5) + r2 * 0x1.2776c50ef9bfep+5);
            return ((double) (k * 128) + log2Table[2 * i + 1]) + p;
        }

        // Near-minimax fits on |r| <= pi / 4 in s = r^2, relative errors below 2^-35.
        inline double sinPolynomial (double r) noexcept
        {
            const auto s = r * r;
            // r times a factor (not r plus a term) keeps the sign of a zero r.
            return r
                   * (1.0
                      + s
                            * ((-0x1.555555545c0fdp-3 + s * 0x1.11110dea5f29ep-7)
                               + (s * s) * (-0x1.a013a116ee9c5p-13 + s * 0x1.6dbbee63fbd5cp-19)));
        }

        inline double cosPolynomial (double r) noexcept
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

        struct ReducedAngle
        {
            double r; // x - quadrant * pi / 2, |r| <= pi / 4 (a hair more on ties)
            unsigned quadrant; // modulo 4
        };

        /** Exact reduction of a finite float of any size, from the bits of 2 / pi. */
        ReducedAngle reduceLargeAngle (float x) noexcept;

        /** Reduction by parts of pi / 2 for finite |x| < 2^25: the first part has 28 bits, so n
            times it is exact, and x minus that is exact too. Below 4096 one more part (81 bits
            in all) leaves an error far below a float's precision; up to 2^25 a third part does.
            Larger angles go to reduceLargeAngle. */
        inline ReducedAngle reduceAngle (float x) noexcept
        {
            const auto magnitudeBits = bitsOf (x) & 0x7fffffffu;
            if (! (magnitudeBits < 0x4c000000u)) // |x| < 2^25
                return reduceLargeAngle (x);

            const auto xd = (double) x;
            const auto shifted = xd * 0x1.45f306dc9c883p-1 + roundingShift;
            const auto n = shifted - roundingShift;
            const auto quadrant = (unsigned) (bitsOf (shifted) & 3u);
            // Positive parts: x - n * part keeps the sign of a zero x.
            const auto r1 = xd - n * 0x1.921fb54000000p+0;
            if (magnitudeBits < 0x45800000u) // |x| < 4096
                return { r1 - n * 0x1.10b4611a62633p-30, quadrant };
            return { (r1 - n * 0x1.10b4610000000p-30) - n * 0x1.a62633145c06ep-58, quadrant };
        }
    } // namespace detail

    /** 2^x for a float. Integer x gives the exact power of two. */
    inline float exp2 (float x) noexcept
    {
        if (! (x > -151.0f))
            return x != x ? x : 0.0f;
        if (x >= 128.0f)
            return std::numeric_limits<float>::infinity();
        return (float) detail::exp2ForFloat ((double) x * 128.0);
    }

    /** e^x for a float. */
    inline float exp (float x) noexcept
    {
        const auto u = (double) x * 0x1.71547652b82fep+7; // 128 log2 (e)
        if (! (u > -151.0 * 128.0))
            return x != x ? x : 0.0f;
        if (u >= 128.0 * 128.0)
            return std::numeric_limits<float>::infinity();
        return (float) detail::exp2ForFloat (u);
    }

    /** e^x for a double, within 1 ulp. */
    inline double exp (double x) noexcept
    {
        // Beyond 700 the scaled correction term itself could turn subnormal and lose bits.
        if (! ((detail::bitsOf (x) & 0x7fffffffffffffffull) <= 0x4085e00000000000ull)) // |x| <= 700
            return detail::expBeyondNormalRange (x);

        const auto reduced = detail::reduceForExp (x);
        const auto scale = detail::scaleOf (reduced.shifted);
        return scale
               + scale * detail::expPolynomial (reduced.r, detail::exp2Tail[detail::bitsOf (reduced.shifted) & 127u]);
    }

    /** x^y for x >= 0: 2^(y log2 x), both steps in double. A negative x gives NaN. */
    inline float pow (float x, float y) noexcept
    {
        constexpr auto inf = std::numeric_limits<float>::infinity();
        const auto xBits = detail::bitsOf (x);
        const auto yIsFinite = (detail::bitsOf (y) & 0x7fffffffu) < 0x7f800000u;

        if (! (xBits - 1u < 0x7f7fffffu && yIsFinite)) // x not in (0, inf) or y not finite
        {
            if (y == 0.0f || x == 1.0f)
                return 1.0f;
            if (x != x || y != y)
                return x + y;
            if (x < 0.0f)
                return std::numeric_limits<float>::quiet_NaN();
            if (x == 0.0f)
                return y > 0.0f ? 0.0f : inf;
            if (x == inf)
                return y > 0.0f ? inf : 0.0f;
            // Finite positive x with an infinite y falls through: y * log2 (x) is +-inf.
        }

        const auto u = (double) y * detail::log2OfFloatTimes128 (x);
        // One test for the common case: |u| < 2^14, results from 2^-128 to below 2^128.
        if (! ((detail::bitsOf (u) & 0x7fffffffffffffffull) < 0x40d0000000000000ull))
        {
            if (u >= 128.0 * 128.0)
                return inf;
            if (! (u > -151.0 * 128.0))
                return 0.0f;
        }
        // Just below 2^128 the double may round to inf: IEEE conversion, no check needed.
        return (float) detail::exp2ForFloat (u);
    }

    /** Hyperbolic tangent of a float: (e^2x - 1) / (e^2x + 1) on |x|, sign put back. */
    inline float tanh (float x) noexcept
    {
        const auto xBits = detail::bitsOf (x);
        const auto sign = xBits & 0x80000000u;
        const auto magnitude = detail::floatFromBits (xBits ^ sign);

        if (! (magnitude <= 10.0f))
            return magnitude > 10.0f ? detail::floatFromBits (0x3f800000u | sign) : x;

        const auto em1 = detail::expm1TwiceForFloat (magnitude);
        const auto result = (float) (em1 / (em1 + 2.0));
        return detail::floatFromBits (detail::bitsOf (result) | sign);
    }

    /** Sine of a float angle in radians. Branches on the quadrant: an oscillator's
        arguments change quadrant only every quarter period. */
    inline float sin (float x) noexcept
    {
        const auto reduced = detail::reduceAngle (x);
        const auto v =
            (reduced.quadrant & 1u) != 0 ? detail::cosPolynomial (reduced.r) : detail::sinPolynomial (reduced.r);
        return (float) ((reduced.quadrant & 2u) != 0 ? -v : v);
    }

    /** Tangent of a float angle in radians: sin / cos, or -cos / sin in odd quadrants. */
    inline float tan (float x) noexcept
    {
        using namespace detail;
        const auto reduced = reduceAngle (x);
        const auto s = bitsOf (sinPolynomial (reduced.r));
        const auto c = bitsOf (cosPolynomial (reduced.r));
        const auto odd = 0u - (uint64_t) (reduced.quadrant & 1u);
        const auto numerator = (s & ~odd) | ((c ^ 0x8000000000000000ull) & odd);
        const auto denominator = (c & ~odd) | (s & odd);
        return (float) (doubleFromBits (numerator) / doubleFromBits (denominator));
    }
} // namespace detmath

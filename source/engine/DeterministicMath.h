#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

/** Elementary functions whose results depend only on IEEE-754 double arithmetic, so a render
    gives the same bits on every x86-64 machine, whatever libm variant the C library picks at
    run time. The voices call them on the audio thread: no allocation, no state, no libm call,
    no fused multiply-add (the build has -ffp-contract=off).

    The float functions compute in double and round once at the end; they are within 1 ulp of
    the correctly rounded result (nearly always equal to it) over their whole range:
    - sin, tan: any finite float (large angles take an exact reduction, slower); inf or NaN
      gives NaN.
    - tanh: any float; exactly +-1 from |x| > 9.1 on.
    - exp2, exp: inf on overflow, +0 on underflow, subnormal results rounded once.
    - pow: base >= 0 only (a negative base gives NaN, whatever the exponent); pow (0, y > 0) = 0,
      pow (0, y < 0) = inf, pow (x, 0) = pow (1, y) = 1.
    The double exp is within 1 ulp; inf above 709.78, 0 below -745.13. */
namespace detmath
{
    namespace detail
    {
        // Pairs of 2^(j / 128) and the rest of its exact value, j = 0..127.
        extern const double exp2Table[256];
        // Pairs of 1 / c and -log2 (1 / c) for the 128 intervals of the log2 reduction.
        extern const double log2Table[256];
        // Bits 1..224 of the fraction of 2 / pi.
        extern const uint32_t twoOverPiBits[7];

        inline uint64_t bitsOf (double x) noexcept { uint64_t b; std::memcpy (&b, &x, sizeof b); return b; }
        inline uint32_t bitsOf (float x) noexcept { uint32_t b; std::memcpy (&b, &x, sizeof b); return b; }
        inline double doubleFromBits (uint64_t b) noexcept { double x; std::memcpy (&x, &b, sizeof x); return x; }
        inline float floatFromBits (uint32_t b) noexcept { float x; std::memcpy (&x, &b, sizeof x); return x; }

        // Adding this rounds a double below 2^51 in magnitude to an integer, which then sits in
        // the low bits of the sum (round to nearest, ties to even).
        constexpr double roundingShift = 0x1.8p52;

        /** 2^t for -151 < t < 129, relative error below 2^-49: enough for any float result. */
        inline double exp2ForFloat (double t) noexcept
        {
            const auto shifted = t * 128.0 + roundingShift;
            const auto shiftedBits = bitsOf (shifted);
            const auto r = t - (shifted - roundingShift) * 0x1p-7; // exact, |r| <= 1/256
            const auto j = (unsigned) (shiftedBits & 127u);
            // The shift's own bits vanish modulo 2^64, leaving floor (n / 128) in the exponent.
            const auto scale = doubleFromBits (bitsOf (exp2Table[2 * j]) + ((shiftedBits >> 7) << 52));
            const auto p = r * (0x1.62e42fefa39efp-1 + r * (0x1.ebfbdff82c58fp-3
                              + r * (0x1.c6b08d704a0c0p-5 + r * 0x1.3b2ab6fba4e77p-7)));
            return scale + scale * p;
        }

        /** e^(2a) - 1 for 0 <= a <= 10, with a small relative error even for tiny a. */
        inline double expm1TwiceForFloat (double a) noexcept
        {
            const auto t = a * 0x1.71547652b82fep+1; // 2 log2 (e)
            const auto shifted = t * 128.0 + roundingShift;
            const auto shiftedBits = bitsOf (shifted);
            const auto r = t - (shifted - roundingShift) * 0x1p-7;
            const auto j = (unsigned) (shiftedBits & 127u);
            const auto scale = doubleFromBits (bitsOf (exp2Table[2 * j]) + ((shiftedBits >> 7) << 52));
            const auto p = r * (0x1.62e42fefa39efp-1 + r * (0x1.ebfbdff82c58fp-3
                              + r * (0x1.c6b08d704a0c0p-5 + r * 0x1.3b2ab6fba4e77p-7)));
            return (scale - 1.0) + scale * p; // scale - 1 is exact; 0 when a is tiny
        }

        /** log2 (x) for a positive finite float x (subnormals too), relative error near 2^-45
            and exact 0 at x = 1. */
        inline double log2OfFloat (float x) noexcept
        {
            auto ix = (int32_t) bitsOf (x);
            if (ix < 0x00800000)
                ix = (int32_t) bitsOf (x * 0x1p23f) - (23 << 23);

            // x = 2^k * z with z in [0.70703125, 1.4140625), split in 128 intervals by its bits.
            constexpr int32_t offset = 0x3f350000;
            const auto tmp = ix - offset;
            const auto mantissa = (uint32_t) tmp & 0x007fffffu;
            const auto k = (tmp - (int32_t) mantissa) / (1 << 23);
            const auto i = mantissa >> 16;
            const auto z = (double) floatFromBits ((uint32_t) offset + mantissa);

            const auto r = z * log2Table[2 * i] - 1.0; // exact, |r| <= 2^-7
            const auto p = r * (0x1.71547652b82fep+0 + r * (-0x1.71547652b82fep-1
                              + r * (0x1.ec709dc3a03fdp-2 + r * (-0x1.71547652b82fep-2
                              + r * (0x1.2776c50ef9bfep-2 + r * -0x1.ec709dc3a03fdp-3)))));
            return ((double) k + log2Table[2 * i + 1]) + p;
        }

        /** Rounds to float; values too large for a float give inf rather than an out-of-range
            conversion. */
        inline float toFloat (double y) noexcept
        {
            return y < 0x1.ffffffp127 ? (float) y : std::numeric_limits<float>::infinity();
        }

        inline double sinPolynomial (double r) noexcept
        {
            const auto s = r * r;
            // r times a factor (not r plus a term) keeps the sign of a zero r.
            return r * (1.0 + s * (-0x1.5555555555555p-3 + s * (0x1.1111111111111p-7
                       + s * (-0x1.a01a01a01a01ap-13 + s * (0x1.71de3a556c734p-19
                       + s * (-0x1.ae64567f544e4p-26 + s * 0x1.6124613a86d09p-33))))));
        }

        inline double cosPolynomial (double r) noexcept
        {
            const auto s = r * r;
            return 1.0 + s * (-0x1.0000000000000p-1 + s * (0x1.5555555555555p-5
                       + s * (-0x1.6c16c16c16c17p-10 + s * (0x1.a01a01a01a01ap-16
                       + s * (-0x1.27e4fb7789f5cp-22 + s * (0x1.1eed8eff8d898p-29
                       + s * -0x1.93974a8c07c9dp-37))))));
        }

        struct ReducedAngle
        {
            double r;          // x - quadrant * pi / 2, |r| <= pi / 4 (a hair more on ties)
            unsigned quadrant; // modulo 4
        };

        /** Exact reduction of a finite float of any size, from the bits of 2 / pi. */
        ReducedAngle reduceLargeAngle (float x) noexcept;

        /** Reduction by a three-part pi / 2 for finite |x| < 2^25 (every product exact or
            rounded far below a float's precision); larger angles go to reduceLargeAngle. */
        inline ReducedAngle reduceAngle (float x) noexcept
        {
            if (! ((bitsOf (x) & 0x7fffffffu) < 0x4c000000u)) // |x| < 2^25
                return reduceLargeAngle (x);

            const auto xd = (double) x;
            const auto shifted = xd * 0x1.45f306dc9c883p-1 + roundingShift;
            const auto n = shifted - roundingShift;
            // Positive parts: x - n * part keeps the sign of a zero x.
            const auto r = ((xd - n * 0x1.921fb54000000p+0) - n * 0x1.10b4610000000p-30)
                           - n * 0x1.a62633145c06ep-58;
            return { r, (unsigned) (bitsOf (shifted) & 3u) };
        }
    } // namespace detail

    /** 2^x for a float. Integer x gives the exact power of two. */
    inline float exp2 (float x) noexcept
    {
        if (! (x > -151.0f))
            return x != x ? x : 0.0f;
        if (x >= 128.0f)
            return std::numeric_limits<float>::infinity();
        return (float) detail::exp2ForFloat (x);
    }

    /** e^x for a float. */
    inline float exp (float x) noexcept
    {
        const auto t = (double) x * 0x1.71547652b82fep+0; // log2 (e)
        if (! (t > -151.0))
            return x != x ? x : 0.0f;
        if (t >= 128.0)
            return std::numeric_limits<float>::infinity();
        return (float) detail::exp2ForFloat (t);
    }

    /** e^x for a double, within 1 ulp. */
    double exp (double x) noexcept;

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

        const auto t = (double) y * detail::log2OfFloat (x);
        if (! (t > -151.0))
            return 0.0f;
        if (t >= 128.0)
            return inf;
        return detail::toFloat (detail::exp2ForFloat (t));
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

    /** Sine of a float angle in radians. */
    inline float sin (float x) noexcept
    {
        const auto reduced = detail::reduceAngle (x);
        const auto v = (reduced.quadrant & 1u) != 0 ? detail::cosPolynomial (reduced.r)
                                                    : detail::sinPolynomial (reduced.r);
        return (float) ((reduced.quadrant & 2u) != 0 ? -v : v);
    }

    /** Tangent of a float angle in radians. */
    inline float tan (float x) noexcept
    {
        const auto reduced = detail::reduceAngle (x);
        const auto s = detail::sinPolynomial (reduced.r);
        const auto c = detail::cosPolynomial (reduced.r);
        return (float) ((reduced.quadrant & 1u) != 0 ? -c / s : s / c);
    }
} // namespace detmath

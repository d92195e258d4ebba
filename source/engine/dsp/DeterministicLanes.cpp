/*
 * Computes tanh, sin, pow and exp2 over float arrays four values at a time, in double precision,
 * on x86-64 processors with AVX2. The FourWide functions walk the array in groups of four and
 * leave the remainder, and pow or exp2 groups outside the fast range, to the narrower functions.
 * Each quad rounds its scaled argument to a table step or a quarter turn and evaluates a
 * polynomial on what is left. Builds without the wide code get the same function names over
 * narrower loops, so callers need no build switch.
 */
#include "engine/dsp/DeterministicLanes.h"

namespace
{
    constexpr detmath::lanes::Doubles both (double c) noexcept { return detmath::lanes::Doubles { c, c }; }
} // namespace

// The same literals as the scalar functions in DeterministicMath.h; the lane tests compare the
// results bit for bit, so a digit out of place here shows there.
const detmath::lanes::Constants detmath::lanes::constants {
    both (1.0),
    both (2.0),
    both (detail::roundingShift),
    both (0x1.45f306dc9c883p-1),
    both (0x1.921fb54000000p+0),
    both (0x1.10b4611a62633p-30),
    both (-0x1.555555545c0fdp-3),
    both (0x1.11110dea5f29ep-7),
    both (-0x1.a013a116ee9c5p-13),
    both (0x1.6dbbee63fbd5cp-19),
    both (-0x1.fffffffffe656p-2),
    both (0x1.5555555147384p-5),
    both (-0x1.6c16badbebdc6p-10),
    both (0x1.a01291473b8dbp-16),
    both (-0x1.247321889ea79p-22),
    both (0x1.71547652b82fep+8),
    both (0x1.62e42fefa39efp-8),
    both (0x1.ebfbdff82c58fp-17),
    both (0x1.c6b08d704a0c0p-26),
    both (0x1.3b2ab6fba4e77p-35),
};

#if defined(__GNUC__) && defined(__x86_64__)
#define THRUMWELL_FOUR_LANES 1
#else
#define THRUMWELL_FOUR_LANES 0
#endif

bool detmath::fourLanesAvailable() noexcept
{
#if THRUMWELL_FOUR_LANES
    // Checks the operating system's support for the wide registers too; may run before the
    // runtime's own initialisation.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

// Set during static initialisation; a static object initialised earlier would still read false. In
// a build with the wide code, the FourWide functions must not be called where this is false, since
// the processor would lack their instructions.
const bool detmath::lanes::fourWide = detmath::fourLanesAvailable();

#if THRUMWELL_FOUR_LANES
namespace
{
    // The pair forms' arithmetic, four lanes wide. Everything is inlined into the two functions
    // below, which are built for 256-bit registers, so no such vector crosses a call built for
    // plain x86-64. Nothing is fused: the build never contracts a multiply and an add.
    using Doubles = double __attribute__ ((vector_size (32)));
    using DoubleBits = uint64_t __attribute__ ((vector_size (32)));
    using Floats = float __attribute__ ((vector_size (16)));
    using FloatBits = uint32_t __attribute__ ((vector_size (16)));

#define THRUMWELL_WIDE __attribute__ ((target ("avx2"), always_inline)) inline

    /** A constant of the pair forms in all four lanes. */
    THRUMWELL_WIDE Doubles all (const detmath::lanes::Doubles& pair) noexcept
    {
        return Doubles { pair[0], pair[0], pair[0], pair[0] };
    }

    THRUMWELL_WIDE Floats load (const float* x) noexcept
    {
        Floats v;
        std::memcpy (&v, x, sizeof v);
        return v;
    }

    THRUMWELL_WIDE void store (float* y, Floats v) noexcept { std::memcpy (y, &v, sizeof v); }

    // Builds 2^(n/128), where n is the integer that the rounding shift left in the low bits of
    // shifted. The low 7 bits pick the table entry, and the shift by 45 moves bit 7 to bit 52, the
    // lowest exponent bit, so whole octaves are added as integers. For n = 369 the entry is 113
    // and the exponent grows by 2.
    THRUMWELL_WIDE Doubles scaleOf (Doubles shifted) noexcept
    {
        const auto bits = (DoubleBits) shifted;
        const DoubleBits table { detmath::detail::exp2Bits[bits[0] & 127u], detmath::detail::exp2Bits[bits[1] & 127u],
                                 detmath::detail::exp2Bits[bits[2] & 127u], detmath::detail::exp2Bits[bits[3] & 127u] };
        return (Doubles) (table + (bits << 45));
    }

    // Gives e^(2a) - 1. The argument becomes steps of 1/128 octave, split into the nearest whole
    // step and a remainder r of at most about half a step: a = 1 gives u = 369.33, so step 369 and
    // r = 0.33.
    THRUMWELL_WIDE Doubles expm1TwiceForFloat (Doubles a) noexcept
    {
        const auto& k = detmath::lanes::constants;
        const auto u = a * all (k.twiceLog2e);
        const auto shifted = u + all (k.roundingShift);
        const auto r = u - (shifted - all (k.roundingShift));
        const auto scale = scaleOf (shifted);
        const auto r2 = r * r;
        const auto p = (r * all (k.exp1) + r2 * all (k.exp2)) + (r2 * r) * (all (k.exp3) + r * all (k.exp4));
        // Taking 1 from scale first keeps small results accurate: near a = 0 scale is 1, the
        // difference vanishes and the polynomial's part remains with its full precision.
        return (scale - all (k.one)) + scale * p;
    }

    // The grouping is part of the result: regrouping the terms changes the rounding and can break
    // the bit-for-bit match with the pair form.
    THRUMWELL_WIDE Doubles sinPolynomial (Doubles r) noexcept
    {
        const auto& k = detmath::lanes::constants;
        const auto s = r * r;
        return r
               * (all (k.one) + s * ((all (k.sin1) + s * all (k.sin2)) + (s * s) * (all (k.sin3) + s * all (k.sin4))));
    }

    THRUMWELL_WIDE Doubles cosPolynomial (Doubles r) noexcept
    {
        const auto& k = detmath::lanes::constants;
        const auto s = r * r;
        const auto s2 = s * s;
        return all (k.one)
               + s * ((all (k.cos1) + s * all (k.cos2)) + s2 * ((all (k.cos3) + s * all (k.cos4)) + s2 * all (k.cos5)));
    }

    /** detmath::tanhPair for four values. */
    THRUMWELL_WIDE void tanhQuad (const float* x, float* y) noexcept
    {
        // Works on the magnitude and puts the sign back at the end, so -0 stays -0. Both
        // comparisons fail for a NaN, which leaves it to notNumber alone.
        const auto xBits = (FloatBits) load (x);
        const auto sign = xBits & 0x80000000u;
        const auto magnitude = (Floats) (xBits ^ sign);
        const auto inside = (FloatBits) (magnitude <= 10.0f);
        const auto above = (FloatBits) (magnitude > 10.0f);
        const auto notNumber = ~(inside | above);

        // Lanes outside the range compute with 0 and are masked away below. With em1 = e^(2x) - 1,
        // tanh(x) is em1 / (em1 + 2).
        const auto em1 =
            expm1TwiceForFloat (__builtin_convertvector((Floats) ((FloatBits) magnitude & inside), Doubles));
        const auto result =
            (FloatBits) __builtin_convertvector(em1 / (em1 + all (detmath::lanes::constants.two)), Floats);
        // Above 10 the result is exactly 1, the float nearest to the true value, so -20 gives -1.
        // A NaN returns with its own bits.
        store (y, (Floats) ((((result & inside) | (above & 0x3f800000u)) | sign) | (xBits & notNumber)));
    }

    /** detmath::sinPair for four values. */
    THRUMWELL_WIDE void sinQuad (const float* x, float* y) noexcept
    {
        const auto xBits = (FloatBits) load (x);
        const auto magnitudeBits = xBits & 0x7fffffffu;

        // The reduction below serves magnitudes under 4096. One lane beyond that, or an infinity
        // or NaN, whose bits compare higher still, sends all four through the pair form.
        if (! (magnitudeBits[0] < 0x45800000u && magnitudeBits[1] < 0x45800000u && magnitudeBits[2] < 0x45800000u
               && magnitudeBits[3] < 0x45800000u))
        {
            detmath::sinPair (x, y);
            detmath::sinPair (x + 2, y + 2);
            return;
        }

        const auto& k = detmath::lanes::constants;
        const auto xd = __builtin_convertvector((Floats) xBits, Doubles);
        // n is the nearest count of quarter turns, and its low two bits are the quadrant. For x =
        // 3, n is 2 and r is 3 - pi = -0.1416; quadrant 2 negates the sine, giving 0.1411.
        const auto shifted = xd * all (k.twoOverPi) + all (k.roundingShift);
        const auto n = shifted - all (k.roundingShift);
        const auto quadrant = (DoubleBits) shifted & 3u;
        // Pi/2 is taken off in two parts. The first ends in zero bits, so n times it is exact in
        // this range, and the second supplies the digits it lacks.
        const auto r1 = xd - n * all (k.halfPiPart1);
        const auto r = r1 - n * all (k.halfPiPart2);

        const auto odd = quadrant & 1u;
        Doubles v;

        // Mixed lanes need both polynomials and a mask; when they agree, one polynomial is enough
        // and gives the same bits.
        if (odd[0] != odd[1] || odd[0] != odd[2] || odd[0] != odd[3])
        {
            const auto takeCos = 0u - odd;
            v = (Doubles) (((DoubleBits) cosPolynomial (r) & takeCos) | ((DoubleBits) sinPolynomial (r) & ~takeCos));
        }
        else
        {
            v = odd[0] != 0 ? cosPolynomial (r) : sinPolynomial (r);
        }

        // Bit 1 of the quadrant moves to bit 63, the sign of a double.
        store (y, __builtin_convertvector((Doubles) ((DoubleBits) v ^ ((quadrant & 2u) << 62)), Floats));
    }

    using Ints = int32_t __attribute__ ((vector_size (16)));

    THRUMWELL_WIDE Doubles splat (double c) noexcept { return Doubles { c, c, c, c }; }

    /** detail::exp2ForFloat in four lanes. */
    THRUMWELL_WIDE Doubles exp2ForFloat (Doubles u) noexcept
    {
        const auto shift = splat (detmath::detail::roundingShift);
        const auto shifted = u + shift;
        const auto r = u - (shifted - shift);
        const auto scale = scaleOf (shifted);
        const auto p = r * splat (0x1.62e42fefa39efp-8)
                       + (r * r) * (splat (0x1.ebfbdff82c58fp-17) + r * splat (0x1.c6b08d704a0c0p-26));
        return scale + scale * p;
    }

    /** True when every lane's |u| is below 2^14: pow's common case. */
    THRUMWELL_WIDE bool allInsideExp2Range (Doubles u) noexcept
    {
        // Compared as integers, so infinities and NaNs, whose bits are larger, fail too. The limit
        // keeps 2^(u/128) between 2^-128 and 2^128.
        const auto magnitude = (DoubleBits) u & 0x7fffffffffffffffull;
        return magnitude[0] < 0x40d0000000000000ull && magnitude[1] < 0x40d0000000000000ull
               && magnitude[2] < 0x40d0000000000000ull && magnitude[3] < 0x40d0000000000000ull;
    }

    /** detmath::pow for four x and a finite y, when all four x are positive normal floats and
        every result is in pow's common case; false (nothing written) otherwise. */
    THRUMWELL_WIDE bool powQuad (const float* x, float y, float* out) noexcept
    {
        const auto xBits = (FloatBits) load (x);
        // The subtraction wraps, so one unsigned comparison per lane rejects zeros, subnormals,
        // negatives, infinities and NaNs.
        const auto normal = xBits - 0x00800000u;

        if (! (normal[0] < 0x7f000000u && normal[1] < 0x7f000000u && normal[2] < 0x7f000000u
               && normal[3] < 0x7f000000u))
            return false;

        // detail::log2OfFloatTimes128, lane by lane.
        constexpr int32_t offset = 0x3f350000;
        // Splits x into 2^k * z, with z from about 0.707 to 1.414. For x = 8, k is 3, i is 75 and
        // z is 1. The lanes must be signed for the shift, so that x = 0.5 gives k = -1.
        const auto tmp = (Ints) xBits - offset;
        const auto k = tmp >> 23;
        const auto mantissa = (FloatBits) tmp & 0x007fffffu;
        const auto i = mantissa >> 16;
        const auto z = __builtin_convertvector((Floats) (mantissa + (uint32_t) offset), Doubles);
        const auto* table = detmath::detail::log2Table;
        const Doubles scales { table[2 * i[0]], table[2 * i[1]], table[2 * i[2]], table[2 * i[3]] };
        const Doubles logs { table[2 * i[0] + 1], table[2 * i[1] + 1], table[2 * i[2] + 1], table[2 * i[3] + 1] };

        const auto r = z * scales - splat (1.0);
        const auto r2 = r * r;
        const auto p = (r * splat (0x1.71547652b82fep+7) + r2 * splat (-0x1.71547652b82fep+6))
                       + (r2 * r)
                             * ((splat (0x1.ec709dc3a03fdp+5) + r * splat (-0x1.71547652b82fep+5))
                                + r2 * splat (0x1.2776c50ef9bfep+5));
        const auto log2Times128 = (__builtin_convertvector(k * 128, Doubles) + logs) + p;

        // For x = 8 and y = 0.5 this is 384 * 0.5 = 192, and 2^(192/128) is 2.828.
        const auto u = splat ((double) y) * log2Times128;
        if (! allInsideExp2Range (u))
            return false;

        store (out, __builtin_convertvector(exp2ForFloat (u), Floats));
        return true;
    }

    /** detmath::exp2 for four x, when all four lie in (-151, 128); false otherwise. */
    THRUMWELL_WIDE bool exp2Quad (const float* x, float* out) noexcept
    {
        // A NaN fails both comparisons, so its group is declined as well.
        const auto v = load (x);
        const auto inside = (FloatBits) (v > -151.0f) & (FloatBits) (v < 128.0f);

        if (! (inside[0] != 0 && inside[1] != 0 && inside[2] != 0 && inside[3] != 0))
            return false;

        store (out,
               __builtin_convertvector(exp2ForFloat (__builtin_convertvector(v, Doubles) * splat (128.0)), Floats));
        return true;
    }

#undef THRUMWELL_WIDE
} // namespace

__attribute__ ((target ("avx2"))) void detmath::tanhEachFourWide (const float* x, float* y, int count) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        tanhQuad (x + i, y + i);
    tanhEach (x + i, y + i, count - i);
}

__attribute__ ((target ("avx2"))) void detmath::sinEachFourWide (const float* x, float* y, int count) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        sinQuad (x + i, y + i);
    sinEach (x + i, y + i, count - i);
}
__attribute__ ((target ("avx2"))) void detmath::powEachFourWide (const float* x, float y, float* out,
                                                                 int count) noexcept
{
    const auto yIsFinite = (detail::bitsOf (y) & 0x7fffffffu) < 0x7f800000u;
    int i = 0;

    // powQuad writes nothing when it declines, so the scalar loop still finds its four inputs even
    // if out is the same array as x.
    for (; i + 4 <= count; i += 4)
        if (! (yIsFinite && powQuad (x + i, y, out + i)))
            for (int j = i; j < i + 4; ++j)
                out[j] = detmath::pow (x[j], y);

    for (; i < count; ++i)
        out[i] = detmath::pow (x[i], y);
}

__attribute__ ((target ("avx2"))) void detmath::exp2EachFourWide (const float* x, float* out, int count) noexcept
{
    int i = 0;

    for (; i + 4 <= count; i += 4)
        if (! exp2Quad (x + i, out + i))
            for (int j = i; j < i + 4; ++j)
                out[j] = detmath::exp2 (x[j]);

    for (; i < count; ++i)
        out[i] = detmath::exp2 (x[i]);
}
#else
void detmath::powEachFourWide (const float* x, float y, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = detmath::pow (x[i], y);
}

void detmath::exp2EachFourWide (const float* x, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = detmath::exp2 (x[i]);
}

void detmath::tanhEachFourWide (const float* x, float* y, int count) noexcept { tanhEach (x, y, count); }
void detmath::sinEachFourWide (const float* x, float* y, int count) noexcept { sinEach (x, y, count); }
#endif

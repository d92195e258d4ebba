/*
 * Checks the detmath functions in three ways: their error against the long double library
 * functions, their exact results at edge arguments, and hashes of their result bits. An error
 * sweep takes a table row through sweepArguments and ulpError to one worst error per row. A golden
 * test takes evenly spaced arguments through the function and an FNV-1a hash to a recorded number.
 * The error tests accept another rounding within their bound, while the hash tests react to a
 * single changed bit.
 */
#include "engine/dsp/DeterministicMath.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
    using FloatFunction = float (*) (float);
    using Reference = long double (*) (long double);

    /** Error of a float result in units of the float spacing at the long double reference. */
    double ulpError (float result, long double reference)
    {
        // An infinity has no finite distance to measure: matching infinities count as no error,
        // and one on a single side counts as infinitely wrong, which breaks the bound.
        if (std::isinf (reference) || std::isinf (result))
            return result == reference ? 0.0 : std::numeric_limits<double>::infinity();

        int exponent = 0;
        std::frexp (reference, &exponent);
        // frexp gives a fraction in [0.5, 1), so with 24 significant bits the float spacing is
        // 2^(exponent - 24): for 1.0 the exponent is 1 and the spacing 2^-23. Among the subnormals
        // it stops shrinking at 2^-149.
        const auto spacing = std::ldexp (1.0L, std::max (exponent - 24, -149));
        return (double) (std::fabs ((long double) result - reference) / spacing);
    }

    // The same measure for 53-bit doubles, whose spacing bottoms out at 2^-1074. Infinities have
    // no branch here, so callers must keep to arguments with finite results.
    double ulpErrorOfDouble (double result, long double reference)
    {
        int exponent = 0;
        std::frexp (reference, &exponent);
        const auto spacing = std::ldexp (1.0L, std::max (exponent - 53, -1074));
        return (double) (std::fabs ((long double) result - reference) / spacing);
    }

    /** Arguments of a sweep: evenly spaced points over [low, high] and random ones in it. */
    std::vector<float> sweepArguments (float low, float high, int count, uint32_t seed)
    {
        std::vector<float> arguments;
        arguments.reserve ((size_t) count * 2);
        // Dividing by count - 1 brings the last point to high, so count must be at least 2.
        for (int i = 0; i < count; ++i)
            arguments.push_back (low + (high - low) * (float) ((double) i / (count - 1)));

        // The standard fixes mt19937's numbers for a seed but not how uniform_real_distribution
        // uses them, so these arguments may differ between standard libraries.
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (low, high);
        for (int i = 0; i < count; ++i)
            arguments.push_back (uniform (random));
        return arguments;
    }

    // 64-bit FNV-1a over the bit patterns, so 0 and -0 hash differently although they compare
    // equal. The order of the values counts too.
    uint64_t fnv1a (const std::vector<float>& values)
    {
        uint64_t hash = 0xcbf29ce484222325ull;
        for (auto v : values)
        {
            uint32_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            for (int byte = 0; byte < 4; ++byte)
            {
                // Taking the bytes by shifting, lowest first, keeps the hash independent of the
                // machine's byte order.
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 0x100000001b3ull;
            }
        }
        return hash;
    }

    // The tables hold pointers to functions of one argument, so these fix the other argument of
    // pow. The fixed numbers are exact in float, so the function and its reference compute the
    // same power.
    float powOneAndAHalf (float x) { return detmath::pow (x, 1.5f); }
    long double powOneAndAHalfReference (long double x) { return powl (x, 1.5L); }
    float powOfTen (float x) { return detmath::pow (10.0f, x); }
    long double powOfTenReference (long double x) { return powl (10.0L, x); }
    float powThreeAndAQuarter (float x) { return detmath::pow (x, 3.25f); }
    long double powThreeAndAQuarterReference (long double x) { return powl (x, 3.25L); }
    // The exponent is -17, not one seventeenth.
    float powSeventeenth (float x) { return detmath::pow (x, -17.0f); }
    long double powSeventeenthReference (long double x) { return powl (x, -17.0L); }

    // The label becomes part of the test's name, so it must be unique among the rows and hold just
    // letters, digits and underscores.
    struct SweepCase
    {
        std::string label;
        FloatFunction function;
        Reference reference;
        float low, high;
    };

    // GoogleTest describes a parameter through this operator, which it finds because it shares the
    // type's namespace.
    std::ostream& operator<< (std::ostream& os, const SweepCase& c) { return os << c.label; }

    // The ranges reach the ends of the float range without overflowing. Exp2 starts at -150.5, for
    // instance: 2^-150.5 is about 0.35 of the smallest float, 2^-149, so the right result is 0 and
    // it scores an error of 0.35.
    const SweepCase sweepCases[] = {
        { "SinOverTwoTurns", detmath::sin, sinl, -12.6f, 12.6f },
        { "SinNearZero", detmath::sin, sinl, -1.0e-3f, 1.0e-3f },
        { "SinOfThousandsOfRadians", detmath::sin, sinl, -1.0e4f, 1.0e4f },
        { "SinOfMillionsOfRadians", detmath::sin, sinl, -3.0e7f, 3.0e7f },
        { "SinOfHugeAngles", detmath::sin, sinl, 1.0e30f, 3.0e38f },
        { "TanBelowTheFilterLimit", detmath::tan, tanl, 0.0f, 1.4138f },
        { "TanOverTwoTurns", detmath::tan, tanl, -12.6f, 12.6f },
        { "TanOfThousandsOfRadians", detmath::tan, tanl, -1.0e4f, 1.0e4f },
        { "TanhOverTheKnee", detmath::tanh, tanhl, -10.0f, 10.0f },
        { "TanhNearZero", detmath::tanh, tanhl, -1.0e-2f, 1.0e-2f },
        { "TanhTowardsSaturation", detmath::tanh, tanhl, 6.0f, 12.0f },
        { "Exp2OverTheFloatRange", detmath::exp2, exp2l, -150.5f, 127.99f },
        { "Exp2NearZero", detmath::exp2, exp2l, -1.0f / 64.0f, 1.0f / 64.0f },
        { "ExpOverTheFloatRange", detmath::exp, expl, -104.0f, 88.72f },
        { "ExpNearZero", detmath::exp, expl, -0.01f, 0.01f },
        { "PowOneAndAHalfOfVelocity", powOneAndAHalf, powOneAndAHalfReference, 0.0f, 1.0f },
        { "PowOfTenOverTheDecibelRange", powOfTen, powOfTenReference, -5.0f, 2.0f },
        { "PowThreeAndAQuarterOfSmallBases", powThreeAndAQuarter, powThreeAndAQuarterReference, 1.0e-10f, 1.0e-3f },
        { "PowMinusSeventeenth", powSeventeenth, powSeventeenthReference, 0.01f, 100.0f },
    };

    class DeterministicMathSweep : public ::testing::TestWithParam<SweepCase>
    {};
} // namespace

// A correctly rounded result is at most 0.5 units off. The extra 0.01 admits the farther of two
// floats just where the reference lies almost midway between them.
TEST_P (DeterministicMathSweep, StaysWithinHalfAnUlpAndAHair)
{
    const auto& c = GetParam();
    double worst = 0.0;
    float worstArgument = 0.0f;
    // 131072 even points and as many random ones, 262144 arguments for each row.
    for (auto x : sweepArguments (c.low, c.high, 1 << 17, 42))
    {
        const auto error = ulpError (c.function (x), c.reference (x));
        if (! (error <= worst))
        {
            worst = error;
            worstArgument = x;
        }
    }
    // Stores the worst error in the test report, for passing runs as well.
    RecordProperty ("max_ulp", std::to_string (worst));
    EXPECT_LT (worst, 0.51) << "at x = " << worstArgument;
}

INSTANTIATE_TEST_SUITE_P (Functions, DeterministicMathSweep, ::testing::ValuesIn (sweepCases),
                          [] (const auto& caseInfo) { return caseInfo.param.label; });

TEST (DeterministicMath, PowStaysWithinHalfAnUlpAndAHairOverBasesAndExponents)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> logBase (-30.0f, 30.0f), exponent (-12.0f, 12.0f);
    double worst = 0.0;
    for (int i = 0; i < (1 << 18); ++i)
    {
        // Drawing the logarithm spreads the bases evenly over the powers of two from 2^-30 to
        // 2^30. The library's rounding here does not matter, as both sides get the same x.
        const auto x = std::exp2 (logBase (random));
        const auto y = exponent (random);
        const auto reference = powl ((long double) x, (long double) y);
        // The exponent of the result can reach 30 * 12 = 360, far outside the floats: 2^20 to the
        // power 10 is 2^200 and is skipped. The lower limit lies a little under the smallest
        // float, about 1.4e-45.
        if (reference > (long double) std::numeric_limits<float>::max() || reference < 1.0e-45L)
            continue;
        worst = std::max (worst, ulpError (detmath::pow (x, y), reference));
    }
    EXPECT_LT (worst, 0.51);
}

TEST (DeterministicMath, DoubleExpStaysWithinOneUlp)
{
    std::mt19937_64 random (3);
    // The wide range stays just inside the arguments whose exp is a finite, nonzero double. The
    // narrow ones, scaled down further in the loop, test results close to 1.
    std::uniform_real_distribution<double> wide (-745.0, 709.7), narrow (-1.0, 1.0);
    double worst = 0.0;
    for (int i = 0; i < (1 << 18); ++i)
    {
        for (auto x : { wide (random), narrow (random), narrow (random) * 1.0e-6 })
            worst = std::max (worst, ulpErrorOfDouble (detmath::exp (x), expl ((long double) x)));
    }
    // Looser than the float bound: the result may be either of the two doubles around the
    // reference, not necessarily the nearer.
    EXPECT_LT (worst, 1.0);
}

TEST (DeterministicMath, GivesExactValuesAtTheEdges)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    EXPECT_EQ (detmath::tanh (20.0f), 1.0f);
    EXPECT_EQ (detmath::tanh (-20.0f), -1.0f);
    EXPECT_EQ (detmath::tanh (inf), 1.0f);
    EXPECT_EQ (detmath::tanh (-inf), -1.0f);
    // -0.0f == 0.0f holds, so an equality check could not see a lost sign.
    EXPECT_TRUE (std::signbit (detmath::tanh (-0.0f)));
    EXPECT_TRUE (std::isnan (detmath::tanh (nan)));

    // Each power of two from the smallest subnormal to the largest exponent is a float itself, so
    // no rounding error is allowed.
    for (int k = -149; k <= 127; ++k)
        EXPECT_EQ (detmath::exp2 ((float) k), std::ldexp (1.0f, k)) << k;
    EXPECT_EQ (detmath::exp2 (128.0f), inf);
    // 2^-150 is exactly half the smallest float, and the tie goes to the even neighbour, 0.
    EXPECT_EQ (detmath::exp2 (-150.0f), 0.0f);
    EXPECT_EQ (detmath::exp2 (-inf), 0.0f);
    EXPECT_EQ (detmath::exp (0.0f), 1.0f);
    EXPECT_EQ (detmath::exp (89.0f), inf);
    EXPECT_EQ (detmath::exp (-200.0f), 0.0f);
    EXPECT_TRUE (std::isnan (detmath::exp (nan)));

    EXPECT_EQ (detmath::exp (0.0), 1.0);
    EXPECT_EQ (detmath::exp (710.0), std::numeric_limits<double>::infinity());
    // The smallest double is about 4.9e-324. exp(-746) is about 1.0e-324, under half of it, and
    // rounds to 0; exp(-745) is about 2.8e-324, over half, and must stay above 0.
    EXPECT_EQ (detmath::exp (-746.0), 0.0);
    EXPECT_GT (detmath::exp (-745.0), 0.0);
    EXPECT_TRUE (std::isnan (detmath::exp (std::numeric_limits<double>::quiet_NaN())));

    for (auto x : { 1.0e-40f, 1.0e-10f, 0.3f, 1.0f, 2.0f, 3.0f, 10.0f, 12345.678f, 3.0e38f })
    {
        // The power 1 must return the base bit for bit, from a subnormal up to nearly the largest
        // float.
        EXPECT_EQ (detmath::pow (x, 1.0f), x) << x;
        EXPECT_EQ (detmath::pow (x, 0.0f), 1.0f) << x;
    }
    EXPECT_EQ (detmath::pow (0.0f, 0.5f), 0.0f);
    EXPECT_EQ (detmath::pow (0.0f, 3.0f), 0.0f);
    EXPECT_EQ (detmath::pow (0.0f, -1.0f), inf);
    EXPECT_EQ (detmath::pow (1.0f, inf), 1.0f);
    EXPECT_EQ (detmath::pow (0.5f, inf), 0.0f);
    EXPECT_EQ (detmath::pow (2.0f, 200.0f), inf);
    EXPECT_EQ (detmath::pow (2.0f, -200.0f), 0.0f);
    EXPECT_EQ (detmath::pow (4.0f, 0.5f), 2.0f);
    EXPECT_EQ (detmath::pow (3.0f, 2.0f), 9.0f);
    EXPECT_EQ (detmath::pow (10.0f, 2.0f), 100.0f);
    // Differs from std::pow, which gives 4 here: this negative base yields NaN even with a whole
    // exponent.
    EXPECT_TRUE (std::isnan (detmath::pow (-2.0f, 2.0f)));

    EXPECT_EQ (detmath::sin (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (detmath::sin (-0.0f)));
    EXPECT_EQ (detmath::tan (0.0f), 0.0f);
    EXPECT_TRUE (std::isnan (detmath::sin (inf)));
    EXPECT_TRUE (std::isnan (detmath::tan (nan)));
    // Checks just the bound, which a NaN would also fail; the sweep over huge angles measures the
    // accuracy.
    EXPECT_LE (std::fabs (detmath::sin (std::numeric_limits<float>::max())), 1.0f);
}

namespace
{
    struct GoldenCase
    {
        std::string label;
        FloatFunction function;
        float low, high;
        uint64_t hash;
    };

    std::ostream& operator<< (std::ostream& os, const GoldenCase& c) { return os << c.label; }

    // Its table row starts at base 0, so the result at the pole is part of the hash.
    float powOfMinusThreeQuarters (float x) { return detmath::pow (x, -0.75f); }

    // FNV-1a over the result bits of 65536 evenly spaced arguments, enough to take in a few of
    // the rare results that are not correctly rounded and so pin this implementation. A change
    // here means a render made before it no longer reproduces bit for bit.
    const GoldenCase goldenCases[] = {
        { "Sin", detmath::sin, -20.0f, 20.0f, 0x977618ef2ce79129ull },
        { "SinOfLargeAngles", detmath::sin, 3.0e7f, 3.0e38f, 0xb080a7fd5162254full },
        { "Tan", detmath::tan, -1.5f, 1.5f, 0xb61ac7828907d6bfull },
        { "Tanh", detmath::tanh, -10.0f, 10.0f, 0x2aba9684755af84bull },
        { "Exp2", detmath::exp2, -150.0f, 128.0f, 0x7e9fa57f1795fc79ull },
        { "Exp", detmath::exp, -104.0f, 89.0f, 0xccaa34b202d36167ull },
        { "PowOfTen", powOfTen, -40.0f, 38.0f, 0xdc31eef07b8b30abull },
        { "PowOfBases", powOfMinusThreeQuarters, 0.0f, 1000.0f, 0x626f87345f5e0723ull },
    };

    class DeterministicMathGolden : public ::testing::TestWithParam<GoldenCase>
    {};
} // namespace

TEST_P (DeterministicMathGolden, ReproducesTheRecordedBits)
{
    const auto& c = GetParam();
    std::vector<float> results;
    constexpr int count = 1 << 16;
    // Arguments come from arithmetic alone, with no random distribution. The count, the formula
    // and the order are as much a part of the recorded hash as the function is.
    for (int i = 0; i < count; ++i)
        results.push_back (c.function (c.low + (c.high - c.low) * (float) ((double) i / (count - 1))));

    // On a mismatch the message shows the new hash in the form the table writes it.
    EXPECT_EQ (fnv1a (results), c.hash) << std::hex << "0x" << fnv1a (results) << "ull";
}

INSTANTIATE_TEST_SUITE_P (Functions, DeterministicMathGolden, ::testing::ValuesIn (goldenCases),
                          [] (const auto& caseInfo) { return caseInfo.param.label; });

// Shares its suite name with the parameterized tests above, whose full name carries the prefix
// "Functions/" and so stays separate.
TEST (DeterministicMathGolden, DoubleExpReproducesTheRecordedBits)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int i = 0; i < 8192; ++i)
    {
        // Runs from -745 at i = 0, where the result is subnormal, to -745 + 1455 = 710 at i =
        // 8191, where it overflows to infinity.
        const auto y = detmath::exp (-745.0 + 1455.0 * i / 8191.0);
        uint64_t bits;
        std::memcpy (&bits, &y, sizeof bits);
        for (int byte = 0; byte < 8; ++byte)
        {
            // The same hash as fnv1a, over the eight bytes of a double instead of the four of a
            // float.
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    EXPECT_EQ (hash, 0x42bf5fe646fdaa1dull) << std::hex << "0x" << hash << "ull";
}

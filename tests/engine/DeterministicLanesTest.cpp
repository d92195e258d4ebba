// The two- and four-lane forms against the scalar functions: the same bits for every argument, in
// every lane, whatever the other lanes hold.

#include "engine/dsp/DeterministicLanes.h"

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
    using EachFunction = void (*) (const float*, float*, int);

    uint32_t bitsOf (float x)
    {
        uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    float floatFromBits (uint32_t b)
    {
        float x;
        std::memcpy (&x, &b, sizeof x);
        return x;
    }

    /** Values around x: the floats up to steps away on either side. */
    void addNeighbours (std::vector<float>& values, float x, int steps)
    {
        auto below = x, above = x;
        values.push_back (x);
        for (int i = 0; i < steps; ++i)
        {
            below = std::nextafter (below, -std::numeric_limits<float>::infinity());
            above = std::nextafter (above, std::numeric_limits<float>::infinity());
            values.push_back (below);
            values.push_back (above);
        }
    }

    /** Edges every function shares: zeros, subnormals, the largest floats, infinities, NaNs of
        either sign and with payloads. */
    std::vector<float> sharedEdges()
    {
        constexpr auto inf = std::numeric_limits<float>::infinity();
        std::vector<float> values { 0.0f,
                                    -0.0f,
                                    std::numeric_limits<float>::denorm_min(),
                                    -std::numeric_limits<float>::denorm_min(),
                                    1.0e-40f,
                                    -1.0e-40f,
                                    std::numeric_limits<float>::min(),
                                    1.0e-20f,
                                    -3.0e-8f,
                                    std::numeric_limits<float>::max(),
                                    -std::numeric_limits<float>::max(),
                                    inf,
                                    -inf,
                                    std::numeric_limits<float>::quiet_NaN(),
                                    -std::numeric_limits<float>::quiet_NaN(),
                                    floatFromBits (0x7fc12345u),
                                    floatFromBits (0xff812345u) };
        return values;
    }

    /** Every 4099th bit pattern (both signs, all exponents), the angles of an oscillator in
        order, and the given edges. */
    std::vector<float> denseArguments (const std::vector<float>& edges)
    {
        std::vector<float> values;
        for (uint64_t b = 0; b < 0x100000000ull; b += 4099)
            values.push_back (floatFromBits ((uint32_t) b));
        for (int i = 0; i < 48000; ++i)
            values.push_back (6.2831855f * (float) ((double) i / 48000.0));
        values.insert (values.end(), edges.begin(), edges.end());
        return values;
    }

    std::vector<float> tanhEdges()
    {
        auto values = sharedEdges();
        for (auto x : { 10.0f, -10.0f, 9.1f, -9.1f, 1.0f, 0.5f })
            addNeighbours (values, x, 300);
        return values;
    }

    std::vector<float> sinEdges()
    {
        auto values = sharedEdges();
        // Quadrant boundaries: multiples of pi / 4 around the turning points of the reduction.
        for (int k = -40; k <= 40; ++k)
            addNeighbours (values, (float) (k * 0.78539816339744830962), 3);
        // Where the lanes give way to the scalar reduction, and an oscillator's last angles.
        addNeighbours (values, 4096.0f, 20);
        addNeighbours (values, -4096.0f, 20);
        addNeighbours (values, 6.2831855f, 20);
        addNeighbours (values, 3.0e7f, 3);
        return values;
    }

    std::vector<float> exp2Edges()
    {
        auto values = sharedEdges();
        for (auto x : { -151.0f, -150.0f, -126.0f, 0.0f, 1.0f, 127.0f, 128.0f, 4.0f })
            addNeighbours (values, x, 100);
        return values;
    }

    std::vector<float> powEdges()
    {
        // The sweep's bases run from 1 down towards 0; near 1, near the smallest normal float
        // and where the result leaves the normal floats.
        auto values = sharedEdges();
        for (auto x : { 1.0f, 0.5f, 0.70710677f, 1.4142135f, std::numeric_limits<float>::min(), 1.0e-4f, 1.0e-13f })
            addNeighbours (values, x, 100);
        for (int i = 0; i < 3360; ++i)
            values.push_back (1.0f - (float) i / 3360.0f);
        return values;
    }

    struct LaneCase
    {
        std::string label;
        FloatFunction scalar;
        EachFunction lanes;
        std::vector<float> (*edges)();
        int width = 2; // values side by side; the four-lane forms run only where the processor can
    };

    void PrintTo (const LaneCase& c, std::ostream* os) { *os << c.label; }

    const LaneCase laneCases[] = {
        { "Tanh", detmath::tanh, detmath::tanhEach, tanhEdges },
        { "Sin", detmath::sin, detmath::sinEach, sinEdges },
        { "TanhFourWide", detmath::tanh, detmath::tanhEachFourWide, tanhEdges, 4 },
        { "SinFourWide", detmath::sin, detmath::sinEachFourWide, sinEdges, 4 },
        { "Exp2FourWide", detmath::exp2, detmath::exp2EachFourWide, exp2Edges, 4 },
        // pow with the kick sweep's curves at both ends of their range and between.
        { "PowOf1FourWide", [] (float x) { return detmath::pow (x, 1.0f); },
          [] (const float* x, float* y, int n) { detmath::powEachFourWide (x, 1.0f, y, n); }, powEdges, 4 },
        { "PowOf5p95FourWide", [] (float x) { return detmath::pow (x, 5.95f); },
          [] (const float* x, float* y, int n) { detmath::powEachFourWide (x, 5.95f, y, n); }, powEdges, 4 },
        { "PowOf10FourWide", [] (float x) { return detmath::pow (x, 10.0f); },
          [] (const float* x, float* y, int n) { detmath::powEachFourWide (x, 10.0f, y, n); }, powEdges, 4 },
        { "PowOfMinus3FourWide", [] (float x) { return detmath::pow (x, -3.0f); },
          [] (const float* x, float* y, int n) { detmath::powEachFourWide (x, -3.0f, y, n); }, powEdges, 4 },
    };

    class DeterministicLanes : public ::testing::TestWithParam<LaneCase>
    {
    protected:
        void SetUp() override
        {
            if (GetParam().width == 4 && ! detmath::fourLanesAvailable())
                GTEST_SKIP() << "the processor has no 256-bit integer operations";
        }

        /** Runs the values through the lanes (an odd count leaves the last one to the tail)
            and counts the results whose bits differ from the scalar function's. */
        static long mismatches (const LaneCase& c, const std::vector<float>& values)
        {
            std::vector<float> results (values.size());
            c.lanes (values.data(), results.data(), (int) values.size());

            long count = 0;
            for (size_t i = 0; i < values.size(); ++i)
            {
                if (bitsOf (results[i]) != bitsOf (c.scalar (values[i])))
                {
                    if (count < 5)
                        ADD_FAILURE() << c.label << " (" << values[i] << ", bits 0x" << std::hex << bitsOf (values[i])
                                      << std::dec << ") at lane " << i % (size_t) c.width;
                    ++count;
                }
            }
            return count;
        }
    };
} // namespace

TEST_P (DeterministicLanes, MatchTheScalarFunctionOverADenseSweep)
{
    const auto& c = GetParam();
    auto values = denseArguments (c.edges());
    EXPECT_EQ (mismatches (c, values), 0);

    // The same values shifted by one at a time, so each meets every other lane too.
    for (int shift = 1; shift < c.width; ++shift)
    {
        values.erase (values.begin());
        EXPECT_EQ (mismatches (c, values), 0);
    }
}

TEST_P (DeterministicLanes, MatchTheScalarFunctionWhateverTheOtherLaneHolds)
{
    // Every edge paired with every other, and with random values of the working range.
    const auto& c = GetParam();
    const auto edges = c.edges();
    std::mt19937 random (7);
    std::uniform_real_distribution<float> uniform (-12.0f, 12.0f);

    std::vector<float> values;
    for (size_t i = 0; i < edges.size(); i += 7)
    {
        for (size_t j = 0; j < edges.size(); j += 5)
        {
            values.push_back (edges[i]);
            values.push_back (edges[j]);
        }
        values.push_back (edges[i]);
        values.push_back (uniform (random));
    }
    EXPECT_EQ (mismatches (c, values), 0);
}

INSTANTIATE_TEST_SUITE_P (Functions, DeterministicLanes, ::testing::ValuesIn (laneCases),
                          [] (const auto& caseInfo) { return caseInfo.param.label; });

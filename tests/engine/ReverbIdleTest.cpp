// The reverb's room stops once its input is silent and its tail has died away, and starts again,
// cleared, on the next send. A room that never stops is the reference: until the stop both give
// the same bits, the gate counts and moves exactly as in the reference throughout, and what the
// stop drops stays far below audibility.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct RoomCase
    {
        const char* label;
        float reverbSize;
        double sampleRate;
        float gateMs;
    };

    void PrintTo (const RoomCase& c, std::ostream* os) { *os << c.label; }

    /** A ReverbGate driven the way the engine drives it: chunks of 256 samples, two to a call,
        stopIfSettled between calls when allowed to stop. */
    struct DrivenGate
    {
        DrivenGate (const RoomCase& c, bool allowedToStop)
            : room (c),
              mayStop (allowedToStop)
        {
            gate.prepare (c.sampleRate, c.reverbSize);
        }

        /** One call of 512 samples of the given send (zero after `loud` samples); returns the
            added return. */
        std::vector<float> call (juce::Random& noise, int loud)
        {
            std::vector<float> out (1024, 0.0f);

            for (int chunk = 0; chunk < 2; ++chunk)
            {
                float sendLeft[256], sendRight[256];
                for (int i = 0; i < 256; ++i)
                {
                    const auto on = chunk * 256 + i < loud;
                    sendLeft[i] = on ? 0.5f * (2.0f * noise.nextFloat() - 1.0f) : 0.0f;
                    sendRight[i] = on ? 0.5f * (2.0f * noise.nextFloat() - 1.0f) : 0.0f;
                }

                gate.process (sendLeft, sendRight, 256, out.data() + chunk * 256, out.data() + 512 + chunk * 256,
                              room.reverbSize, room.gateMs, 1.0f);
            }

            if (mayStop)
                gate.stopIfSettled (false);

            return out;
        }

        RoomCase room;
        bool mayStop;
        ReverbGate gate;
    };

    class RoomStop : public testing::TestWithParam<RoomCase>
    {};
} // namespace

TEST_P (RoomStop, DropsNothingAudibleAndRestartsOnTheNextSend)
{
    const auto& c = GetParam();
    DrivenGate stopping (c, true), running (c, false);
    juce::Random noiseA (7), noiseB (7);

    const auto burst = (int) (0.1 * c.sampleRate);
    const auto longest = (int) (40.0 * c.sampleRate);
    int done = 0, stoppedAt = -1, restartedAt = -1;
    auto dropped = 0.0f;
    bool sameBitsUntilTheStop = true;

    const auto step = [&] (int loud)
    {
        const auto a = stopping.call (noiseA, loud);
        const auto b = running.call (noiseB, loud);

        for (size_t i = 0; i < a.size(); ++i)
        {
            dropped = std::max (dropped, std::abs (a[i] - b[i]));
            if (stoppedAt < 0 && a[i] != b[i])
                sameBitsUntilTheStop = false;
        }

        EXPECT_EQ (stopping.gate.getGateLevel(), running.gate.getGateLevel()) << "at sample " << done;
        EXPECT_EQ (stopping.gate.getHoldSamples(), running.gate.getHoldSamples()) << "at sample " << done;
        done += 512;
    };

    // A burst, then silence until the room stops and a while longer.
    for (int start = done; done - start < burst;)
    {
        stopping.gate.arm (c.gateMs);
        running.gate.arm (c.gateMs);
        step (burst - (done - start));
    }

    while (done < longest && stopping.gate.isRoomRunning())
        step (0);

    stoppedAt = stopping.gate.isRoomRunning() ? -1 : done;
    ASSERT_GE (stoppedAt, 0) << "the room never stopped";
    EXPECT_TRUE (sameBitsUntilTheStop);
    EXPECT_FALSE (running.gate.getLastPeak() > ReverbGate::settledLevel);

    for (int end = done + (int) (0.5 * c.sampleRate); done < end;)
        step (0);

    EXPECT_FALSE (stopping.gate.isRoomRunning());
    EXPECT_EQ (stopping.gate.getLastPeak(), 0.0f);

    // The next send starts the cleared room again.
    for (int start = done; done - start < burst;)
    {
        stopping.gate.arm (c.gateMs);
        running.gate.arm (c.gateMs);
        step (burst - (done - start));
        if (restartedAt < 0 && stopping.gate.isRoomRunning())
            restartedAt = done;
    }

    auto restartedPeak = 0.0f;
    for (int end = done + (int) (1.0 * c.sampleRate); done < end;)
    {
        step (0);
        restartedPeak = std::max (restartedPeak, stopping.gate.getLastPeak());
    }

    EXPECT_GE (restartedAt, 0);
    EXPECT_GT (restartedPeak, 1.0e-2f) << "the restarted room rings";

    // What the stop dropped, before and after the restart: the residue a room that never stops
    // keeps ringing from its own rounding, far below what the engine reports as sounding.
    EXPECT_LT (dropped, 2.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Rooms, RoomStop,
                          testing::Values (RoomCase { "SmallAt48k", 0.0f, 48000.0, 0.0f },
                                           RoomCase { "DefaultGatedAt44k1", 0.5f, 44100.0, 200.0f },
                                           RoomCase { "FullAt48k", 1.0f, 48000.0, 0.0f },
                                           RoomCase { "FullGatedAt96k", 1.0f, 96000.0, 200.0f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST (RoomStop, AVoiceStillSendingKeepsARingingRoomRunning)
{
    const RoomCase c { "", 0.5f, 48000.0, 0.0f };
    DrivenGate gate (c, false);
    juce::Random noise (3);

    gate.call (noise, 512);
    for (int i = 0; i < 2000 && gate.gate.getLastPeak() > 0.0f; ++i)
    {
        gate.call (noise, 0);
        gate.gate.stopIfSettled (true);
    }

    EXPECT_TRUE (gate.gate.isRoomRunning()) << "only a room holding exact zeros may stop under a sending voice";

    // A room that was never fed holds exact zeros: nothing to lose, even while a voice sends zeros.
    DrivenGate fresh (c, false);
    fresh.call (noise, 0);
    EXPECT_FALSE (fresh.gate.isRoomRunning());
}

TEST (RoomStop, AnIdleEngineAddsExactZerosUntilTheNextHit)
{
    engine_test::Recording out;
    DrumEngine engine (5);

    for (int sound = 0; sound < DrumEngine::numSounds; ++sound)
        engine.trigger (sound, 0, true, 1.0f, 0.0f);

    engine_test::renderInto (engine, out, engine_test::samplesFor (8.0), { 1024 });
    EXPECT_FALSE (engine.isSounding());
    EXPECT_FALSE (engine.getReverbGate().isRoomRunning());

    const auto idle = engine_test::render (engine, 4096, { 1024 });
    EXPECT_EQ (engine_test::peak (idle.mixLeft()), 0.0f);
    EXPECT_EQ (engine_test::peak (idle.reverbLeft), 0.0f);

    engine.trigger (1, 0, true, 1.0f, 0.0f); // the snare sends
    const auto next = engine_test::render (engine, engine_test::samplesFor (0.2), { 1024 });
    EXPECT_TRUE (engine.getReverbGate().isRoomRunning());
    EXPECT_GT (engine_test::peak (next.reverbLeft), 1.0e-3f);
}

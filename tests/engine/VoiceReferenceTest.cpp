// The kick, snare and clap renderers against their plain per-sample routines: the same voice set
// up once, rendered by both in the same chunks, must give the same sample bits, end on the same
// sample and leave the generator at the same seed, across hit settings, sample rates and block
// splits.

#include "VoiceReference.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
    using voice_reference::RenderFunction;

    // One hit to compare. adjust writes straight into KitParams, in its own units: full snare
    // width is 1.0 here, where tests going through the ParameterTree set 100. Its default changes
    // nothing.
    struct VoiceSetting
    {
        const char* label;
        int sound;
        std::function<void (KitParams&)> adjust = [] (KitParams&) {};
        float livingAmount = 0.0f;
        float semitones = 0.0f;
        int chokeAfter = -1;
    };

    // gtest finds this overload by argument type and prints the label for a failing case instead
    // of the raw bytes of the struct.
    void PrintTo (const VoiceSetting& setting, std::ostream* os) { *os << setting.label; }

    constexpr int kick = 0, snare = 1, clap = 2;

    // clang-format off
    const VoiceSetting settings[] = {
        { "KickDefaults", kick },
        { "KickTickClickLongWithTone", kick, [] (KitParams& p) { p.kickClickType = 1; p.kickClickLength = 80.0f; p.kickTone = 5000.0f; } },
        { "KickPulseClickSlowAttackAndHold", kick, [] (KitParams& p) { p.kickClickType = 2; p.kickClickTone = 100.0f; p.kickAttack = 10.0f; p.kickHold = 20.0f; } },
        { "KickNoSweepNoSub", kick, [] (KitParams& p) { p.kickPitch = 0.0f; p.kickSub = 0.0f; p.kickClick = 0.0f; } },
        { "KickFullDriveSteepSweepLiving", kick, [] (KitParams& p) { p.kickDrive = 1.0f; p.kickPunch = 1.0f; p.kickPitchCurve = 1.0f; p.kickPitchTime = 300.0f; }, 1.0f, 7.0f },
        { "KickChoked", kick, [] (KitParams&) {}, 0.0f, 0.0f, 2000 },
        { "KickShortEndsOnTheSub", kick, [] (KitParams& p) { p.kickDecay = 100.0f; p.kickSubLength = 200.0f; } },
        { "KickNoSubEndsOnTheBody", kick, [] (KitParams& p) { p.kickSub = 0.0f; p.kickDecay = 150.0f; p.kickPunch = 1.0f; } },
        { "Snare909", snare },
        { "Snare808WideLiving", snare, [] (KitParams& p) { p.snareType = 1; p.snareWidth = 1.0f; }, 1.0f, -5.0f },
        { "SnareRimBright", snare, [] (KitParams& p) { p.snareType = 3; p.snareTone = 1.0f; p.snareSnap = 1.0f; } },
        { "SnareSynthwaveMonoLong", snare, [] (KitParams& p) { p.snareType = 4; p.snareWidth = 0.0f; p.snareDecay = 800.0f; p.snareBody = 400.0f; } },
        { "SnareTightChoked", snare, [] (KitParams& p) { p.snareType = 5; }, 0.0f, 0.0f, 700 },
        { "ClapDefaults", clap },
        { "ClapSixBurstsAtOnceResonant", clap, [] (KitParams& p) { p.clapBursts = 6; p.clapSpread = 0.0f; p.clapReso = 1.0f; } },
        { "ClapLivingWideLong", clap, [] (KitParams& p) { p.clapWidth = 1.0f; p.clapDecay = 900.0f; p.clapSpread = 25.0f; }, 1.0f, 3.0f },
        { "ClapChokedBetweenBursts", clap, [] (KitParams&) {}, 0.0f, 0.0f, 700 },
    };

    // Chunks of 1 force all state through the voice after every sample. The mixed list repeats
    // every 648 samples, and its odd sizes make stages and endings fall at uneven places within a
    // block.
    const std::vector<int> splits[] = { { 1 }, { 64 }, { 256 }, { 7, 333, 1, 128, 50, 129 } };
    // clang-format on

    struct Renderers
    {
        // Both renderers start from a voice prepared by this same function, so a difference can
        // only come from the rendering.
        void (*setUp) (Voice&, VoiceContext&);
        RenderFunction fast, reference;
    };

    // Anything that is neither kick nor snare is treated as a clap, so a new sound needs its own
    // branch before the last return.
    Renderers renderersFor (int sound)
    {
        if (sound == kick)
            return { setUpKick, renderKick, voice_reference::renderKick };
        if (sound == snare)
            return { setUpSnare, renderSnare, voice_reference::renderSnare };
        return { setUpClap, renderClap, voice_reference::renderClap };
    }

    using ReferenceCase = std::tuple<VoiceSetting, double>;

    std::string caseName (const testing::TestParamInfo<ReferenceCase>& info)
    {
        // Gives names such as Snare909At44100. The cast to int matters because a decimal point is
        // not allowed in a gtest name.
        return std::string (std::get<0> (info.param).label) + "At" + std::to_string ((int) std::get<1> (info.param));
    }
} // namespace

class VoiceBlockRenderer : public testing::TestWithParam<ReferenceCase>
{
protected:
    // Shared by the two tests, so that the handling of subnormals is all that differs between
    // them.
    static void expectSameRenders (const VoiceSetting& setting, double sampleRate);
};

TEST_P (VoiceBlockRenderer, EqualsThePerSampleRoutineBitForBitInEverySplit)
{
    const auto& [setting, sampleRate] = GetParam();
    expectSameRenders (setting, sampleRate);
}

// As a host's audio thread runs them: subnormals flushed to zero, in and out.
TEST_P (VoiceBlockRenderer, EqualsThePerSampleRoutineWithSubnormalsFlushed)
{
    const auto& [setting, sampleRate] = GetParam();
    // Must stay in scope during both renders. Its destructor restores the previous floating-point
    // mode, so other tests are not affected.
    const juce::ScopedNoDenormals flushed;
    expectSameRenders (setting, sampleRate);
}

void VoiceBlockRenderer::expectSameRenders (const VoiceSetting& setting, double sampleRate)
{
    const auto renderers = renderersFor (setting.sound);

    voice_reference::Hit hit;
    hit.sound = setting.sound;
    hit.setUp = renderers.setUp;
    hit.sampleRate = sampleRate;
    // Half a second at every rate, for example 11025 samples at 22050 Hz.
    hit.numSamples = (int) (0.5 * sampleRate);
    hit.livingAmount = setting.livingAmount;
    hit.semitones = setting.semitones;
    hit.chokeAfter = setting.chokeAfter;
    // Applied once, before the loop, so every split renders the same parameters.
    setting.adjust (hit.params);

    for (const auto& split : splits)
    {
        // The first chunk size is different in each split (1, 64, 256 and 7), so it is enough to
        // tell which one failed.
        SCOPED_TRACE (testing::Message() << "first chunk " << split.front());
        hit.chunks = split;
        // Each call builds its own voice and generator from the same hit and seed, so the first
        // render leaves nothing behind for the second.
        const auto fast = voice_reference::renderHit (hit, renderers.fast);
        const auto reference = voice_reference::renderHit (hit, renderers.reference);

        const char* names[] = { "left", "right", "send left", "send right" };
        // The expected -1 means no differing sample; any other value in a failure message is the
        // index where the renders part.
        for (size_t ch = 0; ch < 4; ++ch)
            EXPECT_EQ (voice_reference::firstDifference (fast.channels[ch], reference.channels[ch]), -1) << names[ch];

        // The samples alone could hide a late ending, since a voice near -80 dB adds very little.
        // Age and activity show on which sample it stopped.
        EXPECT_EQ (fast.endAge, reference.endAge);
        EXPECT_EQ (fast.ended, reference.ended);
        // Equal sound does not prove equal draws: at zero width the side noise is inaudible, yet a
        // skipped draw would alter whatever uses the generator next.
        EXPECT_EQ (fast.seed, reference.seed) << "a different number of draws";
    }
}

// 17 settings at 4 rates make 68 cases for each of the two tests, and every case runs all the
// splits. Times and filter coefficients depend on the rate, so stages change at other sample
// positions each time.
INSTANTIATE_TEST_SUITE_P (Voices, VoiceBlockRenderer,
                          testing::Combine (testing::ValuesIn (settings),
                                            testing::Values (22050.0, 44100.0, 48000.0, 96000.0)),
                          caseName);

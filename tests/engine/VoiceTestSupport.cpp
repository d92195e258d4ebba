#include "VoiceTestSupport.h"

#include <algorithm>
#include <cmath>

namespace voice_test
{
    std::vector<float> VoiceHit::mid() const
    {
        std::vector<float> m (left.size());
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = 0.5f * (left[i] + right[i]);
        return m;
    }

    VoiceHit renderVoiceHit (const KitParams& params, const VoiceRun& run, SetUpFunction setUp, bool setUpFlag,
                             RenderFunction render)
    {
        const auto sampleRate = 48000.0;
        juce::Random random (run.seed);
        VoiceContext context { params, random, sampleRate, (float) sampleRate, run.livingAmount, run.semitones };
        Voice voice;
        voice.sound = run.sound;
        voice.active = true;
        setUp (voice, context, setUpFlag);

        VoiceHit hit;
        hit.seedAfterSetup = random.getSeed();
        hit.send = voice.send;

        const auto largest = *std::max_element (run.chunks.begin(), run.chunks.end());
        std::vector<float> l ((size_t) largest), r ((size_t) largest), sl ((size_t) largest), sr ((size_t) largest);

        for (size_t chunk = 0; (int) hit.left.size() < run.numSamples; ++chunk)
        {
            const auto n = std::min (run.chunks[chunk % run.chunks.size()], run.numSamples - (int) hit.left.size());
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            std::fill (sl.begin(), sl.end(), 0.0f);
            std::fill (sr.begin(), sr.end(), 0.0f);
            render (voice, context, { l.data(), r.data(), sl.data(), sr.data() }, n);
            hit.left.insert (hit.left.end(), l.begin(), l.begin() + n);
            hit.right.insert (hit.right.end(), r.begin(), r.begin() + n);
            hit.sendLeft.insert (hit.sendLeft.end(), sl.begin(), sl.begin() + n);
            hit.sendRight.insert (hit.sendRight.end(), sr.begin(), sr.begin() + n);
        }

        hit.ended = ! voice.active;
        hit.endAge = voice.age;
        hit.seedAfterRender = random.getSeed();
        return hit;
    }

    float windowRms (const std::vector<float>& x, int start, int length)
    {
        double sum = 0.0;
        for (int i = start; i < start + length; ++i)
            sum += (double) x[(size_t) i] * x[(size_t) i];
        return (float) std::sqrt (sum / length);
    }
} // namespace voice_test

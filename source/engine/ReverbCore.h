/*
 * Turns a stereo pair into its reverberated mix in place, one sample at a time. The scaled mono
 * sum feeds the combs side by side, their sums pass through the all-passes in turn, and two wet
 * gains spread the results over both sides beside the dry signal. setParameters moves the targets
 * of the smoothed values; setSampleRate sizes the lines and makes those targets current, so the
 * parameters go first when no ramp is wanted.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The shared reverb's room: the same algorithm as juce::Reverb (eight parallel combs and four
    series all-passes per channel, 10 ms parameter smoothing) and the same arithmetic in the same
    order, so its output is bit for bit that of juce::Reverb. Only the delay-line index wraps
    with a compare instead of an integer division, which makes it several times cheaper.

    setSampleRate allocates; everything else is allocation-free and safe on the audio thread.
*/
class ReverbCore
{
public:
    using Parameters = juce::Reverb::Parameters;

    ReverbCore()
    {
        // Parameters come first: resetting a SmoothedValue starts it at its present target, so the
        // other order would ramp up from zero.
        setParameters (Parameters());
        setSampleRate (44100.0);
    }

    void setParameters (const Parameters& newParameters) noexcept
    {
        const float wetScaleFactor = 3.0f;
        const float dryScaleFactor = 2.0f;

        const float wet = newParameters.wetLevel * wetScaleFactor;
        dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
        // Width splits the wet level between a channel's own side and the other. A wet level of
        // 0.33 and a width of 1 give 0.99 and 0, so nothing crosses over; width 0 gives both the
        // same share, which makes the wet signal mono.
        wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
        wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

        // Not smoothed: freezing shuts the input at once, while the feedback still ramps to 1.
        gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
        parameters = newParameters;
        updateDamping();
    }

    void setSampleRate (double sampleRate)
    {
        static const short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };   // at 44100 Hz
        static const short allPassTunings[] = { 556, 441, 341, 225 };
        const int stereoSpread = 23;
        const int intSampleRate = (int) sampleRate;

        // Lengths scale with the rate and truncate: at 48000 Hz the first comb gets 1214 samples
        // on the left and 1239 on the right. The spread keeps the two sides from ringing alike.
        for (int i = 0; i < numCombs; ++i)
        {
            comb[0][i].setSize ((intSampleRate * combTunings[i]) / 44100);
            comb[1][i].setSize ((intSampleRate * (combTunings[i] + stereoSpread)) / 44100);
        }

        for (int i = 0; i < numAllPasses; ++i)
        {
            allPass[0][i].setSize ((intSampleRate * allPassTunings[i]) / 44100);
            allPass[1][i].setSize ((intSampleRate * (allPassTunings[i] + stereoSpread)) / 44100);
        }

        const double smoothTime = 0.01;
        damping.reset (sampleRate, smoothTime);
        feedback.reset (sampleRate, smoothTime);
        dryGain.reset (sampleRate, smoothTime);
        wetGain1.reset (sampleRate, smoothTime);
        wetGain2.reset (sampleRate, smoothTime);
    }

    // Empties the delay lines and comb filters; the smoothed values keep their place in a running
    // ramp.
    void reset() noexcept
    {
        for (int j = 0; j < numChannels; ++j)
        {
            for (int i = 0; i < numCombs; ++i)
                comb[j][i].clear();

            for (int i = 0; i < numAllPasses; ++i)
                allPass[j][i].clear();
        }
    }

    void processStereo (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float input = (left[i] + right[i]) * gain;
            float outL = 0, outR = 0;

            // Advanced once per sample, outside the comb loop, so the combs share one step and the
            // ramp keeps its length.
            const float damp = damping.getNextValue();
            const float feedbck = feedback.getNextValue();

            for (int j = 0; j < numCombs; ++j)
            {
                outL += comb[0][j].process (input, damp, feedbck);
                outR += comb[1][j].process (input, damp, feedbck);
            }

            for (int j = 0; j < numAllPasses; ++j)
            {
                outL = allPass[0][j].process (outL);
                outR = allPass[1][j].process (outR);
            }

            const float dry = dryGain.getNextValue();
            const float wet1 = wetGain1.getNextValue();
            const float wet2 = wetGain2.getNextValue();

            left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
            right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
        }
    }

private:
    static bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }

    // Reads the stored parameters, so setParameters must store them before calling. Room sizes
    // from 0 to 1 map to a feedback of 0.7 to 0.98, which stays below 1 so that the tail dies
    // away; 0.64 gives 0.8792.
    void updateDamping() noexcept
    {
        const float roomScaleFactor = 0.28f;
        const float roomOffset = 0.7f;
        const float dampScaleFactor = 0.4f;

        if (isFrozen (parameters.freezeMode))
        {
            damping.setTargetValue (0.0f);
            feedback.setTargetValue (1.0f);
        }
        else
        {
            damping.setTargetValue (parameters.damping * dampScaleFactor);
            feedback.setTargetValue (parameters.roomSize * roomScaleFactor + roomOffset);
        }
    }

    /** A delay line whose index wraps by comparison. */
    class DelayLine
    {
    public:
        void setSize (int size)
        {
            size = std::max (1, size);

            if (size != bufferSize)
            {
                bufferIndex = 0;
                buffer.malloc (size);
                bufferSize = size;
            }

            // malloc leaves new memory unset, so this must follow it; with an unchanged size it
            // wipes the old tail.
            clear();
        }

        void clear() noexcept
        {
            buffer.clear ((size_t) bufferSize);
        }

    protected:
        float read() const noexcept { return buffer[bufferIndex]; }

        void writeAndAdvance (float value) noexcept
        {
            buffer[bufferIndex] = value;

            if (++bufferIndex >= bufferSize)
                bufferIndex = 0;
        }

    private:
        juce::HeapBlock<float> buffer;
        int bufferSize = 0, bufferIndex = 0;
    };

    class CombFilter : public DelayLine
    {
    public:
        void setSize (int size)
        {
            // The base's setSize calls the base's clear, as neither is virtual, so last needs its
            // own reset.
            DelayLine::setSize (size);
            last = 0;
        }

        void clear() noexcept
        {
            last = 0;
            DelayLine::clear();
        }

        // Takes the oldest sample, smooths it into last with a one-pole low-pass, and writes the
        // input plus the damped feedback in its place. With a damp of 0 the delayed sample feeds
        // back unfiltered.
        float process (float input, float damp, float feedbackLevel) noexcept
        {
            const float output = read();
            last = (output * (1.0f - damp)) + (last * damp);
            JUCE_UNDENORMALISE (last);

            float temp = input + (last * feedbackLevel);
            JUCE_UNDENORMALISE (temp);
            writeAndAdvance (temp);
            return output;
        }

    private:
        float last = 0.0f;
    };

    class AllPassFilter : public DelayLine
    {
    public:
        // An impulse of 1 comes out as -1 at once, as 1 after one length of the line and as 0.5
        // after two.
        float process (float input) noexcept
        {
            const float bufferedValue = read();
            float temp = input + (bufferedValue * 0.5f);
            JUCE_UNDENORMALISE (temp);
            writeAndAdvance (temp);
            return bufferedValue - input;
        }
    };

    enum
    {
        numCombs = 8,
        numAllPasses = 4,
        numChannels = 2
    };

    Parameters parameters;
    float gain = 0.015f;

    CombFilter comb[numChannels][numCombs];
    AllPassFilter allPass[numChannels][numAllPasses];

    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    JUCE_DECLARE_NON_COPYABLE (ReverbCore)
};

#include "processor/KitProcessor.h"

#include "design/Randomiser.h"
#include "editor/KitEditor.h"
#include "engine/OfflineRender.h"
#include "engine/dsp/DspRules.h"
#include "engine/dsp/SampleLanes.h"
#include "engine/dsp/SoftClipper.h"
#include "processor/PluginState.h"
#include "presets/XmlReading.h"

namespace
{
    /** Where an idle engine renders: nowhere (it adds nothing, only its gate moves on). */
    const KitOutputs noOutputs {};

    juce::String makeStateType (const juce::String& name) { return name.removeCharacters (" "); }
} // namespace

//==============================================================================
juce::AudioProcessor::BusesProperties KitProcessor::makeBuses (const KitDefinition& kit)
{
    auto buses = BusesProperties().withOutput ("Main", juce::AudioChannelSet::stereo(), true);

    for (const auto& pad : kit.pads)
        buses = buses.withOutput (pad.name, juce::AudioChannelSet::stereo(), true);

    return buses.withOutput ("Reverb", juce::AudioChannelSet::stereo(), true);
}

KitProcessor::KitProcessor()
    : juce::AudioProcessor (makeBuses (kitDefinition())),
      definition (kitDefinition()),
      state (*this, nullptr, juce::Identifier (makeStateType (definition.name)), definition.createLayout()),
      presetManager (*this, state, definition.name, definition.presetExtension),
      noteMap ((int) definition.pads.size(), definition.defaultNotes),
      parameterSnapshot (state),
      slots (state),
      morphedKit (state, slots),
      automation (*this),
      history (*this, slots, noteMap, presetManager, patternStore)
{
    for (auto& count : hitCounts)
        count.store (0);

    engine = definition.makeEngine (juce::Time::currentTimeMillis());
    outputGain.setCurrentAndTargetValue (1.0f);
    pendingPreviews.store (0);
    pendingReleases.store (0);

    for (int i = 0; i < numPads() && i < maxPads; ++i)
    {
        muteValues[(size_t) i] = state.getRawParameterValue (definition.pads[(size_t) i].muteParamID);
        ownOutValues[(size_t) i] = state.getRawParameterValue (definition.pads[(size_t) i].ownOutParamID);
    }

    reverbOwnOutValue = state.getRawParameterValue ("reverbOwnOut");
    outputValue = state.getRawParameterValue ("output");
    patternValue = state.getRawParameterValue (patternParameterID);
    sequencerValue = state.getRawParameterValue (sequencerParameterID);

    presetManager.installFactoryPresets (definition.factoryPresets, definition.factoryVersion);
    presetManager.recordChange = [this] (const juce::String& name, const std::function<void()>& change)
    { history.perform (name, change); };

    const auto file = defaultNotesFile();
    if (file.existsAsFile())
        if (auto xml = XmlReading::parseFile (file))
            loadNotes (juce::ValueTree::fromXml (*xml));
}

KitProcessor::~KitProcessor() = default;

//==============================================================================
const juce::String KitProcessor::getName() const { return definition.name; }

// A host lists the one program by name, and an unnamed program is invalid there.
const juce::String KitProcessor::getProgramName (int index)
{
    return index == 0 ? juce::String ("Default") : juce::String();
}

double KitProcessor::getTailLengthSeconds() const { return definition.tailSeconds; }

void KitProcessor::releaseResources() {}

bool KitProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;

    const auto main = layouts.getMainOutputChannelSet();
    if (main != juce::AudioChannelSet::stereo())
    {
        // The Standalone app's player gives the main bus every output the device opened, with
        // the other buses off; the own outputs then play on its further pairs (DeviceOutputs).
        if (wrapperType != wrapperType_Standalone || main.size() < 2)
            return false;

        for (int i = 1; i < layouts.outputBuses.size(); ++i)
            if (! layouts.outputBuses.getReference (i).isDisabled())
                return false;

        return true;
    }

    for (const auto& bus : layouts.outputBuses)
        if (! bus.isDisabled() && bus != juce::AudioChannelSet::stereo())
            return false;

    return true;
}

juce::AudioProcessorEditor* KitProcessor::createEditor() { return new KitEditor (*this); }

void KitProcessor::getStateInformation (juce::MemoryBlock& destData) { writePluginState (*this, destData); }

void KitProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    readPluginState (*this, data, sizeInBytes);
}

//==============================================================================
// The same gain rule as the offline render, so a hit sounds the same live and exported.
float KitProcessor::currentOutputGain() const noexcept { return dsp_rules::levelGain (outputValue->load(), 1.0f); }

void KitProcessor::prepareToPlay (double sampleRate, int)
{
    preparedSampleRate = sampleRate;
    engine->prepare (sampleRate);
    sequencer.reset();
    outputGain.reset (sampleRate, 0.05);
    outputGain.setCurrentAndTargetValue (currentOutputGain());
}

int KitProcessor::ownOutputChannel (int busIndex, bool switchedOn, int numChannels) const noexcept
{
    if (! switchedOn || busIndex >= getBusCount (false))
        return 0;

    const auto* bus = getBus (false, busIndex);
    if (bus == nullptr)
        return 0;

    if (! bus->isEnabled())
    {
        // Only the Standalone app's main bus is ever wider than a pair: bus b plays on its
        // channels 2b and 2b + 1 where it has them.
        const auto channel = 2 * busIndex;
        return channel + 1 < juce::jmin (getMainBusNumOutputChannels(), numChannels) ? channel : 0;
    }

    const auto channel = getChannelIndexInProcessBlockBuffer (false, busIndex, 0);
    return channel >= 0 && channel + 1 < numChannels ? channel : 0;
}

juce::uint64 KitProcessor::fillOutputs (KitOutputs& outputs, juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto numChannels = buffer.getNumChannels();
    juce::uint64 written = 0;
    const auto pointPair = [&buffer, &written] (float*& left, float*& right, int channel)
    {
        left = buffer.getWritePointer (channel);
        right = buffer.getWritePointer (channel + 1);
        if (channel + 1 < 64)
            written |= (juce::uint64) 3 << channel;
    };

    for (int i = 0; i < numPads() && i < KitOutputs::maxSounds; ++i)
    {
        const auto on = ownOutValues[(size_t) i]->load() > 0.5f;
        pointPair (outputs.left[i], outputs.right[i], ownOutputChannel (i + 1, on, numChannels));
    }

    const auto reverbOn = reverbOwnOutValue->load() > 0.5f;
    pointPair (outputs.reverbLeft, outputs.reverbRight, ownOutputChannel (numPads() + 1, reverbOn, numChannels));
    return written;
}

void KitProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    const auto pads = juce::jmin (numPads(), maxPads);

    const auto morphing = refreshEngine (n);

    // Costs nothing on a buffer of our own that is still marked cleared (a wrapper's, kept from
    // the last block, which wrote nothing into it); a host's buffer never carries that mark.
    buffer.clear();
    handleMutes (pads);

    // A block without a stereo main pair still takes its MIDI, it just renders nothing.
    BlockRender block { buffer };
    block.morphing = morphing;
    block.automated = automatedBlock;
    block.canRender = buffer.getNumChannels() >= 2;
    handlePendingPads (pads);

    // The sequencer's hits interleave with the MIDI, each at its own sample.
    collectSequencerSteps (n, pads);
    int nextStep = 0;

    for (const auto event : midi)
    {
        playStepsUpTo (block, juce::jlimit (block.rendered, n, event.samplePosition), nextStep);
        handleMidiEvent (event, block, n, pads);
    }

    playStepsUpTo (block, n, nextStep);
    renderUpTo (block, n);

    const auto target = morphing ? dsp_rules::levelGain (morphedKit.outputAt (n), 1.0f) : outputTarget;
    applyMasterStage (buffer, block.writtenChannels, block.claimed, target);

    // The next block starts from the parameters' last points.
    automation.endBlock();
    if (automatedBlock)
    {
        engine->setParameters (liveParameters);
        engineHasParameters = true;
        automatedBlock = false;
    }
}

bool KitProcessor::refreshEngine (int numSamples) noexcept
{
    // Nothing moved since the last block: the engine may still hold this snapshot.
    const auto moved = parameterSnapshot.refresh (liveParameters);
    if (moved)
        outputTarget = dsp_rules::levelGain (liveParameters.output, 1.0f);

    const auto automated = automation.beginBlock (numSamples);
    const auto morphing =
        morphedKit.beginBlock (numSamples, parameterSnapshot.getChangeCount(), automated ? &automation : nullptr);
    morphingBlock = morphing;
    automatedBlock = ! morphing && automation.movesKit();

    if (morphing)
    {
        engine->setParameters (morphedKit.forRender (0));
        engineHasParameters = false; // it holds a blend
    }
    else if (automatedBlock)
    {
        setKitAt (0);
        engineHasParameters = false; // it holds the kit at the block's start
    }
    else if (moved || ! engineHasParameters)
    {
        engine->setParameters (liveParameters);
        engineHasParameters = true;
    }

    double bpm = 120.0;
    if (auto* head = getPlayHead())
        if (auto position = head->getPosition())
            if (const auto hostBpm = position->getBpm().orFallback (0.0); hostBpm > 20.0)
                bpm = hostBpm;

    engine->setTempo (bpm);
    hostTempo.store (bpm, std::memory_order_relaxed);
    return morphing;
}

void KitProcessor::handleMutes (int pads) noexcept
{
    // A sound is cut off once, when its mute switches on; a muted sound takes no MIDI hits.
    for (int i = 0; i < pads; ++i)
    {
        muted[(size_t) i] = muteValues[(size_t) i]->load() > 0.5f;
        if (muted[(size_t) i] && ! wasMuted[(size_t) i])
            engine->stopSound (i);
        wasMuted[(size_t) i] = muted[(size_t) i];
    }
}

void KitProcessor::handlePendingPads (int pads) noexcept
{
    // Previews from the editor play even when the sound is muted. A mask seen empty is left
    // alone: a bit set meanwhile is taken by the next block, as after an exchange.
    if (const auto previews = pendingPreviews.load() != 0 ? pendingPreviews.exchange (0) : 0u; previews != 0)
    {
        for (int i = 0; i < pads; ++i)
        {
            if ((previews >> i) & 1u)
            {
                if (morphingBlock || automatedBlock)
                    setKitAt (0);

                engine->trigger (i, 0, true, 0.9f, 0.0f);
                hitCounts[(size_t) i].fetch_add (1);
            }
        }
    }

    if (const auto releases = pendingReleases.load() != 0 ? pendingReleases.exchange (0) : 0u; releases != 0)
        for (int i = 0; i < pads; ++i)
            if ((releases >> i) & 1u)
                engine->release (i);
}

void KitProcessor::renderUpTo (BlockRender& block, int position) noexcept
{
    if (position <= block.rendered || ! block.canRender)
        return;

    // An idle engine adds nothing; it only moves its gate on, which needs no outputs.
    if (! block.claimed && engine->isIdle())
    {
        engine->render (noOutputs, position - block.rendered);
        block.rendered = position;
        return;
    }

    if (! block.claimed)
    {
        block.writtenChannels = fillOutputs (block.outputs, block.buffer);
        block.claimed = true;
    }

    auto chunk = block.outputs;
    for (int i = 0; i < KitOutputs::maxSounds; ++i)
    {
        if (chunk.left[i] != nullptr)
        {
            chunk.left[i] += block.rendered;
            chunk.right[i] += block.rendered;
        }
    }
    chunk.reverbLeft += block.rendered;
    chunk.reverbRight += block.rendered;

    engine->render (chunk, position - block.rendered);
    block.rendered = position;
}

void KitProcessor::handleMidiEvent (const juce::MidiMessageMetadata& event, BlockRender& block, int numSamples,
                                    int pads) noexcept
{
    // Raw bytes, so that no MidiMessage (and no allocation for long events) is made here.
    if (event.numBytes < 3)
        return;

    const auto* data = event.data;
    const auto status = data[0] & 0xF0;
    const auto position = juce::jlimit (block.rendered, numSamples, event.samplePosition);

    if (status == 0xB0)
    {
        const auto controller = data[1];
        if (controller == 123 || controller == 120) // all notes off, all sound off
        {
            renderUpTo (block, position);
            for (int i = 0; i < pads; ++i)
                engine->release (i);
        }
        return;
    }

    if (status != 0x90 && status != 0x80)
        return;

    const int note = data[1] & 0x7F;
    const int velocity = data[2] & 0x7F;
    const auto isNoteOn = status == 0x90 && velocity > 0;

    // Learning comes first, so a learnt note is heard at once.
    if (isNoteOn)
        noteMap.learn (note);

    const auto resolved = noteMap.resolve (note);
    if (! resolved.has_value() || resolved->pad >= pads)
        return;

    renderUpTo (block, position);

    if (! isNoteOn)
    {
        engine->release (resolved->pad);
        return;
    }

    playHit (block, position, resolved->pad, resolved->variant, (float) velocity / 127.0f, (float) resolved->semitones);
}

void KitProcessor::playHit (BlockRender& block, int position, int pad, int variant, float velocity,
                            float semitones) noexcept
{
    if (muted[(size_t) pad])
        return;

    // Each hit takes the blend, and the automated parameters, at its own sample.
    if (block.morphing || block.automated)
        setKitAt (position);

    engine->trigger (pad, variant, true, velocity, semitones);
    hitCounts[(size_t) pad].fetch_add (1);
}

void KitProcessor::setKitAt (int position) noexcept
{
    if (morphingBlock)
    {
        engine->setParameters (morphedKit.at (position));
        return;
    }

    hitParameters = liveParameters;
    automation.applyAt (position, hitParameters);
    engine->setParameters (hitParameters);
}

void KitProcessor::collectSequencerSteps (int numSamples, int pads) noexcept
{
    stepEvents.clear();

    const auto ownClockOn = patternStore.isOwnClockRunning();
    const auto active = ownClockOn || getSequencerMode() == SequencerMode::host;

    // Off costs nothing and leaves the block exactly as it was before the sequencer existed.
    if (! active)
    {
        if (sequencerWasActive)
            sequencer.reset();
        sequencerWasActive = false;
        return;
    }

    sequencerWasActive = true;
    const auto sampleRate = preparedSampleRate;
    const auto transport = ownClockOn ? ownClock.next (true, patternStore.getOwnTempo(), sampleRate, numSamples)
                                      : hostTransport (getPlayHead());

    if (! ownClockOn)
        ownClock.next (false, 0.0, sampleRate, numSamples);

    sequencer.refreshPatterns (patternStore.published());
    sequencer.process (transport, sampleRate, numSamples, (int) patternValue->load(), pads, stepEvents);
}

void KitProcessor::playStepsUpTo (BlockRender& block, int position, int& next) noexcept
{
    for (; next < stepEvents.size() && stepEvents[next].offset <= position; ++next)
    {
        const auto& step = stepEvents[next];
        renderUpTo (block, step.offset);
        playHit (block, step.offset, step.sound, 0, step.velocity, 0.0f);
    }
}

void KitProcessor::applyMasterStage (juce::AudioBuffer<float>& buffer, juce::uint64 writtenChannels, bool written,
                                     float targetGain) noexcept
{
    if (! juce::approximatelyEqual (targetGain, outputGain.getTargetValue()))
        outputGain.setTargetValue (targetGain);

    // Nothing written: the block is all zeros, which gain and clipper keep, and the buffer is
    // left untouched. A ramp still moves on by the block's samples, one step at a time.
    if (! written)
    {
        outputGain.advance (buffer.getNumSamples());
        return;
    }

    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    // Channels nothing was routed to are still cleared, and gain and clipper keep zero at zero,
    // so only the written ones are worked on; the gain still steps once per sample.
    constexpr int chunkSize = 256;
    float gains[chunkSize];

    for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
    {
        const auto n = juce::jmin (chunkSize, buffer.getNumSamples() - start);

        // A settled ramp gives its target at every step, so the gain is one number then; a gain
        // of exactly 1 changes no sample, so then only the peak is looked for.
        const auto settled = ! outputGain.isSmoothing();
        const auto settledGain = outputGain.getTargetValue();
        const auto unity = settled && settledGain == 1.0f;

        if (! settled)
            outputGain.fill (gains, n);

        for (int c = 0; c < numChannels; ++c)
        {
            if (c < 64 && ((writtenChannels >> c) & 1u) == 0)
                continue;

            auto* samples = channels[c] + start;

            if (! settled)
                for (int i = 0; i < n; ++i)
                    samples[i] *= gains[i];
            else if (! unity)
                for (int i = 0; i < n; ++i)
                    samples[i] *= settledGain;

            if (sample_lanes::peakMagnitude (samples, n) > 0.8f)
                for (int i = 0; i < n; ++i)
                    samples[i] = softClip (samples[i]);
        }
    }
}

//==============================================================================
int KitProcessor::hitCount (int pad) const
{
    return juce::isPositiveAndBelow (pad, maxPads) ? hitCounts[(size_t) pad].load() : 0;
}

void KitProcessor::requestPreview (int pad)
{
    if (juce::isPositiveAndBelow (pad, 32))
        pendingPreviews.fetch_or (1u << pad);
}

void KitProcessor::requestRelease (int pad)
{
    if (juce::isPositiveAndBelow (pad, 32))
        pendingReleases.fetch_or (1u << pad);
}

bool KitProcessor::ownOutputOn (int index) const
{
    if (juce::isPositiveAndBelow (index, numPads()))
        return ownOutValues[(size_t) index]->load() > 0.5f;

    return reverbOwnOutValue->load() > 0.5f;
}

bool KitProcessor::ownOutputLive (int index) const
{
    const auto busIndex = index + 1;
    if (index < 0 || busIndex >= getBusCount (false))
        return false;

    const auto* bus = getBus (false, busIndex);
    if (bus == nullptr)
        return false;

    if (! bus->isEnabled())
        return 2 * busIndex + 1 < getMainBusNumOutputChannels(); // the Standalone app's wide main bus

    return getChannelIndexInProcessBlockBuffer (false, busIndex, 0) + 1 < getTotalNumOutputChannels();
}

juce::String KitProcessor::outputName (int index) const
{
    if (juce::isPositiveAndBelow (index, numPads()))
        return definition.pads[(size_t) index].name;

    return "Reverb";
}

juce::AudioBuffer<float> KitProcessor::renderOffline (int pad, bool withReverb, double sampleRate, double maxSeconds)
{
    auto offline = definition.makeEngine (24301);
    const auto played = playedKit();
    offline->setParameters (played);
    offline->setReverbEnabled (withReverb);

    return renderHit (*offline, pad, sampleRate, played.output, maxSeconds);
}

float KitProcessor::morphPosition() const noexcept
{
    const auto* value = state.getRawParameterValue (morphParameterID);
    return value != nullptr ? juce::jlimit (0.0f, 1.0f, value->load() / 100.0f) : 0.0f;
}

void KitProcessor::selectSlot (int slot)
{
    if (slot == slots.selected() || (slot != KitSlots::slotA && slot != KitSlots::slotB))
        return;

    history.perform (slot == KitSlots::slotB ? "Select B" : "Select A",
                     [this, slot]
                     {
                         const auto leaving = slots.selected() == KitSlots::slotA ? 0.0f : 1.0f;
                         slots.select (slot);

                         if (auto* morph = state.getParameter (morphParameterID);
                             morph != nullptr && morph->getValue() == leaving)
                         {
                             morph->beginChangeGesture();
                             morph->setValueNotifyingHost (1.0f - leaving);
                             morph->endChangeGesture();
                         }
                     });
}

void KitProcessor::copySlotAToB()
{
    history.perform ("Copy A to B", [this] { slots.copyAToB(); });
}

void KitProcessor::randomise (unsigned sounds, float amount, juce::int64 seed)
{
    const auto* target = randomiser::targetFor (sounds);
    const auto name = "Randomise " + juce::String (target != nullptr ? target->name : "Sounds") + " "
                      + juce::String (juce::roundToInt (amount * 100.0f)) + " % (seed " + juce::String (seed) + ")";

    history.perform (
        name, [this, sounds, amount, seed]
        { kit_values::write (state, randomiser::randomise (kit_values::read (state), sounds, amount, seed)); });
}

KitParams KitProcessor::playedKit() const
{
    if (! slots.secondKitUsed())
        return parameterSnapshot.read();

    return slots.playedKit (morphPosition());
}

SequencerMode KitProcessor::getSequencerMode() const noexcept
{
    return sequencerValue != nullptr && sequencerValue->load() > 0.5f ? SequencerMode::host : SequencerMode::off;
}

void KitProcessor::setSequencerMode (SequencerMode newMode)
{
    if (auto* parameter = state.getParameter (sequencerParameterID))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) (int) newMode));
        parameter->endChangeGesture();
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new KitProcessor(); }

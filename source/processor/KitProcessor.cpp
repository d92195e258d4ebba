#include "KitProcessor.h"

#include "PluginState.h"
#include "editor/KitEditor.h"
#include "engine/DrumEngine.h"
#include "engine/OfflineRender.h"
#include "engine/dsp/SoftClipper.h"
#include "presets/XmlReading.h"

namespace
{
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
      presetManager (*this, state, definition.name, definition.presetExtension)
{
    for (auto& count : hitCounts)
        count.store (0);

    engine = definition.makeEngine (juce::Time::currentTimeMillis());
    outputGain.setCurrentAndTargetValue (1.0f);
    pendingPreviews.store (0);
    pendingReleases.store (0);

    for (auto& entry : noteMap)
        entry.store (0);

    for (int i = 0; i < numPads() && i < maxPads; ++i)
    {
        muteValues[(size_t) i] = state.getRawParameterValue (definition.pads[(size_t) i].muteParamID);
        ownOutValues[(size_t) i] = state.getRawParameterValue (definition.pads[(size_t) i].ownOutParamID);
    }

    reverbOwnOutValue = state.getRawParameterValue ("reverbOwnOut");
    outputValue = state.getRawParameterValue ("output");

    presetManager.installFactoryPresets (definition.factoryPresets, definition.factoryVersion);

    resetNotesToDefaults();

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

    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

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
float KitProcessor::currentOutputGain() const noexcept { return juce::Decibels::decibelsToGain (outputValue->load()); }

void KitProcessor::prepareToPlay (double sampleRate, int)
{
    engine->prepare (sampleRate);
    outputGain.reset (sampleRate, 0.05);
    outputGain.setCurrentAndTargetValue (currentOutputGain());
}

int KitProcessor::ownOutputChannel (int busIndex, bool switchedOn, int numChannels) const noexcept
{
    if (! switchedOn || busIndex >= getBusCount (false))
        return 0;

    const auto* bus = getBus (false, busIndex);
    if (bus == nullptr || ! bus->isEnabled())
        return 0;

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

void KitProcessor::learnNote (int note) noexcept
{
    const auto target = learnTarget.load();
    if (target >= 0 && target < numPads() && juce::isPositiveAndBelow (note, 128))
    {
        noteMap[(size_t) note].exchange (NoteMap::pack (target, 0, 0));
        bumpNotesVersion();
    }
}

void KitProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    engine->updateParameters (state);

    double bpm = 120.0;
    if (auto* head = getPlayHead())
        if (auto position = head->getPosition())
            if (const auto hostBpm = position->getBpm().orFallback (0.0); hostBpm > 20.0)
                bpm = hostBpm;
    engine->setTempo (bpm);

    buffer.clear();

    const auto pads = juce::jmin (numPads(), maxPads);
    for (int i = 0; i < pads; ++i)
    {
        muted[(size_t) i] = muteValues[(size_t) i]->load() > 0.5f;
        if (muted[(size_t) i] && ! wasMuted[(size_t) i])
            engine->stopSound (i);
        wasMuted[(size_t) i] = muted[(size_t) i];
    }

    const auto previews = pendingPreviews.exchange (0);
    for (int i = 0; i < pads; ++i)
    {
        if ((previews >> i) & 1u)
        {
            engine->trigger (i, 0, true, 0.9f, 0.0f);
            hitCounts[(size_t) i].fetch_add (1);
        }
    }

    const auto releases = pendingReleases.exchange (0);
    for (int i = 0; i < pads; ++i)
        if ((releases >> i) & 1u)
            engine->release (i);

    // A block without a stereo main pair still takes its MIDI, it just renders nothing.
    const auto canRender = buffer.getNumChannels() >= 2;
    KitOutputs outputs;
    const auto writtenChannels = canRender ? fillOutputs (outputs, buffer) : juce::uint64 { 0 };

    int rendered = 0;
    const auto renderUpTo = [&] (int position)
    {
        if (position <= rendered || ! canRender)
            return;

        auto chunk = outputs;
        for (int i = 0; i < KitOutputs::maxSounds; ++i)
        {
            if (chunk.left[i] != nullptr)
            {
                chunk.left[i] += rendered;
                chunk.right[i] += rendered;
            }
        }
        chunk.reverbLeft += rendered;
        chunk.reverbRight += rendered;

        engine->render (chunk, position - rendered);
        rendered = position;
    };

    for (const auto metadata : midi)
    {
        // Raw bytes, so that no MidiMessage (and no allocation for long events) is made here.
        if (metadata.numBytes < 3)
            continue;

        const auto* data = metadata.data;
        const auto status = data[0] & 0xF0;
        const auto position = juce::jlimit (rendered, n, metadata.samplePosition);

        if (status == 0xB0)
        {
            const auto controller = data[1];
            if (controller == 123 || controller == 120) // all notes off, all sound off
            {
                renderUpTo (position);
                for (int i = 0; i < pads; ++i)
                    engine->release (i);
            }
            continue;
        }

        if (status != 0x90 && status != 0x80)
            continue;

        const int note = data[1] & 0x7F;
        const int velocity = data[2] & 0x7F;
        const auto isNoteOn = status == 0x90 && velocity > 0;

        if (isNoteOn)
            learnNote (note);

        const auto resolved = resolveNote (note);
        if (! resolved.has_value() || resolved->pad >= pads)
            continue;

        renderUpTo (position);

        if (isNoteOn)
        {
            if (muted[(size_t) resolved->pad])
                continue;

            engine->trigger (resolved->pad, resolved->variant, true, (float) velocity / 127.0f,
                             (float) resolved->semitones);
            hitCounts[(size_t) resolved->pad].fetch_add (1);
        }
        else
        {
            engine->release (resolved->pad);
        }
    }

    renderUpTo (n);
    applyMasterStage (buffer, writtenChannels);
}

void KitProcessor::applyMasterStage (juce::AudioBuffer<float>& buffer, juce::uint64 writtenChannels) noexcept
{
    const auto target = currentOutputGain();
    if (! juce::approximatelyEqual (target, outputGain.getTargetValue()))
        outputGain.setTargetValue (target);

    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    // Channels nothing was routed to are still cleared, and gain and clipper keep zero at zero,
    // so only the written ones are worked on; the gain still steps once per sample.
    constexpr int chunkSize = 256;
    float gains[chunkSize];

    for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
    {
        const auto n = juce::jmin (chunkSize, buffer.getNumSamples() - start);
        for (int i = 0; i < n; ++i)
            gains[i] = outputGain.getNextValue();

        for (int c = 0; c < numChannels; ++c)
        {
            if (c < 64 && ((writtenChannels >> c) & 1u) == 0)
                continue;

            auto* samples = channels[c] + start;
            auto peak = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                samples[i] *= gains[i];
                peak = juce::jmax (peak, std::abs (samples[i]));
            }

            if (peak > 0.8f)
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
    if (bus == nullptr || ! bus->isEnabled())
        return false;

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
    offline->updateParameters (state);

    if (auto* drum = dynamic_cast<DrumEngine*> (offline.get()))
        drum->setReverbEnabled (withReverb);

    const auto outputDb = outputValue->load();
    return renderHit (*offline, pad, sampleRate, outputDb, maxSeconds);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new KitProcessor(); }

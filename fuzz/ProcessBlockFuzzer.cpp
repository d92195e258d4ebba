// Drives block processing the way a host's audio thread does, from a little program read out
// of the input: blocks of any length with random MIDI (notes on every channel, velocities
// 0..127, controllers, system exclusive, events out of order and outside the block, note
// storms), parameter changes as a host's automation sends them, and output buses switched on
// and off between blocks. Checks that no block allocates and every output sample is finite
// and inside the soft clipper's bound.

#include "FuzzSupport.h"

#include <sanitizer/allocator_interface.h>

#include <atomic>

namespace
{
    constexpr int maxBlockSize = 1024;

    // Samples per input, so an input stays quick enough for thousands of runs.
    constexpr int sampleBudget = 8192;

    // Constant-initialised thread-locals: safe to touch from inside the allocator's hooks.
    thread_local bool counting = false;
    thread_local long allocations = 0;

    void onMalloc (const volatile void*, size_t)
    {
        if (counting)
            ++allocations;
    }

    void onFree (const volatile void*) {}

    /** The input, read from the front; zeros once it is used up. */
    struct Program
    {
        const uint8_t* data;
        size_t size;

        bool done() const { return size == 0; }

        uint8_t byte()
        {
            if (size == 0)
                return 0;

            --size;
            return *data++;
        }

        int upTo (int limit) { return limit <= 0 ? 0 : (int) (((byte() << 8) | byte()) % (limit + 1)); }

        float unit() { return (float) ((byte() << 8) | byte()) / 65535.0f; }
    };

    KitProcessor& processor()
    {
        // Never destroyed: JUCE's own statics may already be gone when exit handlers run.
        static auto* instance = new KitProcessor();
        return *instance;
    }

    void addEvents (Program& program, juce::MidiBuffer& midi, int numSamples)
    {
        const int count = program.upTo (48);

        for (int i = 0; i < count && ! program.done(); ++i)
        {
            const auto kind = program.byte() % 7;
            const auto channel = program.byte() & 0x0f;
            const auto position = program.upTo (3 * numSamples) - numSamples; // before, inside and past the block

            switch (kind)
            {
                case 0:
                case 1:
                {
                    const uint8_t bytes[] = { (uint8_t) (0x90 | channel), (uint8_t) (program.byte() & 0x7f),
                                              (uint8_t) (program.byte() & 0x7f) };
                    midi.addEvent (bytes, 3, position);
                    break;
                }
                case 2:
                {
                    const uint8_t bytes[] = { (uint8_t) (0x80 | channel), (uint8_t) (program.byte() & 0x7f),
                                              (uint8_t) (program.byte() & 0x7f) };
                    midi.addEvent (bytes, 3, position);
                    break;
                }
                case 3:
                {
                    // Mostly the two that release everything.
                    const auto pick = program.byte();
                    const auto controller = pick < 128 ? (pick & 1 ? 120 : 123) : pick & 0x7f;
                    const uint8_t bytes[] = { (uint8_t) (0xb0 | channel), (uint8_t) controller,
                                              (uint8_t) (program.byte() & 0x7f) };
                    midi.addEvent (bytes, 3, position);
                    break;
                }
                case 4:
                {
                    uint8_t bytes[40] = { 0xf0 };
                    const int length = 2 + program.byte() % 38;

                    for (int b = 1; b < length - 1; ++b)
                        bytes[b] = program.byte() & 0x7f;

                    bytes[length - 1] = 0xf7;
                    midi.addEvent (bytes, length, position);
                    break;
                }
                case 5:
                {
                    // A storm: one note over and over at one position, more than the voices.
                    const uint8_t bytes[] = { (uint8_t) (0x90 | channel), (uint8_t) (program.byte() & 0x7f), 127 };

                    for (int n = 0; n < 64; ++n)
                        midi.addEvent (bytes, 3, position);
                    break;
                }
                default:
                {
                    // Whatever bytes come: running status, real-time, malformed.
                    const uint8_t bytes[] = { program.byte(), program.byte(), program.byte() };
                    midi.addEvent (bytes, 1 + program.byte() % 3, position);
                    break;
                }
            }
        }
    }

    void runBlock (Program& program, KitProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                   int numSamples)
    {
        const int numChannels = p.getTotalNumOutputChannels();

        midi.clear();
        addEvents (program, midi, numSamples);

        buffer.setSize (numChannels, numSamples, false, false, true);

        // Garbage in the buffer: the processor must clear what it doesn't write.
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0e30f, numSamples);

        allocations = 0;
        counting = true;
        p.processBlock (buffer, midi);
        counting = false;

        fuzz::require (allocations == 0, juce::String (allocations) + " allocations in a block");

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* samples = buffer.getReadPointer (c);

            for (int i = 0; i < numSamples; ++i)
                if (! (std::isfinite (samples[i]) && std::abs (samples[i]) < 1.0f))
                    fuzz::fail ("channel " + juce::String (c) + " sample " + juce::String (i) + " is "
                                + juce::String (samples[i]));
        }
    }

    void changeParameter (Program& program, KitProcessor& p)
    {
        auto* parameter = p.getParameters()[program.byte() % p.getParameters().size()];
        const auto value = program.byte() < 32 ? (float) (program.byte() & 1) : program.unit();

        // As the VST3 wrapper applies a host's automation on the audio thread.
        counting = true;
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
        counting = false;
        fuzz::require (allocations == 0, "a parameter change allocated");
    }

    void switchBus (Program& program, KitProcessor& p, double sampleRate)
    {
        auto layout = p.getBusesLayout();
        const auto bus = 1 + program.byte() % (layout.outputBuses.size() - 1);
        layout.outputBuses.getReference (bus) =
            program.byte() & 1 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();

        // A host changes buses only while stopped, then prepares again.
        p.releaseResources();
        fuzz::require (p.setBusesLayout (layout), "a layout with a bus switched off is refused");
        p.prepareToPlay (sampleRate, maxBlockSize);
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();
    Program program { data, size };

    static const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0, 22050.0, 8000.0 };
    const auto sampleRate = rates[program.byte() % 6];

    // Every input starts from the same place: defaults, every bus on, the kit's notes.
    p.presetManager.loadInit();
    p.resetNotesToDefaults();
    p.enableAllBuses();
    p.prepareToPlay (sampleRate, maxBlockSize);

    static juce::AudioBuffer<float> buffer (64, maxBlockSize);
    static juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);

    int samplesLeft = sampleBudget;

    for (int step = 0; step < 48 && samplesLeft > 0 && ! program.done(); ++step)
    {
        switch (program.byte() % 8)
        {
            case 0:
                changeParameter (program, p);
                break;
            case 1:
                switchBus (program, p, sampleRate);
                break;
            case 2:
                p.setLearnTarget (program.byte() % 6 - 1);
                break;
            case 3:
                p.setKeysPad (program.byte() % 6 - 1);
                p.setKeysRoot (program.byte() & 0x7f);
                break;
            case 4:
                p.requestPreview (program.byte() % 6);
                p.requestRelease (program.byte() % 6);
                break;
            default:
            {
                const int numSamples = juce::jmin (samplesLeft, 1 + program.upTo (maxBlockSize - 1));
                runBlock (program, p, buffer, midi, numSamples);
                samplesLeft -= numSamples;
                break;
            }
        }
    }

    p.setLearnTarget (-1);
    fuzz::checkConsistent (p);
    return 0;
}

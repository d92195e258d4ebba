#include "Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstring>

namespace
{
    constexpr size_t sequenceBytes = 32768;

    /** URIDs as a host hands them out: one number per URI, for the life of the host. */
    struct UridTable
    {
        std::vector<std::string> uris;

        LV2_URID map (const char* uri)
        {
            for (size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == uri)
                    return (LV2_URID) (i + 1);

            uris.emplace_back (uri);
            return (LV2_URID) uris.size();
        }

        const char* unmap (LV2_URID urid) const
        {
            return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
        }
    };
} // namespace

struct Lv2Host::World
{
    LilvWorld* lilv = lilv_world_new();
    LilvInstance* instance = nullptr;

    UridTable urids;
    LV2_URID_Map mapData { &urids, [] (LV2_URID_Map_Handle h, const char* uri)
                           { return static_cast<UridTable*> (h)->map (uri); } };
    LV2_URID_Unmap unmapData { &urids, [] (LV2_URID_Unmap_Handle h, LV2_URID urid)
                               { return static_cast<UridTable*> (h)->unmap (urid); } };
    int32_t maxBlock = 0, minBlock = 1;
    float rate = 0.0f;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &mapData };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmapData };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[5] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    ~World()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }

        lilv_world_free (lilv);
    }
};

Lv2Host::Lv2Host (const std::string& bundlePath, const std::string& pluginUri, double sampleRate, int maxBlockSize)
    : world (std::make_unique<World>()),
      inputSequence (sequenceBytes / sizeof (uint64_t)),
      outputSequence (sequenceBytes / sizeof (uint64_t))
{
    auto& w = *world;
    midiEventType = w.urids.map (LV2_MIDI__MidiEvent);
    sequenceType = w.urids.map (LV2_ATOM__Sequence);
    chunkType = w.urids.map (LV2_ATOM__Chunk);

    w.maxBlock = maxBlockSize;
    w.rate = (float) sampleRate;
    const auto intType = w.urids.map (LV2_ATOM__Int);
    const auto floatType = w.urids.map (LV2_ATOM__Float);
    w.options = {
        { LV2_OPTIONS_INSTANCE, 0, w.urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &w.maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, w.urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &w.minBlock },
        { LV2_OPTIONS_INSTANCE, 0, w.urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType,
          &w.maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, w.urids.map ("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (float),
          floatType, &w.rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    w.optionsFeature.data = w.options.data();

    auto* bundleUri = lilv_new_file_uri (w.lilv, nullptr, bundlePath.c_str());
    lilv_world_load_bundle (w.lilv, bundleUri);
    lilv_node_free (bundleUri);

    auto* uri = lilv_new_uri (w.lilv, pluginUri.c_str());
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (w.lilv), uri);
    lilv_node_free (uri);

    if (plugin == nullptr)
    {
        problem = "no plug-in " + pluginUri + " in " + bundlePath;
        return;
    }

    w.instance = lilv_plugin_instantiate (plugin, sampleRate, w.features);
    if (w.instance == nullptr)
    {
        problem = "the plug-in did not instantiate";
        return;
    }

    auto* audioPort = lilv_new_uri (w.lilv, LV2_CORE__AudioPort);
    auto* atomPort = lilv_new_uri (w.lilv, LV2_ATOM__AtomPort);
    auto* controlPort = lilv_new_uri (w.lilv, LV2_CORE__ControlPort);
    auto* inputPort = lilv_new_uri (w.lilv, LV2_CORE__InputPort);

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    controls.assign (numPorts, 0.0f); // sized once: the plug-in keeps pointers into it
    size_t audioOutputCount = 0;
    for (uint32_t i = 0; i < numPorts; ++i)
        if (lilv_port_is_a (plugin, lilv_plugin_get_port_by_index (plugin, i), audioPort))
            ++audioOutputCount;
    audioOutputs.assign (audioOutputCount, std::vector<float> ((size_t) maxBlockSize));

    size_t nextAudio = 0;
    for (uint32_t i = 0; i < numPorts && problem.empty(); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        const auto isInput = lilv_port_is_a (plugin, port, inputPort);

        if (lilv_port_is_a (plugin, port, audioPort))
        {
            if (isInput)
                problem = "the plug-in has an audio input";
            else
                lilv_instance_connect_port (w.instance, i, audioOutputs[nextAudio++].data());
        }
        else if (lilv_port_is_a (plugin, port, atomPort))
        {
            lilv_instance_connect_port (w.instance, i, isInput ? inputSequence.data() : outputSequence.data());
        }
        else if (lilv_port_is_a (plugin, port, controlPort))
        {
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
            if (defaultValue != nullptr)
            {
                controls[i] = lilv_node_as_float (defaultValue);
                lilv_node_free (defaultValue);
            }
            lilv_instance_connect_port (w.instance, i, &controls[i]);
        }
        else
        {
            problem = "port " + std::to_string (i) + " is of a kind this host does not connect";
        }
    }

    for (auto* node : { audioPort, atomPort, controlPort, inputPort })
        lilv_node_free (node);

    if (problem.empty())
    {
        prepareBlock (nullptr, 0);
        lilv_instance_activate (w.instance);
    }
}

Lv2Host::~Lv2Host() = default;

void Lv2Host::prepareBlock (const Note* notes, int numNotes) noexcept
{
    auto* in = reinterpret_cast<LV2_Atom_Sequence*> (inputSequence.data());
    in->atom.type = sequenceType;
    in->atom.size = sizeof (LV2_Atom_Sequence_Body);
    in->body.unit = 0;
    in->body.pad = 0;

    for (int i = 0; i < numNotes; ++i)
    {
        const auto eventBytes = sizeof (LV2_Atom_Event) + lv2_atom_pad_size (3);
        if (sizeof (LV2_Atom) + in->atom.size + eventBytes > sequenceBytes)
            break;

        // Written through the buffer's own bytes: the event's body follows its header.
        auto* at = reinterpret_cast<char*> (inputSequence.data()) + sizeof (LV2_Atom) + in->atom.size;
        LV2_Atom_Event header {};
        header.time.frames = notes[i].position;
        header.body.type = midiEventType;
        header.body.size = 3;
        const uint8_t bytes[3] { 0x90, (uint8_t) (notes[i].note & 0x7f), (uint8_t) (notes[i].velocity & 0x7f) };
        std::memcpy (at, &header, sizeof (header));
        std::memcpy (at + sizeof (header), bytes, sizeof (bytes));
        in->atom.size += (uint32_t) eventBytes;
    }

    // An output sequence goes in as an empty chunk that says how much room there is.
    auto* out = reinterpret_cast<LV2_Atom*> (outputSequence.data());
    out->type = chunkType;
    out->size = (uint32_t) (sequenceBytes - sizeof (LV2_Atom));
}

void Lv2Host::run (int numSamples) noexcept { lilv_instance_run (world->instance, (uint32_t) numSamples); }

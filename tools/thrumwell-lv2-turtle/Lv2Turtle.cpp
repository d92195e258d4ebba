#include "Lv2Turtle.h"

#include "presets/AtomicFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace Lv2Turtle
{
    namespace
    {
        // The wrapper's fixed ports follow the audio ports in this order (its PortKind), and the
        // parameters' control ports follow them.
        enum class FixedPort
        {
            sequenceInput,
            sequenceOutput,
            latency,
            freeWheeling,
            enabled
        };
        constexpr int numFixedPorts = 5;

        // The group of the wrapper's own ports (MIDI in, the state notice, latency, free
        // wheeling, bypass), so that every port says where it belongs.
        constexpr const char* hostGroup = "controls_host";

        // The sequence header, the transport position and a dense block of MIDI.
        constexpr int atomPortBytes = 8192;

        // The wrapper writes no scale points for parameters with this many steps or more.
        constexpr int scalePointLimit = 1000;

        /** A float as a Turtle decimal ("30.0", "0.3"): the shortest text that reads back as
            the same float, always with a point, so that it types as xsd:decimal and never as
            an integer. */
        juce::String decimal (float value)
        {
            if (value == 0.0f)
                return "0.0";

            char text[64] {};
            for (int decimals = 1; decimals <= 12; ++decimals)
            {
                std::snprintf (text, sizeof (text), "%.*f", decimals, (double) value);
                if ((float) std::strtod (text, nullptr) == value)
                    break;
            }
            return text;
        }

        juce::String quoted (const juce::String& text)
        {
            return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
        }

        juce::String prefixes (std::initializer_list<const char*> names)
        {
            static const std::map<juce::String, juce::String> known {
                { "atom", "http://lv2plug.in/ns/ext/atom#" },
                { "bufs", "http://lv2plug.in/ns/ext/buf-size#" },
                { "doap", "http://usefulinc.com/ns/doap#" },
                { "foaf", "http://xmlns.com/foaf/0.1/" },
                { "lv2", "http://lv2plug.in/ns/lv2core#" },
                { "midi", "http://lv2plug.in/ns/ext/midi#" },
                { "opts", "http://lv2plug.in/ns/ext/options#" },
                { "param", "http://lv2plug.in/ns/ext/parameters#" },
                { "patch", "http://lv2plug.in/ns/ext/patch#" },
                { "pg", "http://lv2plug.in/ns/ext/port-groups#" },
                { "pprop", "http://lv2plug.in/ns/ext/port-props#" },
                { "pset", "http://lv2plug.in/ns/ext/presets#" },
                { "rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#" },
                { "rdfs", "http://www.w3.org/2000/01/rdf-schema#" },
                { "rsz", "http://lv2plug.in/ns/ext/resize-port#" },
                { "state", "http://lv2plug.in/ns/ext/state#" },
                { "time", "http://lv2plug.in/ns/ext/time#" },
                { "ui", "http://lv2plug.in/ns/extensions/ui#" },
                { "units", "http://lv2plug.in/ns/extensions/units#" },
                { "urid", "http://lv2plug.in/ns/ext/urid#" },
                { "xsd", "http://www.w3.org/2001/XMLSchema#" },
            };

            juce::String out;
            for (const auto* name : names)
                out << "@prefix " << (juce::String (name) + ":").paddedRight (' ', 7) << "<" << known.at (name)
                    << "> .\n";
            return out;
        }

        juce::String uiUri (const PluginInfo& info) { return info.uri + ":UI"; }

        /** The unit a host shows beside the value, from the parameter's own label. */
        juce::String unitFor (const juce::String& label)
        {
            static const std::map<juce::String, juce::String> units {
                { "Hz", "units:hz" },
                { "ms", "units:ms" },
                { "dB", "units:db" },
                { "%", "units:pc" },
                { "st", "units:semitone12TET" },
            };
            const auto found = units.find (label.trim());
            return found != units.end() ? found->second : juce::String();
        }

        /** One input control port per parameter, numbered after the fixed ports in the
            processor's parameter order, as the wrapper connects them (cmake/lv2/ParameterPorts.inc).
            Values in the parameter's own units: the wrapper maps a port's value through the
            parameter's range. */
        juce::String parameterPort (const juce::AudioProcessorParameter& p, const juce::String& symbol, int index,
                                    const PortDocs& docs)
        {
            const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&p);
            const auto plain = [ranged] (float normalised)
            { return ranged != nullptr ? ranged->convertFrom0to1 (normalised) : normalised; };
            const auto range = ranged != nullptr ? ranged->getNormalisableRange() : juce::NormalisableRange<float>();

            juce::String out;
            out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                << "\t\tlv2:index " << index << " ;\n"
                << "\t\tlv2:symbol \"" << symbol << "\" ;\n"
                << "\t\tlv2:name " << quoted (p.getName (1024)) << " ;\n";

            if (docs.comment.isNotEmpty())
                out << "\t\trdfs:comment " << quoted (docs.comment) << " ;\n";
            if (docs.groupSymbol.isNotEmpty())
                out << "\t\tpg:group plug:" << docs.groupSymbol << " ;\n";

            out << "\t\tlv2:default " << decimal (plain (p.getDefaultValue())) << " ;\n"
                << "\t\tlv2:minimum " << decimal (range.start) << " ;\n"
                << "\t\tlv2:maximum " << decimal (range.end) << " ;\n";

            const auto steps = p.getNumSteps();
            const auto hasScalePoints = p.isDiscrete() && steps >= 2 && steps < scalePointLimit;
            const auto wholeNumbers = range.interval == 1.0f && range.start == std::floor (range.start);

            juce::StringArray properties;
            if (p.isBoolean())
                properties.add ("lv2:toggled");
            else if (hasScalePoints)
                properties.addArray ({ "lv2:integer", "lv2:enumeration" });
            else if (wholeNumbers)
                properties.add ("lv2:integer");
            if (! properties.isEmpty())
                out << "\t\tlv2:portProperty " << properties.joinIntoString (" , ") << " ;\n";

            const auto unit = unitFor (p.getLabel());
            if (unit.isNotEmpty() && ! p.isDiscrete())
                out << "\t\tunits:unit " << unit << " ;\n";

            if (hasScalePoints)
            {
                out << "\t\tlv2:scalePoint ";
                for (int i = 0; i < steps; ++i)
                {
                    const auto normalised = (float) i / (float) (steps - 1);
                    out << (i > 0 ? " , " : "") << "[\n"
                        << "\t\t\trdfs:label " << quoted (p.getText (normalised, 1024)) << " ;\n"
                        << "\t\t\trdf:value " << decimal (plain (normalised)) << "\n"
                        << "\t\t]";
                }
                out << " ;\n";
            }

            return out + "\t] , [\n";
        }

        juce::String outputGroupName (int bus) { return "output_group_" + juce::String (bus + 1); }
        juce::String inputGroupName (int bus) { return "input_group_" + juce::String (bus + 1); }

        // Only the roles of mono and stereo buses, which are all this plug-in has.
        juce::String designation (juce::AudioChannelSet::ChannelType type)
        {
            if (type == juce::AudioChannelSet::left)
                return "pg:left";
            if (type == juce::AudioChannelSet::right)
                return "pg:right";
            if (type == juce::AudioChannelSet::centre)
                return "pg:center";
            return {};
        }

        juce::String channelName (juce::AudioChannelSet::ChannelType type, int channel)
        {
            if (type == juce::AudioChannelSet::left)
                return "Left";
            if (type == juce::AudioChannelSet::right)
                return "Right";
            if (type == juce::AudioChannelSet::centre)
                return "Centre";
            return "Channel " + juce::String (channel + 1) + ":";
        }

        /** The audio ports, numbered as the wrapper connects them: every input channel of
            every bus, then every output channel. */
        juce::String audioPorts (juce::AudioProcessor& processor)
        {
            juce::String out;
            int index = 0;

            for (const auto isInput : { true, false })
            {
                int channel = 0;
                for (int b = 0; b < processor.getBusCount (isInput); ++b)
                {
                    const auto* bus = processor.getBus (isInput, b);
                    if (bus == nullptr)
                        continue;

                    for (int c = 0; c < bus->getNumberOfChannels(); ++c, ++channel, ++index)
                    {
                        out << "\t\ta lv2:" << (isInput ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
                            << "\t\tlv2:index " << index << " ;\n"
                            << "\t\tlv2:symbol \"" << (isInput ? "audio_in_" : "audio_out_") << (channel + 1)
                            << "\" ;\n"
                            << "\t\tlv2:name \"" << (isInput ? "Audio In " : "Audio Out ") << (channel + 1) << "\" ;\n"
                            << "\t\trdfs:comment "
                            << quoted (channelName (bus->getCurrentLayout().getTypeOfChannel (c), c)
                                       + " channel of the " + bus->getName() + (isInput ? " input" : " output"))
                            << " ;\n"
                            << "\t\tpg:group plug:" << (isInput ? inputGroupName (b) : outputGroupName (b)) << " ;\n";

                        if (! bus->isEnabledByDefault())
                            out << "\t\tlv2:portProperty lv2:connectionOptional ;\n";

                        const auto role = designation (bus->getCurrentLayout().getTypeOfChannel (c));
                        if (role.isNotEmpty())
                            out << "\t\tlv2:designation " << role << " ;\n";

                        out << "\t] , [\n";
                    }
                }
            }

            return out;
        }

        juce::String fixedPorts (juce::AudioProcessor& processor, int firstIndex)
        {
            const auto indexOf = [firstIndex] (FixedPort p) { return firstIndex + (int) p; };
            juce::ignoreUnused (processor);

            juce::String out;
            out << "\t\ta lv2:InputPort , atom:AtomPort ;\n"
                << "\t\trsz:minimumSize " << atomPortBytes << " ;\n"
                << "\t\tatom:bufferType atom:Sequence ;\n"
                << "\t\tatom:supports " << (processor.acceptsMidi() ? "midi:MidiEvent , " : "") << "time:Position ;\n"
                << "\t\tlv2:designation lv2:control ;\n"
                << "\t\tlv2:index " << indexOf (FixedPort::sequenceInput) << " ;\n"
                << "\t\tlv2:symbol \"in\" ;\n"
                << "\t\tpg:group plug:" << hostGroup << " ;\n"
                << "\t\tlv2:name \"In\" ;\n"
                << "\t\trdfs:comment \"MIDI notes that play the sounds, and the host's transport position\" ;\n"
                << "\t] , [\n"
                << "\t\ta lv2:OutputPort , atom:AtomPort ;\n"
                << "\t\trsz:minimumSize " << atomPortBytes << " ;\n"
                << "\t\tatom:bufferType atom:Sequence ;\n"
                << (processor.producesMidi() ? "\t\tatom:supports midi:MidiEvent ;\n" : "")
                << "\t\tlv2:designation lv2:control ;\n"
                << "\t\tlv2:index " << indexOf (FixedPort::sequenceOutput) << " ;\n"
                << "\t\tlv2:symbol \"out\" ;\n"
                << "\t\tpg:group plug:" << hostGroup << " ;\n"
                << "\t\tlv2:name \"Out\" ;\n"
                << "\t\trdfs:comment \"Tells the host when the plug-in's saved state changed\" ;\n"
                << "\t] , [\n"
                << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
                << "\t\tlv2:designation lv2:latency ;\n"
                << "\t\tlv2:index " << indexOf (FixedPort::latency) << " ;\n"
                << "\t\tlv2:symbol \"latency\" ;\n"
                << "\t\tpg:group plug:" << hostGroup << " ;\n"
                << "\t\tlv2:name \"Latency\" ;\n"
                << "\t\trdfs:comment \"The plug-in's latency in samples (always 0)\" ;\n"
                << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
                << "\t\tunits:unit units:frame ;\n"
                << "\t] , [\n"
                << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                << "\t\tlv2:designation lv2:freeWheeling ;\n"
                << "\t\tlv2:index " << indexOf (FixedPort::freeWheeling) << " ;\n"
                << "\t\tlv2:symbol \"freeWheeling\" ;\n"
                << "\t\tpg:group plug:" << hostGroup << " ;\n"
                << "\t\tlv2:name \"Free Wheeling\" ;\n"
                << "\t\trdfs:comment \"On while the host renders faster than real time\" ;\n"
                << "\t\tlv2:default 0.0 ;\n"
                << "\t\tlv2:minimum 0.0 ;\n"
                << "\t\tlv2:maximum 1.0 ;\n"
                << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
                << "\t] , [\n"
                << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                << "\t\tlv2:designation lv2:enabled ;\n"
                << "\t\tlv2:index " << indexOf (FixedPort::enabled) << " ;\n"
                << "\t\tlv2:symbol \"enabled\" ;\n"
                << "\t\tpg:group plug:" << hostGroup << " ;\n"
                << "\t\tlv2:name \"Enabled\" ;\n"
                << "\t\trdfs:comment \"Off bypasses the plug-in (silence: an instrument has no input to pass on)\" ;\n"
                << "\t\tlv2:default 1.0 ;\n"
                << "\t\tlv2:minimum 0.0 ;\n"
                << "\t\tlv2:maximum 1.0 ;\n"
                << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
                << "\t] , [\n";
            return out;
        }

        /** "0.2.0" gives minor 2, micro 0: the last two parts, as the wrapper counts them. */
        std::pair<int, int> minorAndMicro (const juce::String& version)
        {
            const auto parts = juce::StringArray::fromTokens (version, ".", "");
            const auto fromBack = [&parts] (int n)
            { return parts.size() >= n ? parts[parts.size() - n].getIntValue() : 0; };
            return { fromBack (2), fromBack (1) };
        }
    } // namespace

    juce::String parameterName (const juce::AudioProcessorParameter& parameter)
    {
        const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);
        const auto id = hosted != nullptr ? hosted->getParameterID() : juce::String (parameter.getParameterIndex());

        const auto plainName = id.isNotEmpty()
                               && id.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")
                               && ! juce::CharacterFunctions::isDigit (id[0]);
        return plainName ? id : juce::String();
    }

    juce::String manifest (juce::AudioProcessor& processor, const PluginInfo& info)
    {
        juce::String out;
        out << prefixes ({ "lv2", "pset", "rdf", "rdfs", "state", "ui", "xsd" }) << "\n"
            << "<" << info.uri << ">\n"
            << "\ta lv2:Plugin ;\n"
            << "\tlv2:binary <" << juce::URL::addEscapeChars (info.binaryName, false) << "> ;\n"
            << "\trdfs:seeAlso <dsp.ttl> .\n";

        if (processor.hasEditor())
            out << "\n<" << uiUri (info) << ">\n"
                << "\ta ui:X11UI ;\n"
                << "\tlv2:binary <" << juce::URL::addEscapeChars (info.binaryName, false) << "> ;\n"
                << "\trdfs:seeAlso <ui.ttl> .\n";

        // A single program is the default every processor has (and the VST3 lists no program
        // then either): a preset of it would change nothing.
        const auto programs = processor.getNumPrograms();
        if (programs > 1)
        {
            const auto programKey = info.uri + ":Program";
            for (int i = 0; i < programs; ++i)
                out << "\n<" << info.uri << ":preset" << (i + 1) << ">\n"
                    << "\ta pset:Preset ;\n"
                    << "\tlv2:appliesTo <" << info.uri << "> ;\n"
                    << "\trdfs:label " << quoted (processor.getProgramName (i)) << " ;\n"
                    << "\tstate:state [\n"
                    << "\t\t<" << programKey << "> \"" << i << "\"^^xsd:int\n"
                    << "\t] .\n";

            out << "\n<" << programKey << ">\n"
                << "\ta rdf:Property ;\n"
                << "\trdfs:label \"Program\" ;\n"
                << "\trdfs:comment \"The index of the program that a preset selects.\" ;\n"
                << "\trdfs:range xsd:int .\n";
        }

        return out;
    }

    juce::String dsp (juce::AudioProcessor& processor, const PluginInfo& info)
    {
        juce::String out;
        out << prefixes ({ "atom", "bufs", "doap", "foaf", "lv2", "midi", "opts", "pg", "pprop", "rdf", "rdfs", "rsz",
                           "time", "ui", "units", "urid", "xsd", "state" })
            << "@prefix plug:  <" << info.uri << ":> .\n\n";

        const auto audioPortCount = processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels();
        const auto firstParameterPort = audioPortCount + numFixedPorts;

        juce::String parameterPorts;
        std::map<juce::String, juce::String> controlGroups; // symbol -> label, in symbol order
        for (const auto* p : processor.getParameters())
        {
            const auto docs = info.describe != nullptr ? info.describe (*p) : PortDocs();
            if (docs.groupSymbol.isNotEmpty())
                controlGroups[docs.groupSymbol] = docs.groupLabel;
            parameterPorts << parameterPort (*p, parameterName (*p), firstParameterPort + p->getParameterIndex(), docs);
        }

        controlGroups[hostGroup] = "Host";
        for (const auto& [symbol, label] : controlGroups)
            out << "plug:" << symbol << "\n"
                << "\ta pg:Group ;\n"
                << "\tlv2:name " << quoted (label) << " ;\n"
                << "\trdfs:label " << quoted (label) << " ;\n"
                << "\tlv2:symbol \"" << symbol << "\" .\n\n";

        // The port-group schema names a group with lv2:name; hosts (Ardour among them) show
        // its rdfs:label, so both carry the bus name.
        for (const auto isInput : { true, false })
            for (int b = 0; b < processor.getBusCount (isInput); ++b)
                if (const auto* bus = processor.getBus (isInput, b))
                    out << "plug:" << (isInput ? inputGroupName (b) : outputGroupName (b)) << "\n"
                        << "\ta pg:" << (isInput ? "InputGroup" : "OutputGroup") << " ;\n"
                        << "\tlv2:name " << quoted (bus->getName()) << " ;\n"
                        << "\trdfs:label " << quoted (bus->getName()) << " ;\n"
                        << "\tlv2:symbol \"" << (isInput ? inputGroupName (b) : outputGroupName (b)) << "\" .\n\n";

        const auto [minor, micro] = minorAndMicro (info.version);

        out << "<" << info.uri << ">\n"
            << "\ta " << (info.isInstrument ? "lv2:InstrumentPlugin" : "lv2:Plugin") << " , doap:Project ;\n";

        if (processor.hasEditor())
            out << "\tui:ui <" << uiUri (info) << "> ;\n";

        out << "\tdoap:name " << quoted (info.name) << " ;\n";
        if (info.shortDescription.isNotEmpty())
            out << "\tdoap:shortdesc " << quoted (info.shortDescription) << " ;\n";
        if (info.projectUri.isNotEmpty())
            out << "\tlv2:project <" << info.projectUri << "> ;\n";
        if (info.description.isNotEmpty())
            out << "\tdoap:description " << quoted (info.description) << " ;\n";
        if (info.license.isNotEmpty())
            out << "\tdoap:license <" << info.license << "> ;\n";

        out << "\tlv2:minorVersion " << minor << " ;\n"
            << "\tlv2:microVersion " << micro << " ;\n"
            << "\tdoap:maintainer [\n"
            << "\t\ta foaf:Person ;\n"
            << "\t\tfoaf:name " << quoted (info.maker);
        if (info.homepage.isNotEmpty())
            out << " ;\n\t\tfoaf:homepage <" << info.homepage << ">";
        if (info.email.isNotEmpty())
            out << " ;\n\t\tfoaf:mbox <mailto:" << info.email << ">";
        out << "\n\t] ;\n"
            << "\tdoap:release [\n"
            << "\t\ta doap:Version ;\n"
            << "\t\tdoap:revision " << quoted (info.version) << "\n"
            << "\t] ;\n"
            << "\tlv2:optionalFeature lv2:hardRTCapable ;\n"
            << "\tlv2:extensionData state:interface ;\n"
            << "\tlv2:requiredFeature urid:map , opts:options , bufs:boundedBlockLength ;\n";

        if (processor.getBusCount (true) > 0)
            out << "\tpg:mainInput plug:" << inputGroupName (0) << " ;\n";
        if (processor.getBusCount (false) > 0)
            out << "\tpg:mainOutput plug:" << outputGroupName (0) << " ;\n";

        auto ports = audioPorts (processor) + fixedPorts (processor, audioPortCount) + parameterPorts;
        ports = ports.dropLastCharacters ((int) std::strlen ("\t] , [\n")) + "\t] ;\n";

        out << "\tlv2:port [\n" << ports << "\topts:supportedOption bufs:maxBlockLength .\n";

        if (info.projectUri.isNotEmpty())
        {
            out << "\n<" << info.projectUri << ">\n"
                << "\ta doap:Project ;\n"
                << "\tdoap:name " << quoted (info.name) << " ;\n";
            if (info.shortDescription.isNotEmpty())
                out << "\tdoap:shortdesc " << quoted (info.shortDescription) << " ;\n";
            if (info.homepage.isNotEmpty())
                out << "\tdoap:homepage <" << info.homepage << "> ;\n";
            out << "\tdoap:maintainer [\n"
                << "\t\ta foaf:Person ;\n"
                << "\t\tfoaf:name " << quoted (info.maker) << "\n"
                << "\t] .\n";
        }

        return out;
    }

    juce::String ui (juce::AudioProcessor& processor, const PluginInfo& info)
    {
        if (! processor.hasEditor())
            return {};

        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        const auto resizable = editor != nullptr && editor->isResizable();

        // ui:noUserResize is a feature, not extension data; opts:interface is extension data
        // (the UI answers it), not a feature. ui:touch frames the window's gestures for the
        // host's automation recording.
        juce::String out;
        out << prefixes ({ "lv2", "opts", "param", "ui", "urid" }) << "\n"
            << "<" << uiUri (info) << ">\n"
            << "\tlv2:extensionData ui:idleInterface , opts:interface , ui:resize ;\n"
            << "\tlv2:requiredFeature ui:idleInterface , urid:map , ui:parent , "
               "<http://lv2plug.in/ns/ext/instance-access> ;\n"
            << "\tlv2:optionalFeature " << (resizable ? "ui:resize" : "ui:noUserResize")
            << " , opts:options , ui:touch ;\n"
            << "\topts:supportedOption ui:scaleFactor , param:sampleRate .\n";
        return out;
    }

    juce::String writeBundle (juce::AudioProcessor& processor, const PluginInfo& info, const juce::File& bundle)
    {
        if (! bundle.isDirectory())
            return "no bundle folder at " + bundle.getFullPathName();

        for (const auto* p : processor.getParameters())
            if (parameterName (*p).isEmpty())
                return "parameter \"" + p->getName (100) + "\" has an ID that is no plain Turtle name";

        const std::pair<const char*, juce::String> files[] {
            { "manifest.ttl", manifest (processor, info) },
            { "dsp.ttl", dsp (processor, info) },
            { "ui.ttl", ui (processor, info) },
        };

        for (const auto& [fileName, text] : files)
        {
            const auto file = bundle.getChildFile (fileName);
            if (text.isEmpty())
            {
                if (file.existsAsFile() && ! file.deleteFile())
                    return "cannot remove " + file.getFullPathName();
                continue;
            }

            // A failed write keeps the old file (replaceWithText's fallback could delete it).
            if (! AtomicFile::replaceWithData (file, text.toRawUTF8(), text.getNumBytesAsUTF8()))
                return "cannot write " + file.getFullPathName();
        }

        return {};
    }
} // namespace Lv2Turtle

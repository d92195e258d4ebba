#include "HostedPlugin.h"
#include "TurtleGraph.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <algorithm>

namespace
{
    using namespace LV2Names;

    /** The LV2 bundle as scripts/install-bundles.sh installs it into the test's own home, with
        its manifest and plug-in description read as an LV2 host reads them. */
    class Lv2Bundle : public ::testing::Test
    {
    protected:
        static juce::File bundle() { return thrumwell_test::temporaryHome().getChildFile (".lv2/Thrumwell.lv2"); }

        static void SetUpTestSuite()
        {
            juce::ChildProcess install;
            if (! install.start (juce::StringArray { "bash", THRUMWELL_INSTALL_SCRIPT, THRUMWELL_ARTEFACTS }))
            {
                setUpError = "cannot run " THRUMWELL_INSTALL_SCRIPT;
                return;
            }
            const auto output = install.readAllProcessOutput();
            if (install.getExitCode() != 0)
            {
                setUpError = "install-bundles.sh failed:\n" + output;
                return;
            }

            graph = std::make_unique<TurtleGraph>();
            for (const auto* name : { "manifest.ttl", "dsp.ttl" })
            {
                setUpError = graph->load (bundle().getChildFile (name));
                if (setUpError.isNotEmpty())
                    return;
            }

            const auto plugins = graph->subjects (TurtleGraph::uri (rdf + "type"), TurtleGraph::uri (lv2 + "Plugin"));
            if (plugins.size() != 1)
                setUpError = "the manifest names " + juce::String ((int) plugins.size()) + " plug-ins, not one";
            else
                plugin = plugins.front();
        }

        static void TearDownTestSuite() { graph.reset(); }

        void SetUp() override { ASSERT_TRUE (setUpError.isEmpty()) << setUpError; }

        static TurtleGraph::Term get (const juce::String& subject, const juce::String& predicate)
        {
            return graph->object (subject, TurtleGraph::uri (predicate));
        }

        static std::vector<TurtleGraph::Term> getAll (const juce::String& subject, const juce::String& predicate)
        {
            return graph->objects (subject, TurtleGraph::uri (predicate));
        }

        /** A bound, a default or a scale point: a decimal in the turtle (never an integer,
            which the LV2 schema does not allow there), as a float. */
        static float number (const TurtleGraph::Term& term, const juce::String& what)
        {
            EXPECT_TRUE (term.datatype() == xsd + "decimal" || term.datatype() == xsd + "double"
                         || term.datatype() == xsd + "float")
                << what << " is " << term.text;
            return term.value().getFloatValue();
        }

        static inline std::unique_ptr<TurtleGraph> graph;
        static inline juce::String plugin;
        static inline juce::String setUpError;
    };

    // The plug-in's own parameters. The VST3 wrapper adds MIDI-controller stand-ins and a
    // bypass switch, which the LV2 wrapper offers as its lv2:enabled port instead.
    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* p : instance.getParameters())
            if (! p->getName (100).startsWith ("MIDI CC") && p != instance.getBypassParameter())
                result.add (p);
        return result;
    }
} // namespace

TEST_F (Lv2Bundle, NamesOnePluginByTheAbsoluteUriThatItsBinaryReports)
{
    const auto uri = plugin.substring (1, plugin.length() - 1);
    EXPECT_TRUE (uri.startsWith ("https://")) << uri;

    const auto types = getAll (plugin, rdf + "type");
    EXPECT_TRUE (
        std::any_of (types.begin(), types.end(), [] (auto& t) { return t.value() == lv2 + "InstrumentPlugin"; }));
    EXPECT_EQ (get (plugin, "http://usefulinc.com/ns/doap#name").value(), "Thrumwell");

    const auto binary = juce::URL (get (plugin, lv2 + "binary").value()).getLocalFile();
    ASSERT_TRUE (binary.existsAsFile()) << binary.getFullPathName();
    EXPECT_TRUE (binary.isAChildOf (bundle()));

    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (binary.getFullPathName()));
    const auto descriptorAt = reinterpret_cast<LV2_Descriptor_Function> (library.getFunction ("lv2_descriptor"));
    ASSERT_NE (descriptorAt, nullptr);
    ASSERT_NE (descriptorAt (0), nullptr);
    EXPECT_EQ (juce::String (descriptorAt (0)->URI), uri);
    EXPECT_EQ (descriptorAt (1), nullptr);
}

TEST_F (Lv2Bundle, GivesEveryVst3ParameterAControlPortWithItsRangeDefaultChoicesUnitAndHelp)
{
    auto instance = HostedPlugin::load();
    ASSERT_NE (instance, nullptr);
    const auto parameters = ownParameters (*instance);

    // Control ports by name; the parameters follow the audio ports and the wrapper's five
    // fixed ports, in the VST3's order.
    std::map<juce::String, juce::String> portNamed;
    std::vector<int> indices;
    int inputControlPorts = 0;
    for (const auto& port : getAll (plugin, lv2 + "port"))
    {
        const auto types = getAll (port.text, rdf + "type");
        const auto is = [&types] (const juce::String& type)
        { return std::any_of (types.begin(), types.end(), [&] (auto& t) { return t.value() == lv2 + type; }); };

        // Every port says what it is for and where it belongs.
        EXPECT_FALSE (get (port.text, rdfs + "comment").value().isEmpty()) << get (port.text, lv2 + "symbol").value();
        EXPECT_TRUE (get (get (port.text, pg + "group").text, rdfs + "label").isLiteral())
            << get (port.text, lv2 + "symbol").value();

        // The wrapper's own control ports (free wheeling, enabled) have a designation.
        if (! is ("ControlPort") || ! is ("InputPort") || ! getAll (port.text, lv2 + "designation").empty())
            continue;

        ++inputControlPorts;
        portNamed[get (port.text, lv2 + "name").value()] = port.text;
        indices.push_back (get (port.text, lv2 + "index").value().getIntValue());
    }
    ASSERT_EQ (inputControlPorts, parameters.size());
    std::sort (indices.begin(), indices.end());
    EXPECT_EQ (indices.front(), instance->getTotalNumOutputChannels() + 5);
    EXPECT_EQ (indices.back() - indices.front() + 1, parameters.size());

    EXPECT_TRUE (getAll (plugin, patch + "writable").empty()) << "the parameters are ports, not properties";
    EXPECT_FALSE (get (plugin, lv2 + "project").text.isEmpty());
    EXPECT_FALSE (get (plugin, "http://usefulinc.com/ns/doap#shortdesc").value().isEmpty());

    const std::map<juce::String, juce::String> units {
        { "Hz", "hz" }, { "ms", "ms" }, { "dB", "db" }, { "%", "pc" }, { "st", "semitone12TET" },
    };

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* vst3 = parameters[i];
        const auto name = vst3->getName (100);
        SCOPED_TRACE (name);

        ASSERT_EQ (portNamed.count (name), 1u) << "no control port is named " << name;
        const auto port = portNamed[name];
        EXPECT_EQ (get (port, lv2 + "index").value().getIntValue(), indices.front() + i);
        EXPECT_TRUE (get (port, pg + "group").isUri());

        const auto minimum = number (get (port, lv2 + "minimum"), "lv2:minimum");
        const auto maximum = number (get (port, lv2 + "maximum"), "lv2:maximum");
        const auto defaultValue = number (get (port, lv2 + "default"), "lv2:default");
        ASSERT_LT (minimum, maximum);

        std::vector<juce::String> properties;
        for (const auto& property : getAll (port, lv2 + "portProperty"))
            properties.push_back (property.value().fromLastOccurrenceOf ("#", false, false));
        const auto has = [&properties] (const char* p)
        { return std::find (properties.begin(), properties.end(), p) != properties.end(); };

        const auto scalePoints = getAll (port, lv2 + "scalePoint");
        if (! vst3->isDiscrete())
        {
            EXPECT_TRUE (scalePoints.empty());

            // The wrapper reads plain values: the VST3 must read the same numbers at its ends
            // and at its default, and show the unit the port names.
            EXPECT_NEAR (vst3->getValueForText (juce::String (minimum)), 0.0f, 1.0e-5f) << minimum;
            EXPECT_NEAR (vst3->getValueForText (juce::String (maximum)), 1.0f, 1.0e-5f) << maximum;
            EXPECT_NEAR (vst3->getValueForText (juce::String (defaultValue)), vst3->getDefaultValue(), 1.0e-5f)
                << defaultValue;

            const auto label = vst3->getLabel().trim();
            const auto unit = get (port, "http://lv2plug.in/ns/extensions/units#unit").value();
            if (units.count (label) != 0)
                EXPECT_EQ (unit, "http://lv2plug.in/ns/extensions/units#" + units.at (label));
            else
                EXPECT_TRUE (unit.isEmpty()) << unit;
            continue;
        }

        // A choice or a switch: one scale point per VST3 step, in the parameter's own units,
        // each labelled with the VST3's text at the value that it maps to through the range.
        const auto steps = vst3->getNumSteps();
        EXPECT_TRUE (steps == 2 ? has ("toggled") : has ("enumeration") && has ("integer"));
        if (steps == 2)
        {
            EXPECT_EQ (minimum, 0.0f);
            EXPECT_EQ (maximum, 1.0f);
            EXPECT_TRUE (defaultValue == 0.0f || defaultValue == 1.0f) << defaultValue;
        }

        ASSERT_EQ ((int) scalePoints.size(), steps);
        std::vector<std::pair<float, juce::String>> points;
        for (const auto& point : scalePoints)
            points.emplace_back (number (get (point.text, rdf + "value"), "rdf:value"),
                                 get (point.text, rdfs + "label").value());
        std::sort (points.begin(), points.end());

        for (int step = 0; step < steps; ++step)
        {
            const auto normalised = (float) step / (float) (steps - 1);
            EXPECT_NEAR ((points[(size_t) step].first - minimum) / (maximum - minimum), normalised, 1.0e-6f);
            EXPECT_EQ (points[(size_t) step].second, vst3->getText (normalised, 100));
        }
        EXPECT_NEAR ((defaultValue - minimum) / (maximum - minimum), vst3->getDefaultValue(), 1.0e-6f);
    }
}

TEST_F (Lv2Bundle, GroupsItsAudioOutputsIntoTheVst3sNamedStereoBuses)
{
    auto instance = HostedPlugin::load();
    ASSERT_NE (instance, nullptr);

    std::map<int, juce::String> groupOfPort;
    for (const auto& port : getAll (plugin, lv2 + "port"))
    {
        const auto types = getAll (port.text, rdf + "type");
        const auto isAudioOutput =
            std::count_if (types.begin(), types.end(),
                           [] (auto& t) { return t.value() == lv2 + "AudioPort" || t.value() == lv2 + "OutputPort"; });
        if (isAudioOutput == 2)
            groupOfPort[get (port.text, lv2 + "index").value().getIntValue()] = get (port.text, pg + "group").text;
    }

    ASSERT_EQ ((int) groupOfPort.size(), instance->getTotalNumOutputChannels());

    int channel = 0;
    for (int bus = 0; bus < instance->getBusCount (false); ++bus)
    {
        const auto name = instance->getBus (false, bus)->getName();
        for (int c = 0; c < instance->getBus (false, bus)->getNumberOfChannels(); ++c, ++channel)
        {
            const auto group = groupOfPort[channel];
            EXPECT_EQ (get (group, lv2 + "name").value(), name) << "port " << channel;
            EXPECT_EQ (get (group, rdfs + "label").value(), name) << "port " << channel;
        }
    }
}

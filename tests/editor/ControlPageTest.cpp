/*
 * Checks how a ControlPage turns rows of group specs into framed columns of controls, and how
 * those controls stay tied to the processor's parameters. The layout test runs once for each
 * PageCase: it compares the frames with a table, then recomputes the control bounds by walking the
 * specs column by column. Further tests cover the shared page's contents, unusual specs such as
 * empty groups and unknown parameters, and a drag as the host sees it. The layout and unusual-spec
 * tests share one processor, while the drag test, which changes a parameter, builds its own.
 */
#include "editor/ControlPage.h"
#include "editor/DrumLookAndFeel.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // One expected frame in page coordinates. The height is left out, as a row is 136 px high
    // throughout these tests.
    struct FrameRow
    {
        const char* title;
        int x, y, width;
    };

    struct PageCase
    {
        const char* label;
        int page; // -1: the shared page
        std::vector<FrameRow> frames;
    };

    // GoogleTest prints the parameter of a failing case through this operator; without it the
    // message would show raw bytes.
    std::ostream& operator<< (std::ostream& os, const PageCase& c) { return os << c.label; }

    class ControlPageLayout : public ::testing::TestWithParam<PageCase>
    {};

    // Built on the first call, not during static initialisation, and kept until the program ends.
    // A value set on it would carry over into later tests, so its users here only read parameters.
    KitProcessor& sharedProcessor()
    {
        static KitProcessor processor;
        return processor;
    }

    std::vector<std::vector<GroupSpec>> rowsFor (int page)
    {
        // The sign is tested before the cast, since -1 as a size_t would index far past the end.
        return page < 0 ? sharedPageRows() : sharedProcessor().kit().pages[(size_t) page].rows;
    }

    juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, w, h }; }
} // namespace

TEST_P (ControlPageLayout, PlacesGroupsAndControlsInColumns)
{
    const auto& c = GetParam();
    const auto rows = rowsFor (c.page);
    ControlPage page (sharedProcessor().state, rows, juce::Colours::orange);
    // Two rows of 136 px for a sound's page, a single one for the shared page.
    page.setBounds (0, 0, c.page < 0 ? 500 : 1060, c.page < 0 ? 136 : 272);

    const auto& frames = page.getFrames();
    // Fatal on a mismatch, because the loop below indexes both lists with one counter.
    ASSERT_EQ (frames.size(), c.frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ (frames[i].title, c.frames[i].title);
        EXPECT_EQ (frames[i].bounds, rect (c.frames[i].x, c.frames[i].y, c.frames[i].width, 136)) << frames[i].title;
        // Each panel (6 px either side of its columns) fits the page the editor gives it.
        EXPECT_LE (frames[i].bounds.getRight() + 6, page.getWidth()) << frames[i].title;
    }

    // Walk the controls group by group: each column starts where the previous one ended.
    size_t n = 0, frame = 0;
    // `n` and `frame` run on across groups and rows, as the page keeps its controls and frames in
    // flat lists in the order of the specs.
    for (const auto& row : rows)
    {
        for (const auto& group : row)
        {
            auto col = frames[frame].bounds.getX();
            const auto top = frames[frame].bounds.getY();
            ++frame;

            for (const auto& spec : group.controls)
            {
                const auto& control = *page.getControls()[n++];
                EXPECT_STREQ (control.spec.paramID, spec.paramID);

                // A toggle carries its text on the button itself, so its separate label stays
                // hidden. At 76 px the button leaves 4 px free on either side of an 84 px column.
                if (spec.kind == toggle)
                {
                    EXPECT_FALSE (control.label.isVisible());
                    EXPECT_EQ (control.button->getButtonText(), spec.label);
                    EXPECT_EQ (control.button->getBounds(), rect (col + 4, top + 60, 76, 26));
                }
                else
                {
                    EXPECT_TRUE (control.label.isVisible());
                    EXPECT_EQ (control.label.getText(), spec.label.toUpperCase());
                    // The label is 12 px wider than a plain column, so neighbours overlap: columns
                    // at 6 and 90 have labels over 0..96 and 84..180.
                    EXPECT_EQ (control.label.getBounds(), rect (col - 6, top + 18, 96, 14)) << spec.paramID;
                }

                if (spec.kind == knob || spec.kind == livingKnob)
                {
                    ASSERT_NE (control.slider, nullptr);
                    EXPECT_EQ (control.slider->getBounds(), rect (col + 2, top + 34, 80, 98)) << spec.paramID;
                    EXPECT_EQ (control.slider->getTooltip(), spec.tooltip);
                    EXPECT_EQ (control.slider->getTextBoxWidth(), 88);
                    EXPECT_TRUE (control.slider->isTextBoxEditable());

                    // Attached: the knob shows its parameter's value.
                    auto* parameter = sharedProcessor().state.getParameter (spec.paramID);
                    ASSERT_NE (parameter, nullptr) << spec.paramID;
                    // Both sides are proportions from 0 to 1, so the check holds whatever the
                    // parameter's unit or the skew of its range.
                    EXPECT_NEAR (control.slider->valueToProportionOfLength (control.slider->getValue()),
                                 parameter->getValue(), 1.0e-6)
                        << spec.paramID;
                }

                if (spec.kind == choice)
                {
                    ASSERT_NE (control.combo, nullptr);
                    EXPECT_EQ (control.combo->getBounds(), rect (col + 3, top + 60, 78, 26));
                    // More than one item shows that the list was filled from the parameter's
                    // choices and not just with the current one.
                    EXPECT_GT (control.combo->getNumItems(), 1);
                    EXPECT_EQ (control.combo->getText(),
                               sharedProcessor().state.getParameter (spec.paramID)->getCurrentValueAsText());
                }

                // A living knob's column is 64 px wider than the others, which makes room for the
                // button beside the knob.
                col += spec.kind == livingKnob ? 148 : 84;

                // `col` already points past this column, so the button is measured from the right.
                // For a column at 722, `col` is now 870 and the button spans 808..866, starting 4
                // px after the knob's right edge at 804.
                if (spec.kind == livingKnob)
                {
                    EXPECT_EQ (control.button->getButtonText(), "Targets");
                    EXPECT_EQ (control.button->getBounds(), rect (col - 62, top + 61, 58, 22));
                }
            }
        }
    }

    // Catches surplus controls that the walk over the specs never reached.
    EXPECT_EQ (n, page.getControls().size());
}

// The x positions follow from the column widths: the first group starts at 6 and 22 px separate
// one group from the next. Kick's PITCH has four columns of 84, so it ends at 6 + 336 = 342 and
// ENVELOPE starts at 364. The frames are listed row by row from the left, as getFrames() returns
// them. Each label becomes the end of a test name, so labels must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P (
    ControlPage, ControlPageLayout,
    ::testing::Values (PageCase { "Kick",
                                  0,
                                  { { "PITCH", 6, 0, 336 },
                                    { "ENVELOPE", 364, 0, 336 },
                                    { "SUB", 722, 0, 168 },
                                    { "CLICK", 6, 136, 336 },
                                    { "OUTPUT", 364, 136, 336 },
                                    { "LIVING", 722, 136, 148 } } },
                       PageCase { "Snare",
                                  1,
                                  { { "SNARE", 6, 0, 336 },
                                    { "ENVELOPE", 364, 0, 168 },
                                    { "OUTPUT", 6, 136, 252 },
                                    { "LIVING", 280, 136, 148 } } },
                       PageCase { "Clap",
                                  2,
                                  { { "CLAP", 6, 0, 336 },
                                    { "ENVELOPE", 364, 0, 84 },
                                    { "OUTPUT", 6, 136, 252 },
                                    { "LIVING", 280, 136, 148 } } },
                       PageCase { "Hats",
                                  3,
                                  { { "SOURCE", 6, 0, 252 },
                                    { "FILTER", 280, 0, 336 },
                                    { "ENVELOPE", 638, 0, 252 },
                                    { "OUTPUT", 6, 136, 336 },
                                    { "CHOKE", 364, 136, 84 },
                                    { "LIVING", 470, 136, 296 } } },
                       PageCase { "Shared", -1, { { "REVERB", 6, 0, 252 }, { "MASTER", 280, 0, 168 } } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST (ControlPage, SharedPageHoldsTheReverbAndMasterKnobs)
{
    const auto rows = sharedPageRows();
    ASSERT_EQ (rows.size(), 1u);
    ASSERT_EQ (rows[0].size(), 2u);

    // The ids and labels of both groups are gathered into flat lists, so that the comparison at
    // the end covers their order and number as well.
    juce::StringArray ids, labels;
    for (const auto& group : rows[0])
        for (const auto& spec : group.controls)
        {
            EXPECT_EQ (spec.kind, knob);
            EXPECT_TRUE (spec.targets.empty());
            EXPECT_TRUE (spec.tooltip.isNotEmpty());
            ids.add (spec.paramID);
            labels.add (spec.label);
        }

    EXPECT_EQ (ids, juce::StringArray ({ "reverbSize", "reverbGate", "reverbReturn", "velocity", "output" }));
    EXPECT_EQ (labels, juce::StringArray ({ "Size", "Gate", "Return", "Velocity", "Output" }));
}

TEST (ControlPage, HandlesTogglesMissingChoicesAndEmptyGroups)
{
    // One row with three groups. In the last, the first id names no parameter, and the second
    // names one that exists but offers no choices.
    std::vector<std::vector<GroupSpec>> rows { {
        { "ON",
          { { toggle, "hatChoke", "Choke me", "with a label", {} },
            { toggle, "kickMute", "", "without a label", {} } } },
        { "EMPTY", {} },
        { "BAD", { { choice, "noSuchParameter", "Gone", "", {} }, { choice, "kickTune", "Not a choice", "", {} } } },
    } };

    ControlPage page (sharedProcessor().state, rows, juce::Colours::orange);
    page.setBounds (0, 0, 800, 136);

    const auto& controls = page.getControls();
    ASSERT_EQ (controls.size(), 4u);
    EXPECT_EQ (controls[0]->button->getButtonText(), "Choke me");
    EXPECT_FALSE (controls[0]->label.isVisible());
    EXPECT_TRUE (controls[0]->button->getClickingTogglesState());
    EXPECT_EQ (controls[0]->button->findColour (juce::TextButton::buttonOnColourId),
               juce::Colours::orange.darker (0.2f));
    EXPECT_EQ (controls[1]->button->getButtonText(), "");
    // The second column starts at 6 + 84 = 90, plus the 4 px margin. An empty text does not change
    // the size.
    EXPECT_EQ (controls[1]->button->getBounds(), rect (94, 60, 76, 26));

    // Both combo boxes are still created, only without items, so the controls keep matching the
    // specs one to one.
    EXPECT_EQ (controls[2]->combo->getNumItems(), 0);
    EXPECT_EQ (controls[3]->combo->getNumItems(), 0);
    EXPECT_EQ (controls[2]->label.getText(), "GONE");

    const auto& frames = page.getFrames();
    ASSERT_EQ (frames.size(), 3u);
    EXPECT_EQ (frames[0].bounds, rect (6, 0, 168, 136));
    // A group without controls keeps a frame of width 0 and the usual gaps: 6 + 168 + 22 = 196,
    // and the next one starts at 196 + 0 + 22 = 218.
    EXPECT_EQ (frames[1].bounds, rect (196, 0, 0, 136));
    EXPECT_EQ (frames[2].bounds, rect (218, 0, 168, 136));
}

namespace
{
    // Records the parameter index of each callback, which tells how many gestures there were and
    // whose they were. The processor keeps a plain pointer to its listeners, so the counter must
    // be removed before it goes out of scope.
    struct GestureCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            begun.add (index);
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.add (index); }

        juce::Array<int> changed, begun, ended;
    };

    // A left-button event built by hand, for passing straight to a component's mouse methods with
    // no window involved. Both points are in the coordinates of `c`, and `dragged` says whether
    // the mouse has moved since the press.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt, bool dragged)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return { source,
                 position,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 1.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 &c,
                 &c,
                 juce::Time::getCurrentTime(),
                 downAt,
                 juce::Time::getCurrentTime(),
                 1,
                 dragged };
    }
} // namespace

TEST (ControlPage, KnobsAndParametersFollowEachOtherAndTheHostSeesTheGesture)
{
    KitProcessor processor;
    DrumLookAndFeel lf;
    std::vector<std::vector<GroupSpec>> rows { { { "G", { { knob, "kickDecay", "Decay", "", {} } } } } };
    ControlPage page (processor.state, rows, juce::Colours::orange);
    page.setLookAndFeel (&lf);
    page.setBounds (0, 0, 200, 136);
    auto& slider = *page.getControls()[0]->slider;
    auto* parameter = processor.state.getParameter ("kickDecay");

    // Host side (automation): the knob follows.
    parameter->setValueNotifyingHost (0.25f);
    // No messages are pumped after the host's change, so the knob has to follow within that same
    // call.
    EXPECT_NEAR (slider.valueToProportionOfLength (slider.getValue()), 0.25, 1.0e-3);

    // A drag on the knob: the parameter follows, inside one gesture.
    GestureCounter counter;
    // Added only now, so that the host-side change above is not counted with the drag.
    processor.addListener (&counter);
    const juce::Point<float> centre (40.0f, 40.0f);
    slider.mouseDown (mouseAt (slider, centre, centre, false));
    // The pointer moves 60 px up. The check below asks only for a value above 0.3, starting from
    // 0.25, which leaves the exact drag speed open.
    slider.mouseDrag (mouseAt (slider, centre.translated (0.0f, -60.0f), centre, true));
    slider.mouseUp (mouseAt (slider, centre.translated (0.0f, -60.0f), centre, true));
    processor.removeListener (&counter);
    // `lf` is local to this test, so the page lets go of it before both are destroyed.
    page.setLookAndFeel (nullptr);

    EXPECT_GT (parameter->getValue(), 0.3f);
    EXPECT_NEAR (slider.valueToProportionOfLength (slider.getValue()), parameter->getValue(), 1.0e-3);
    EXPECT_EQ (counter.begun.size(), 1);
    EXPECT_EQ (counter.ended.size(), 1);
    EXPECT_FALSE (counter.changed.isEmpty());
    EXPECT_EQ (counter.begun[0], parameter->getParameterIndex());
}

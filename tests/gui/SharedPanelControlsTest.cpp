// The handling both effect panels share: a small panel of the shared
// controls over the spy effect, wired as the effect panels wire theirs.
#include "GuiTestSupport.h"
#include "SharedPanelControls.h"
#include "SpyEditor.h"

#include <memory>

using namespace guitest;

namespace
{
// Depth and speed of the one agitation the small panel shows.
constexpr int depthIndex = 6, speedIndex = 7;

SharedPanelControls::Parameters spyParameters()
{
    SharedPanelControls::Parameters p;
    p.preset = TestEffect::presetParameter;
    p.superSlider = 1;
    p.interpolationTime = 2;
    p.memory = 3;
    return p;
}

class SharedPanel : public juce::Component,
                    public juce::ChangeListener,
                    public juce::Button::Listener
{
public:
    explicit SharedPanel (MyEditor& editor)
        : shared (editor, spyParameters()),
          midiBindPanel (&editor),
          oscConfigPanel (&editor)
    {
        memoryButton.setParams ("M", "M", true, true);
        for (auto* b : { &undoButton, &redoButton, &midiButton, &oscButton, &otherButton })
            b->setParams ("b", "b", false, true);
        for (int k = 1; k <= 3; ++k)
            agitationPopup.addItemText ("Agitation " + juce::String (k));
        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &presets, &superPreset, &presetInterpolationSlider, &interpolationTimeSlider, &interpolationTimeValue,
                 &memoryButton, &agitationPopup, &agitationDepthKnob, &agitationDepthValue, &agitationSpeedKnob,
                 &agitationSpeedValue, &undoButton, &redoButton, &midiButton, &oscButton, &otherButton, &midiBindPanel,
                 &oscConfigPanel })
        {
            addAndMakeVisible (c);
            c->setBounds (0, 0, 40, 20);
        }
        presets.setBounds (0, 0, 100, 180);
        otherButton.addListener (this);
        shared.attach ({ &presets, &superPreset, &presetInterpolationSlider, &interpolationTimeSlider, &interpolationTimeValue,
                         &memoryButton, &agitationPopup, &agitationDepthKnob, &agitationDepthValue, &agitationSpeedKnob,
                         &agitationSpeedValue, &undoButton, &redoButton, &midiButton, &oscButton, &midiBindPanel,
                         &oscConfigPanel },
                       *this, *this);
        setSize (400, 300);
    }

    void refresh()
    {
        shared.refreshInterpolation();
        shared.refreshAgitation (depthIndex, speedIndex);
        shared.refreshPresets();
        shared.refreshEveryTime();
    }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        if (! shared.handleChange (source))
            ++unheard;
    }

    void buttonClicked (juce::Button* b) override
    {
        if (! shared.handleClick (b))
            ++unheard;
    }

    SharedPanelControls shared;
    MyJucePresets presets { "preset" };
    MyJuceSuperPreset superPreset { "superpreset" };
    MyJuceSlider presetInterpolationSlider { "new slider" };
    MyJuceSlider interpolationTimeSlider { "new slider" };
    MyJuceLabel interpolationTimeValue { "new label", "" };
    MyJuceSimpleTextButton memoryButton { "memory" };
    MyJucePopup agitationPopup { "new label", "" };
    juce::Slider agitationDepthKnob, agitationSpeedKnob;
    MyJuceLabel agitationDepthValue { "new label", "" }, agitationSpeedValue { "new label", "" };
    MyJuceSimpleTextButton undoButton { "undo" }, redoButton { "redo" }, midiButton { "midi" }, oscButton { "osc" };
    MyJuceSimpleTextButton otherButton { "other" };
    MidiBindComponent midiBindPanel;
    OSCConfigComponent oscConfigPanel;
    int unheard = 0;
};

class SharedPanelEditor : public MyEditor
{
public:
    explicit SharedPanelEditor (SpyEffect& e) : MyEditor (&e), panel (*this)
    {
        addAndMakeVisible (panel);
        setSize (400, 300);
        panel.refresh();
    }

    void resized() override { panel.setBounds (getLocalBounds()); }
    void updateParametersFromFilter() override { panel.refresh(); }

    SharedPanel panel;
};

class SharedPanelControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { ignoreXErrorsLikeAnApplication(); }

    SharedPanelEditor& open()
    {
        editor = std::make_unique<SharedPanelEditor> (fx);
        fx.takeLog();
        return *editor;
    }

    // A click of a toggle as a person makes it: the state flips, the panel hears it.
    void click (juce::Button& b)
    {
        b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        editor->panel.buttonClicked (&b);
    }

    SpyEffect fx;
    std::unique_ptr<SharedPanelEditor> editor;
};
} // namespace

TEST_F (SharedPanelControlsTest, MemoryButtonFollowsItsParameter)
{
    fx.setIndexedParameter (3, 0.0f);
    auto& m = open().panel.memoryButton;
    EXPECT_FALSE (m.getToggleState());

    // A host or MIDI change.
    fx.setParameterNotifyingHost (3, 1.0f);
    editor->panel.refresh();
    EXPECT_TRUE (m.getToggleState());

    // A click records a step; undo and redo take the button along.
    fx.takeLog();
    click (m);
    EXPECT_EQ (fx.takeLog(), (std::vector<std::string> { "begin 3", "set 3 0.000", "end 3" }));
    editor->panel.refresh();
    EXPECT_FALSE (m.getToggleState());
    ASSERT_TRUE (fx.undo());
    editor->panel.refresh();
    EXPECT_TRUE (m.getToggleState());
    ASSERT_TRUE (fx.redo());
    editor->panel.refresh();
    EXPECT_FALSE (m.getToggleState());

    // A new editor shows the value in force.
    fx.setIndexedParameter (3, 1.0f);
    EXPECT_TRUE (open().panel.memoryButton.getToggleState());

    // The interpolation controls beside it follow theirs too.
    fx.setIndexedParameter (1, 0.25f);
    fx.setIndexedParameter (2, 0.75f);
    editor->panel.refresh();
    EXPECT_FLOAT_EQ ((float) editor->panel.presetInterpolationSlider.getValue(), 0.25f);
    EXPECT_FLOAT_EQ ((float) editor->panel.interpolationTimeSlider.getValue(), 0.75f);
    EXPECT_EQ (editor->panel.interpolationTimeValue.getText(), fx.getIndexedParameterText (2));
}

TEST_F (SharedPanelControlsTest, AgitationChoiceStaysWithinThePopupItems)
{
    auto& p = open().panel;
    fx.setIndexedParameter (depthIndex, 0.3f);
    fx.setIndexedParameter (speedIndex, 0.6f);
    const struct
    {
        float chosen;
        int agitation;
    } cases[] = { { 0.0f, 0 }, { 2.0f, 2 }, { 3.0f, 2 }, { 40.0f, 2 }, { -1.0f, 0 }, { -7.0f, 0 } };
    for (const auto& c : cases)
    {
        fx.currentAgitationGroup = 1;
        p.agitationPopup.setValue (c.chosen, true);
        p.changeListenerCallback (&p.agitationPopup);
        EXPECT_EQ (fx.currentAgitationGroup.load(), c.agitation) << c.chosen;

        // The next refresh shows the agitation chosen and loads its controls.
        p.agitationDepthKnob.setValue (0.0, juce::dontSendNotification);
        p.refresh();
        EXPECT_EQ (p.agitationPopup.getText(), "Agitation " + juce::String (c.agitation + 1)) << c.chosen;
        EXPECT_FLOAT_EQ ((float) p.agitationDepthKnob.getValue(), 0.3f) << c.chosen;
        EXPECT_FLOAT_EQ ((float) p.agitationSpeedKnob.getValue(), 0.6f) << c.chosen;
    }
    EXPECT_EQ (SharedPanelControls::agitationOf (MyJucePopup ("empty", {})), 0);
    EXPECT_EQ (p.unheard, 0);
}

TEST_F (SharedPanelControlsTest, ThePanelHearsTheSharedControlsOnly)
{
    fx.setIndexedParameter (3, 0.0f);
    auto& p = open().panel;
    EXPECT_FALSE (p.midiBindPanel.isVisible());
    EXPECT_FALSE (p.oscConfigPanel.isVisible());
    EXPECT_FALSE (p.oscButton.isVisible());
    EXPECT_EQ (p.presets.effect, &fx);

    // A click on slot 3 of the preset bar loads it inside a gesture (its
    // change message comes from the message loop).
    const float y = 2.5f * (float) p.presets.getHeight() / 9.0f;
    press (p.presets, 10.0f, y);
    release (p.presets, 10.0f, y);
    ASSERT_TRUE (pumpUntil ([&] { return fx.getIndexedParameter (TestEffect::presetParameter) == 2.0f / 15.0f; }));
    EXPECT_EQ (fx.takeLog(), (std::vector<std::string> { "begin 4", "set 4 0.133", "end 4" }));

    // The memory button by a person's click; MIDI opens nothing.
    press (p.memoryButton, 5.0f, 5.0f);
    release (p.memoryButton, 5.0f, 5.0f);
    EXPECT_EQ (fx.takeLog(), (std::vector<std::string> { "begin 3", "set 3 1.000", "end 3" }));
    press (p.midiButton, 5.0f, 5.0f);
    release (p.midiButton, 5.0f, 5.0f);
    EXPECT_TRUE (fx.takeLog().empty());
    EXPECT_EQ (p.unheard, 0);

    // Undo and redo only while enabled.
    p.refresh();
    ASSERT_TRUE (p.undoButton.isEnabled());
    p.buttonClicked (&p.undoButton);
    EXPECT_EQ (fx.getIndexedParameter (3), 0.0f);
    p.refresh();
    EXPECT_TRUE (p.redoButton.isEnabled());
    p.redoButton.setEnabled (false);
    p.buttonClicked (&p.redoButton);
    EXPECT_EQ (fx.getIndexedParameter (3), 0.0f);

    // Anything else is the panel's own.
    p.buttonClicked (&p.otherButton);
    p.changeListenerCallback (&p.agitationDepthValue);
    EXPECT_EQ (p.unheard, 2);
}

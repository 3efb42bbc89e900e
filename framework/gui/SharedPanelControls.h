#pragma once
// SharedPanelControls: the handling both effect panels share, in one place.
// Each panel creates, owns, styles and lays out its children; this piece
// drives the ones every panel has in the same way:
// - the preset bar, the super-preset cells and the preset interpolation
//   slider, the interpolation time slider, its value label and the
//   interpolation-time memory button;
// - the agitation pop-up and the selected agitation's knobs and labels;
// - undo and redo;
// - the MIDI-learn and OSC settings panels with their buttons, and the
//   control highlight of MIDI learn and of an OSC identify message.
// Effect to panel: the panel's refresh calls the refresh steps below in its
// own order (a parameter's controls change only when its changed flag is
// read, once). Panel to effect: the panel hands every change message and
// button click to handleChange and handleClick first; they answer true
// when the source was one of these controls.
// Threads: message thread only, like the panels.
#include <juce_gui_basics/juce_gui_basics.h>

#include "MidiBindComponent.h"
#include "MyEditor.h"
#include "MyJuceButtons.h"
#include "MyJuceLabel.h"
#include "MyJucePopup.h"
#include "MyJucePresets.h"
#include "MyJuceSlider.h"
#include "OSCConfigComponent.h"

class SharedPanelControls
{
public:
    // The effect's parameters behind the shared controls.
    struct Parameters
    {
        int preset = 0;             // the preset bar (a slot / 15)
        int superSlider = 1;        // the preset interpolation slider
        int interpolationTime = 2;  // the interpolation time slider and label
        int memory = 3;             // the interpolation-time memory button
    };

    // The panel's children this piece drives; none may be null.
    struct Controls
    {
        MyJucePresets* presets = nullptr;
        MyJuceSuperPreset* superPreset = nullptr;
        MyJuceSlider* presetInterpolationSlider = nullptr;
        MyJuceSlider* interpolationTimeSlider = nullptr;
        MyJuceLabel* interpolationTimeValue = nullptr;
        MyJuceSimpleTextButton* memoryButton = nullptr;
        MyJucePopup* agitationPopup = nullptr;
        juce::Slider* agitationDepthKnob = nullptr;
        MyJuceLabel* agitationDepthValue = nullptr;
        juce::Slider* agitationSpeedKnob = nullptr;
        MyJuceLabel* agitationSpeedValue = nullptr;
        MyJuceSimpleTextButton* undoButton = nullptr;
        MyJuceSimpleTextButton* redoButton = nullptr;
        MyJuceSimpleTextButton* midiButton = nullptr;
        MyJuceSimpleTextButton* oscButton = nullptr;
        MidiBindComponent* midiBindPanel = nullptr;
        OSCConfigComponent* oscConfigPanel = nullptr;
    };

    SharedPanelControls (MyEditor& editor, Parameters parameters);

    // Once the panel has made its children: the panel (`changes`, `clicks`)
    // hears the shared controls, the preset bar knows the effect for its
    // copy and paste menu, and the MIDI-learn panel, the OSC settings panel
    // and the OSC button start hidden.
    void attach (const Controls& controls, juce::ChangeListener& changes, juce::Button::Listener& clicks);

    //==========================================================================
    // Effect to panel

    // The preset interpolation slider, the interpolation time slider, label
    // and tempo sync, and the memory button (on while its parameter is not 0).
    void refreshInterpolation();
    // The selected agitation's knobs and labels from its depth and speed
    // parameters: all of them when the effect switched agitation (the
    // pop-up then shows the selected one), else those whose parameter
    // changed. An index outside the effect's parameters loads nothing.
    void refreshAgitation (int depthIndex, int speedIndex);
    // The pop-up shows the effect's selected agitation.
    void showSelectedAgitation();
    // The preset bar's status text and slot states, when the preset changed.
    void refreshPresets();
    // The preset bar's progress line shows the running interpolation.
    void showInterpolationProgress();
    // What follows the effect on every refresh: the super-preset cells, undo
    // and redo enabled as the history allows, the MIDI-learn panel while it
    // is shown, the MIDI-learn highlight and, after an OSC identify message,
    // the OSC button lit red for two seconds.
    void refreshEveryTime();

    //==========================================================================
    // Panel to effect

    // A change message of the preset bar (load in a gesture, store, reset,
    // shift-load, stop the interpolation), the super-preset cells (every
    // cell to the effect) or the agitation pop-up (the chosen agitation,
    // kept within the pop-up's items, becomes the effect's selected one and
    // the next refresh loads its controls). False for any other source.
    bool handleChange (juce::ChangeBroadcaster* source);
    // A click of the memory button (its state in a gesture), undo or redo
    // (while enabled), or the MIDI and OSC buttons (nothing). False for any
    // other button.
    bool handleClick (juce::Button* button);

    // The agitation a pop-up choice selects: its index kept within the
    // pop-up's items.
    static int agitationOf (const MyJucePopup& popup);

    static constexpr int oscHighlightMs = 2000;

private:
    void gestureSet (int index, float value);

    // Clears the OSC button's identify highlight oscHighlightMs after the
    // last identify; it goes with the panel, so nothing is left to run
    // once the panel has gone.
    struct HighlightClear : juce::Timer
    {
        MyJuceSimpleTextButton* button = nullptr;
        void timerCallback() override
        {
            stopTimer();
            if (button != nullptr)
                button->SetControlHighliteInfo (false, 0);
        }
    };

    MyEditor& editor;
    MyEffect& effect;
    const Parameters parameters;
    Controls controls;
    HighlightClear oscHighlightClear;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedPanelControls)
};

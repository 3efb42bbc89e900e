/*
 * Connects the controls shared by every effect panel to the editor's effect. The effect reference
 * is taken in the constructor. The control pointers arrive only in attach, which must therefore
 * run before any refresh or handler. The refresh methods copy effect state into the controls,
 * mostly gated on per-parameter changed flags. The handlers send control events back to the
 * effect. A member timer takes the OSC identify highlight back off the OSC button.
 */
#include "SharedPanelControls.h"

SharedPanelControls::SharedPanelControls (MyEditor& e, Parameters p)
    : editor (e),
      effect (*e.getEffect()),
      parameters (p)
{
}

// The control pointers are copied by value, and each must stay valid for as long as this object
// lives.
void SharedPanelControls::attach (const Controls& c, juce::ChangeListener& changes, juce::Button::Listener& clicks)
{
    controls = c;
    // The list type is spelled out because the three pointers have different types; a plain braced
    // list could not deduce one element type.
    for (juce::ChangeBroadcaster* b : std::initializer_list<juce::ChangeBroadcaster*> { c.presets, c.superPreset, c.agitationPopup })
        b->addChangeListener (&changes);
    for (auto* b : { c.memoryButton, c.undoButton, c.redoButton, c.midiButton, c.oscButton })
        b->addListener (&clicks);
    c.presets->effect = &effect;
    c.oscButton->setVisible (false);
    c.midiBindPanel->setVisible (false);
    c.oscConfigPanel->setVisible (false);
}

//==============================================================================
void SharedPanelControls::refreshInterpolation()
{
    auto& fx = effect;
    const auto& p = parameters;
    if (fx.isParameterChanged (p.superSlider))
        controls.presetInterpolationSlider->setValue (fx.getIndexedParameter (p.superSlider), false, false);
    if (fx.isParameterChanged (p.interpolationTime))
    {
        controls.interpolationTimeSlider->setValue (fx.getIndexedParameter (p.interpolationTime), false, false);
        controls.interpolationTimeValue->setText (fx.getIndexedParameterText (p.interpolationTime), false);
        controls.interpolationTimeValue->setSyncMode (fx.GetSyncMode (p.interpolationTime));
    }
    if (fx.isParameterChanged (p.memory))
        controls.memoryButton->setToggleState (fx.getIndexedParameter (p.memory) != 0.0f, juce::dontSendNotification);
}

void SharedPanelControls::refreshAgitation (int depthIndex, int speedIndex)
{
    auto& fx = effect;
    // If either index is invalid, neither knob nor label is loaded.
    const bool known = fx.isValidParameterIndex (depthIndex) && fx.isValidParameterIndex (speedIndex);
    auto loadDepth = [&] {
        controls.agitationDepthKnob->setValue (fx.getIndexedParameter (depthIndex), juce::dontSendNotification);
        controls.agitationDepthValue->setText (fx.getIndexedParameterText (depthIndex), false);
    };
    auto loadSpeed = [&] {
        controls.agitationSpeedKnob->setValue (fx.getIndexedParameter (speedIndex), juce::dontSendNotification);
        controls.agitationSpeedValue->setText (fx.getIndexedParameterText (speedIndex), false);
        controls.agitationSpeedValue->setSyncMode (fx.GetSyncMode (speedIndex));
    };
    // Reading the flag clears it, also when there is nothing to load.
    if (fx.isAgitationControlsChanged() && known)
    {
        // The pop-up is updated before the knobs, so it names the agitation whose values follow.
        showSelectedAgitation();
        loadDepth();
        loadSpeed();
    }
    if (! known)
        return;
    // These flags are read even after a full load, so they are cleared in this refresh as well.
    if (fx.isParameterChanged (depthIndex))
        loadDepth();
    if (fx.isParameterChanged (speedIndex))
        loadSpeed();
}

void SharedPanelControls::showSelectedAgitation()
{
    controls.agitationPopup->setValue ((float) effect.currentAgitationGroup.load(), true);
}

void SharedPanelControls::refreshPresets()
{
    auto& fx = effect;
    // When the preset did not change, the status text and slot states are left as they are.
    if (! fx.isParameterChanged (parameters.preset))
        return;
    controls.presets->setText (fx.getIndexedParameter (parameters.preset), fx.getUpdatePresetStatus());
    // The array is zero-filled and sized to the bar's slots before the effect fills it.
    int states[MyJucePresets::numSlots] {};
    fx.getPresetStates (states);
    controls.presets->setStates (states);
}

void SharedPanelControls::showInterpolationProgress()
{
    controls.presets->SetValue (effect.getAlfa());
}

void SharedPanelControls::refreshEveryTime()
{
    auto& fx = effect;
    // Every cell is copied on each refresh; no changed flag gates them.
    for (int cell = 0; cell < MyJuceSuperPreset::numCells; ++cell)
        controls.superPreset->SetState (cell, fx.getSuperState (cell));

    // The states are compared first, so each button is touched only when the history state
    // differs.
    if (controls.undoButton->isEnabled() != fx.canUndo())
        controls.undoButton->setEnabled (fx.canUndo());
    if (controls.redoButton->isEnabled() != fx.canRedo())
        controls.redoButton->setEnabled (fx.canRedo());

    if (controls.midiBindPanel->isVisible())
        controls.midiBindPanel->updateParametersFromFilter();
    fx.RefreshHighlight (&editor);

    // The flag is cleared right after the button is lit. An identify that arrives while the timer
    // runs lights it again, and startTimer restarts the full two seconds.
    if (fx.oscHighlight.load())
    {
        controls.oscButton->SetControlHighliteInfo (true, 0);
        fx.setHighlightOSC (false);
        oscHighlightClear.button = controls.oscButton;
        oscHighlightClear.startTimer (oscHighlightMs);
    }
}

//==============================================================================
int SharedPanelControls::agitationOf (const MyJucePopup& popup)
{
    // Example: with 4 items, a value of 7 gives 3 and a negative value gives 0. With no items,
    // jmax keeps the upper bound at 0, so the result is 0.
    return juce::jlimit (0, juce::jmax (0, popup.getNumItems() - 1), (int) popup.getValue (true));
}

// An invalid index is ignored. Otherwise the value is set between begin and end of a gesture, so
// the host records one change.
void SharedPanelControls::gestureSet (int index, float value)
{
    if (! effect.isValidParameterIndex (index))
        return;
    effect.beginParameterChangeGesture (index);
    effect.setParameterNotifyingHost (index, value);
    effect.endParameterChangeGesture (index);
}

bool SharedPanelControls::handleChange (juce::ChangeBroadcaster* source)
{
    auto& fx = effect;
    if (source == controls.superPreset)
    {
        for (int cell = 0; cell < MyJuceSuperPreset::numCells; ++cell)
            fx.setSuperState (cell, controls.superPreset->GetState (cell));
        return true;
    }
    if (source == controls.presets)
    {
        const int action = controls.presets->lastAction, slot = controls.presets->lastSlot;
        // Action 4 stops the interpolation. Other nonzero actions go to SetPreset with the slot.
        // Action 0 loads the slot through the preset parameter as slot / 15, so slot 3 gives 0.2
        // and slot 15 gives 1.0.
        if (action == 4)
            fx.StopInterpolation();
        else if (action != 0)
            fx.SetPreset (slot, action);
        else
            gestureSet (parameters.preset, (float) ((double) slot / 15.0));
        return true;
    }
    if (source == controls.agitationPopup)
    {
        fx.currentAgitationGroup.store (agitationOf (*controls.agitationPopup));
        // Setting this flag makes the next refreshAgitation load both knobs for the new group.
        fx.setAgitationControlsChanged (true);
        fx.updateEditor();
        return true;
    }
    return false;
}

bool SharedPanelControls::handleClick (juce::Button* b)
{
    auto& fx = effect;
    if (b == controls.memoryButton)
    {
        gestureSet (parameters.memory, b->getToggleState() ? 1.0f : 0.0f);
        return true;
    }
    if (b == controls.undoButton)
    {
        // A click that arrives while the button is disabled does nothing to the history.
        if (b->isEnabled())
            fx.undo();
        return true;
    }
    if (b == controls.redoButton)
    {
        if (b->isEnabled())
            fx.redo();
        return true;
    }
    // The MIDI and OSC buttons open nothing (their panels stay hidden).
    return b == controls.midiButton || b == controls.oscButton;
}

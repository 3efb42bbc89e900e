// The spectral delay panel, panel to effect: sliders and knobs, value labels,
// buttons, the display's bar messages, agitation choices and keys. The
// preset bar, the super slider, the agitation pop-up, the memory, undo and
// redo buttons go through the shared controls (SharedPanelControls).
#include "RariZuzComponent.h"

#include "AboutComponent.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The selected agitation's amplitude and speed for the label codes: any
// selection other than 1 and 2 takes the first agitation's.
int labelAgitationIndex (int group, bool speed)
{
    // Group 1 picks agitation 2 and group 2 picks agitation 3. Every other value, including -1 or
    // 5, falls back to agitation 1, so a label action always reaches some agitation, unlike the
    // knobs, which send nothing for a selection outside 0..2.
    if (group == 1)
        return speed ? RariZuz::pAgitation2Speed : RariZuz::pAgitation2Ampl;
    if (group == 2)
        return speed ? RariZuz::pAgitation3Speed : RariZuz::pAgitation3Ampl;
    return speed ? RariZuz::pAgitation1Speed : RariZuz::pAgitation1Ampl;
}

// A bar number from an action message: 0..7, else -1.
int barNumber (int n)
{
    // For example, 8 or -3 gives -1, and every caller treats a negative result as "no bar".
    return n >= 0 && n < 8 ? n : -1;
}

// Whether bar n is inactive with its ends where the display's message puts
// them (display fractions, in either order; the message carries three
// decimals).
bool isBarTakenAwayAt (const RariZuz& fx, int n, float x1, float y1, float x2, float y2)
{
    // The test needs the bar's stored ends, and it holds only for an inactive bar, one that was
    // taken away.
    const BarFreq bar = fx.getBar (n);
    if (bar.active)
        return false;
    // The display rounds to three decimals, so a stored value can differ from the message by up to
    // 0.0005; a tolerance of 0.002 absorbs that.
    auto near = [] (double a, float b) { return std::abs (a - (double) b) < 2.0e-3; };
    // The display's fractions run opposite to the stored values. A stored delay d matches x when d
    // = 1 - x, so x = 0.250 matches d = 0.75.
    auto at = [&] (double d, double f, float x, float y) { return near (d, 1.0f - x) && near (f, 1.0f - y); };
    // Either end of the message may match either stored end, because the display does not keep the
    // order.
    return (at (bar.d1, bar.f1, x1, y1) && at (bar.d2, bar.f2, x2, y2))
           || (at (bar.d1, bar.f1, x2, y2) && at (bar.d2, bar.f2, x1, y1));
}
} // namespace

void RariZuzComponent::sendValue (int index, float value)
{
    // Any index outside 0..162 is dropped here, for example a row alias that resolves to no player
    // while none is selected.
    if (isParameter (index))
        effect().setParameterNotifyingHost (index, value);
}

void RariZuzComponent::beginGesture (int index)
{
    if (isParameter (index))
        effect().beginParameterChangeGesture (index);
}

void RariZuzComponent::endGesture (int index)
{
    if (isParameter (index))
        effect().endParameterChangeGesture (index);
}

void RariZuzComponent::gestureSet (int index, float value)
{
    // One begin/value/end triple lets the host record a single click as one complete change.
    if (! isParameter (index))
        return;
    beginGesture (index);
    sendValue (index, value);
    endGesture (index);
}

//==============================================================================
// Sliders and knobs

int RariZuzComponent::sliderParameter (juce::Slider* s) const
{
    // Each control is compared against its owner pointer. The first match wins, and an unknown
    // slider gives -1.
    if (s == gainSlider.get())
        return RariZuz::pGain;
    if (s == mixSlider.get())
        return RariZuz::pMix;
    if (s == presetInterpolationSlider.get())
        return RariZuz::pSuperSlider;
    if (s == interpolationTimeSlider.get())
        return RariZuz::pInterSpeed;
    if (s == smoothnessKnob.get())
        return RariZuz::pSmoothness;
    // The row aliases 201..208 are resolved through conv on every call, so the same slider follows
    // whichever player is selected.
    for (int r = 0; r < 8; ++r)
        if (s == playerSliders[r])
            return conv (201 + r);
    // The two agitation knobs follow the selected agitation. Outside 0..2 they map to -1, so
    // moving them sends nothing.
    if (s == agitationDepthKnob.get())
        return agitationAmplitudeIndex();
    if (s == agitationSpeedKnob.get())
        return agitationSpeedIndex();
    return -1;
}

void RariZuzComponent::sliderValueChanged (juce::Slider* s)
{
    sendValue (sliderParameter (s), (float) s->getValue());
}

void RariZuzComponent::sliderDragStarted (juce::Slider* s)
{
    // Both drag ends test isEnabled, so a disabled row (no player selected) opens no gesture and
    // closes none.
    if (s->isEnabled())
        beginGesture (sliderParameter (s));
}

void RariZuzComponent::sliderDragEnded (juce::Slider* s)
{
    if (s->isEnabled())
        endGesture (sliderParameter (s));
}

//==============================================================================
// Value labels

int RariZuzComponent::labelParameter (juce::Label* l) const
{
    if (l == gainValue.get())
        return RariZuz::pGain;
    if (l == mixValue.get())
        return RariZuz::pMix;
    if (l == interpolationTimeValue.get())
        return RariZuz::pInterSpeed;
    for (int r = 0; r < 8; ++r)
        if (l == playerValues[r])
            return conv (201 + r);
    if (l == agitationDepthValue.get())
        return agitationAmplitudeIndex();
    if (l == agitationSpeedValue.get())
        return agitationSpeedIndex();
    return -1;
}

void RariZuzComponent::labelTextChanged (juce::Label* l)
{
    // The text goes to the editor as typed; no conversion to a number happens here.
    const int index = labelParameter (l);
    if (isParameter (index))
        editor->setParameter (index, l->getText());
}

void RariZuzComponent::labelAction (MyJuceLabel& label)
{
    // The agitation labels use labelAgitationIndex rather than labelParameter, so their actions
    // still land on agitation 1 when the selection is outside 1..2.
    int index = -1;
    const int group = effect().currentAgitationGroup.load();
    if (&label == agitationDepthValue.get())
        index = labelAgitationIndex (group, false);
    else if (&label == agitationSpeedValue.get())
        index = labelAgitationIndex (group, true);
    else
        index = labelParameter (&label);
    if (! isParameter (index))
        return;

    // The label reports its action as a code: 2 begins a gesture, 1 steps up, -1 steps down and -2
    // ends the gesture. Any other code, such as 0, sets sync mode, but only for the speed,
    // interpolation-time and delay labels; other labels ignore it.
    const int code = (int) label.action;
    if (code == 2)
        beginGesture (index);
    else if (code == 1)
        editor->IncrParametre (index);
    else if (code == -1)
        editor->DecrParametre (index);
    else if (code == -2)
        endGesture (index);
    else if (&label == agitationSpeedValue.get() || &label == interpolationTimeValue.get() || &label == delayValue.get())
        effect().SetSyncMode (index, label.isSyncOn());
}

//==============================================================================
// Change messages: the shared controls (preset bar, super slider, agitation
// pop-up), then the value labels

void RariZuzComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The shared controls get the first look. When one of them consumed the message, the labels
    // are not checked.
    if (shared.handleChange (source))
        return;
    // Only the thirteen value labels are scanned, and the first one matching the source is acted
    // on.
    for (auto* l : { gainValue.get(), mixValue.get(), interpolationTimeValue.get(), amplitudeValue.get(),
                     feedbackValue.get(), delayValue.get(), frequencyValue.get(), lengthValue.get(), angleValue.get(),
                     panValue.get(), widthValue.get(), agitationDepthValue.get(), agitationSpeedValue.get() })
    {
        if (source == l)
        {
            labelAction (*l);
            return;
        }
    }
}

//==============================================================================
// Buttons

void RariZuzComponent::buttonClicked (juce::Button* b)
{
    if (shared.handleClick (b))
        return;
    auto& fx = effect();
    // The toggle state is read once and sent as 1 or 0 by the switch-like buttons below.
    const float state = b->getToggleState() ? 1.0f : 0.0f;

    if (b == saveButton.get())
    {
        // Save and load act only when the button reports being down at the click.
        if (b->isDown())
            fx.save();
        return;
    }
    if (b == loadButton.get())
    {
        if (b->isDown())
            fx.load();
        return;
    }
    if (b == agitationButton.get())
        return gestureSet (RariZuz::pAgitation, state);
    // The agitation switches send the chosen agitation's ID as the parameter value, not a 0/1
    // state.
    if (b == gainAgitButton.get())
        return gestureSet (RariZuz::pGainAgit, gainAgitButton->getAgitationID());
    if (b == mixAgitButton.get())
        return gestureSet (RariZuz::pMixAgit, mixAgitButton->getAgitationID());
    for (int n = 0; n < 8; ++n)
    {
        if (b == selectButtons[n])
        {
            // Pressing an active player's button selects its bar. Pressing an inactive player's
            // button only activates it as one gesture, without selecting it here.
            if (fx.getBar (n).active)
                fx.selectBar (n);
            else
                gestureSet (RariZuz::pActive + n, 1.0f);
            return;
        }
        if (b == muteButtons[n])
            return gestureSet (RariZuz::pMute + n, state);
        // The agitation switches map to aliases 209..216, so a click sends nothing while no player
        // is selected.
        if (b == playerAgitButtons[n])
            return gestureSet (conv (209 + n), playerAgitButtons[n]->getAgitationID());
    }
    if (b == resetButton.get())
    {
        // A press begins the gesture and sends 1; the release sends 0 and ends it. The host
        // therefore sees one gesture spanning the whole press.
        if (b->isDown())
        {
            beginGesture (RariZuz::pGlobalReset);
            sendValue (RariZuz::pGlobalReset, 1.0f);
        }
        else
        {
            sendValue (RariZuz::pGlobalReset, 0.0f);
            endGesture (RariZuz::pGlobalReset);
        }
        return;
    }
    if (b == muteAllButton.get())
        return gestureSet (RariZuz::pGlobalMute, state);
    if (b == logoButton.get())
    {
        (new AboutComponent())->show (&fx);
        return;
    }
    if (b == documentationButton.get())
        openManual();
}

void RariZuzComponent::openManual()
{
    manual.open();  // a missing manual does nothing
}

//==============================================================================
// Display bar messages and agitation choices

void RariZuzComponent::actionListenerCallback (const juce::String& message)
{
    auto& fx = effect();
    // The first word picks the message kind. The rest of the message is parsed separately for each
    // kind.
    const auto keyword = message.upToFirstOccurrenceOf (" ", false, true);
    const auto text = message.toStdString();
    int n = -1;
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;

    // Numbers in the display's messages have a decimal point whatever the
    // process locale: read them with the C locale's rules.
    auto readBar = [&] (const char* format) { return std::sscanf (text.c_str(), format, &n) == 1 ? barNumber (n) : -1; };
    // The remaining text must be exactly five tokens: an integer bar followed by four numbers. For
    // example, "Drag 3 0.250 0.400 0.500 0.600" yields bar 3, with x1=0.25, y1=0.4, x2=0.5,
    // y2=0.6. Any other token count gives -1.
    auto readGeometry = [&] (const char* word) {
        const auto rest = message.fromFirstOccurrenceOf (word, false, false).trim();
        juce::StringArray parts;
        parts.addTokens (rest, " ", {});
        parts.removeEmptyStrings();
        if (parts.size() != 5 || ! parts[0].containsOnly ("-0123456789"))
            return -1;
        float* values[4] { &x1, &y1, &x2, &y2 };
        for (int k = 0; k < 4; ++k)
        {
            const auto p = parts[k + 1];
            // Requiring at least one digit rejects tokens such as "." or "-" that pass the
            // character test.
            if (! p.containsOnly ("-+.0123456789eE") || ! p.containsAnyOf ("0123456789"))
                return -1;
            *values[k] = (float) p.getDoubleValue();
        }
        // A bar outside 0..7 gives -1 even when all four values parsed, so nothing is applied.
        return barNumber (parts[0].getIntValue());
    };

    if (keyword == "Drag")
    {
        if ((n = readGeometry ("Drag")) >= 0)
            fx.setBarValues (n, x1, y1, x2, y2);
    }
    else if (keyword == "BeginDrag")
    {
        // sscanf reads only the leading integer after the keyword and ignores anything after it.
        if ((n = readBar ("BeginDrag %d")) >= 0)
            fx.beginDragBar (n);
    }
    else if (keyword == "EndDrag")
    {
        if ((n = readBar ("EndDrag %d")) >= 0)
            fx.endDragBar (n);
    }
    else if (keyword == "Create")
    {
        if ((n = readGeometry ("Create")) >= 0)
        {
            // The display's Ctrl+Z brings back the bar its Delete key took
            // away, as a "Create" with that bar's own ends. While that
            // deletion is the next step to undo, undoing it brings the bar
            // back whole (amplitude, feedback, pan and width too), as the
            // editor's own undo does; otherwise a new bar is made there.
            if (isBarTakenAwayAt (fx, n, x1, y1, x2, y2) && fx.isNextUndoStep (RariZuz::pActive + n, 0.0f))
                fx.undo();
            else
                fx.createBar (n, x1, y1, x2, y2);
        }
    }
    else if (keyword == "Delete")
    {
        if ((n = readBar ("Delete %d")) >= 0)
            gestureSet (RariZuz::pActive + n, 0.0f);
    }
    else if (keyword == "Select")
    {
        if ((n = readBar ("Select %d")) >= 0)
            fx.selectBar (n);
    }
    else if (message.startsWith ("ChangeAgitation"))
    {
        // The copy is zero-filled and capped at 99 bytes, so only the start of a long message is
        // parsed. Tokens after the third are ignored.
        char copy[100] {};
        std::strncpy (copy, message.toRawUTF8(), sizeof (copy) - 1);
        const juce::String head (copy);
        juce::StringArray parts;
        parts.addTokens (head, " ", {});
        parts.removeEmptyStrings();
        if (parts.size() < 3 || ! parts[1].containsOnly ("-0123456789") || ! parts[2].containsOnly ("-+.0123456789eE")
            || ! parts[2].containsAnyOf ("0123456789"))
            return;
        // The alias goes through conv, so 209 reaches the selected player's first agitation
        // switch. The value is sent without a gesture.
        sendValue (conv (parts[1].getIntValue()), (float) parts[2].getDoubleValue());
    }
}

//==============================================================================
// Keys

bool RariZuzComponent::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool command = key.getModifiers().isCommandDown();

    // Keys 1..8 flip buttons 0..7. Because of dontSendNotification, buttonClicked does not run, so
    // no mute value is sent from here.
    if (code >= '1' && code <= '8')
    {
        auto* b = muteButtons[code - '1'];
        b->setToggleState (! b->getToggleState(), juce::dontSendNotification);
        return true;
    }
    // P is tested before the modifier check, so P prints the display with or without Command held.
    if (code == 'P' || code == 'p')
    {
        display->printImage();
        return true;
    }
    // Every key handled below needs Command. Without it, the key is passed on unused.
    if (! command)
        return false;
    // The result of undo or redo is returned as whether the key was used.
    if (code == 'Z' || code == 'z')
        return effect().undo();
    if (code == 'Y' || code == 'y')
        return effect().redo();
    // Both the main-row and keypad plus and minus keys change the editor's scale.
    if (code == '+' || code == juce::KeyPress::numberPadAdd)
    {
        editor->incrScale();
        return true;
    }
    if (code == '-' || code == juce::KeyPress::numberPadSubtract)
    {
        editor->decrScale();
        return true;
    }
    return false;
}

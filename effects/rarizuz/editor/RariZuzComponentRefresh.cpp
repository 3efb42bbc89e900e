// The spectral delay panel, effect to panel: the refresh after each change
// message, the display tick, the control highlight and the map from a
// control to its parameter.
#include "RariZuzComponent.h"

// Turns an alias number into a parameter index through the effect's convertIndexValue. This panel
// asks for aliases 201 to 208 for its eight player rows and 209 to 216 for their agitation
// buttons, so the parameter a row edits follows the effect's current mapping.
int RariZuzComponent::conv (int alias) const
{
    return effect().convertIndexValue (alias);
}

// Index of the amplitude parameter of the agitation group the effect has selected. Group 0, 1 or 2
// gives the first, second or third group's parameter. Any other group gives -1, which is passed on
// unchanged to refreshAgitation.
int RariZuzComponent::agitationAmplitudeIndex() const
{
    switch (effect().currentAgitationGroup.load())
    {
        case 0: return RariZuz::pAgitation1Ampl;
        case 1: return RariZuz::pAgitation2Ampl;
        case 2: return RariZuz::pAgitation3Ampl;
        default: return -1;
    }
}

// Speed counterpart of agitationAmplitudeIndex, with the same groups and the same -1.
int RariZuzComponent::agitationSpeedIndex() const
{
    switch (effect().currentAgitationGroup.load())
    {
        case 0: return RariZuz::pAgitation1Speed;
        case 1: return RariZuz::pAgitation2Speed;
        case 2: return RariZuz::pAgitation3Speed;
        default: return -1;
    }
}

// Each slider's default value comes from the effect's default table. An index that isParameter
// rejects, such as an alias that maps to no parameter, gives 0. The player rows take the default
// of whatever parameter their alias maps to when this runs.
void RariZuzComponent::initDefaultValues()
{
    auto& fx = effect();
    auto defaultOf = [&] (int index) { return isParameter (index) ? fx.getIndexedDefaultValue (index) : 0.0f; };
    gainSlider->defaultValue = defaultOf (RariZuz::pGain);
    mixSlider->defaultValue = defaultOf (RariZuz::pMix);
    for (int r = 0; r < 8; ++r)
        playerSliders[r]->defaultValue = defaultOf (conv (201 + r));
    presetInterpolationSlider->defaultValue = defaultOf (RariZuz::pSuperSlider);
    interpolationTimeSlider->defaultValue = defaultOf (RariZuz::pInterSpeed);
}

// The eight player rows switch as one group: each row's slider, value label and agitation button.
void RariZuzComponent::setPlayerGroupEnabled (bool on)
{
    for (int r = 0; r < 8; ++r)
    {
        playerSliders[r]->setEnabled (on);
        playerValues[r]->setEnabled (on);
        playerAgitButtons[r]->setEnabled (on);
    }
}

// Brings the panel in line with the effect. Most controls are rewritten only when the effect flags
// their parameter as changed, so a parameter that has not changed never moves its control. The
// shared refreshes run at the start (interpolation), in the middle (agitation, presets) and at the
// end (refreshEveryTime). The display's bars are rebuilt in full on every call.
void RariZuzComponent::updateParametersFromFilter()
{
    auto& fx = effect();
    // isParameter is checked first, so isParameterChanged is only asked about real parameter
    // indices, including the results of conv.
    auto changed = [&] (int i) { return isParameter (i) && fx.isParameterChanged (i); };
    auto value = [&] (int i) { return fx.getIndexedParameter (i); };
    auto show = [&] (MyJuceLabel& label, int i) { label.setText (fx.getIndexedParameterText (i), false); };
    auto setSlider = [&] (MyJuceSlider& s, int i) { s.setValue (value (i), false, true); };
    // Knobs are set with dontSendNotification, so updating them from the effect does not report
    // the change back as if the user had made it.
    auto setKnob = [&] (juce::Slider& s, int i) { s.setValue (value (i), juce::dontSendNotification); };

    shared.refreshInterpolation();
    if (changed (RariZuz::pGain))
    {
        setSlider (*gainSlider, RariZuz::pGain);
        show (*gainValue, RariZuz::pGain);
    }
    if (changed (RariZuz::pMix))
    {
        setSlider (*mixSlider, RariZuz::pMix);
        show (*mixValue, RariZuz::pMix);
    }
    for (int r = 0; r < 8; ++r)
    {
        const int i = conv (201 + r);
        if (changed (i))
        {
            setSlider (*playerSliders[r], i);
            show (*playerValues[r], i);
            // Row 2's label, delayValue, also shows whether that row's parameter is in sync mode.
            // The mode is read again only when that parameter changes.
            if (r == 2)
                delayValue->setSyncMode (fx.GetSyncMode (i));
        }
    }
    if (changed (RariZuz::pSmoothness))
        setKnob (*smoothnessKnob, RariZuz::pSmoothness);

    // The selected agitation's knobs and labels.
    shared.refreshAgitation (agitationAmplitudeIndex(), agitationSpeedIndex());

    // The eight players on the display, their select and mute buttons.
    selectedPlayerLabel->setText ({}, juce::dontSendNotification);
    // The label was blanked above and is written only for the selected bar, and only if that bar
    // is active, so it stays empty otherwise.
    const auto selected = fx.getSelectedBar();
    bool anyActive = false;
    for (int n = 0; n < 8; ++n)
    {
        const BarFreq bar = fx.getBar (n);
        auto& shown = *display->getBar (n);
        if (bar.active)
        {
            anyActive = true;
            shown.active = true;
            // Bar n reads its own parameters at base + n. Its centre is x = 1 - d² and y = 1 - f:
            // a delay of 0.5 and a frequency of 0.2 put it at (0.75, 0.8).
            const float d = value (RariZuz::pDelay + n), f = value (RariZuz::pFrequency + n);
            display->setCenter (n, 1.0f - d * d, 1.0f - f);
            display->setLength (n, value (RariZuz::pLength + n));
            display->setAngle (n, value (RariZuz::pAngle + n));
            muteButtons[n]->setVisible (true);
            selectButtons[n]->setToggleState (true, juce::dontSendNotification);
            shown.muted = bar.mute;
            muteButtons[n]->setToggleState (bar.mute, juce::dontSendNotification);
            if (n == selected)
            {
                char text[8];
                // "%1d" of n + 1 writes a digit from 1 to 8, well within the 8-byte buffer.
                std::snprintf (text, sizeof (text), "%1d", n + 1);
                selectedPlayerLabel->setText (text, juce::dontSendNotification);
                display->setSelected (n, true);
            }
            else
            {
                display->setSelected (n, false);
            }
        }
        else
        {
            // An inactive bar is only flagged and has its buttons updated. Its centre, length,
            // angle and selection on the display keep their last values.
            shown.active = false;
            selectButtons[n]->setToggleState (false, juce::dontSendNotification);
            muteButtons[n]->setVisible (false);
        }
    }
    display->repaint();

    // The player controls switch only when their state has to change. amplitudeSlider's enabled
    // state is read as the group's current state.
    if (anyActive && ! amplitudeSlider->isEnabled())
        setPlayerGroupEnabled (true);
    else if (! anyActive && amplitudeSlider->isEnabled())
        setPlayerGroupEnabled (false);

    shared.refreshPresets();
    for (int r = 0; r < 8; ++r)
    {
        // Each row's agitation button follows alias 209 + r, mapped again on every call.
        const int i = conv (209 + r);
        if (changed (i))
            playerAgitButtons[r]->setValue (value (i));
    }
    if (changed (RariZuz::pGainAgit))
        gainAgitButton->setValue (value (RariZuz::pGainAgit));
    if (changed (RariZuz::pMixAgit))
        mixAgitButton->setValue (value (RariZuz::pMixAgit));
    // Switch parameters count as on above 0.5.
    if (changed (RariZuz::pAgitation))
        agitationButton->setToggleState (value (RariZuz::pAgitation) > 0.5f, juce::dontSendNotification);
    if (changed (RariZuz::pGlobalMute))
        muteAllButton->setToggleState (value (RariZuz::pGlobalMute) > 0.5f, juce::dontSendNotification);
    if (changed (RariZuz::pGlobalReset))
    {
        // The reset button shows a held press both as its toggle state and as its drawn button
        // state.
        const bool down = value (RariZuz::pGlobalReset) > 0.5f;
        resetButton->setToggleState (down, juce::dontSendNotification);
        resetButton->setState (down ? juce::Button::buttonDown : juce::Button::buttonNormal);
    }
    shared.refreshEveryTime();
}

void RariZuzComponent::updateRariZuzDisplay()
{
    auto& fx = effect();
    // A nonzero count from getUpdateDisplay rebuilds the background from the effect's display line
    // with that count. With 0, only the interpolation progress is redrawn.
    const int n = fx.getUpdateDisplay();
    if (n != 0)
        display->buildBackground (&fx.getDisplayLine(), n);
    shared.showInterpolationProgress();
}

// Lights or clears the control of parameter index. Indices outside 0..lastParameter do nothing,
// and every path returns 0. rowIfSelected lights a row only when i lies in the eight-wide block
// starting at first and is exactly the parameter the row's alias maps to now. aliasBase 201 lights
// the slider and value label; any other base lights the row's agitation button.
long RariZuzComponent::SetControlHighliteInfo (long index, short on, short type)
{
    if (index < 0 || index > lastParameter)
        return 0;
    const bool lit = on != 0;
    const int i = (int) index;
    auto rowIfSelected = [&] (int row, int first, int aliasBase) {
        if (i >= first && i < first + 8 && i == conv (aliasBase + row))
        {
            if (aliasBase == 201)
            {
                playerSliders[row]->SetControlHighliteInfo (lit, type);
                playerValues[row]->SetControlHighliteInfo (lit, type);
            }
            else
            {
                playerAgitButtons[row]->SetControlHighliteInfo (lit, type);
            }
        }
    };

    // These three parameters have no control to light here, and they skip the repaint.
    if (i == RariZuz::pLoadSpeed || i == RariZuz::pBands || i == RariZuz::pSmoothness)
        return 0;

    if (i == RariZuz::pPreset)
        presets->SetControlHighliteInfo (lit, type);
    else if (i == RariZuz::pSuperSlider)
        presetInterpolationSlider->SetControlHighliteInfo (lit, type);
    else if (i == RariZuz::pInterSpeed)
        interpolationTimeSlider->SetControlHighliteInfo (lit, type);
    else if (i == RariZuz::pGain)
    {
        gainSlider->SetControlHighliteInfo (lit, type);
        gainValue->SetControlHighliteInfo (lit, type);
    }
    else if (i == RariZuz::pMix)
    {
        mixSlider->SetControlHighliteInfo (lit, type);
        mixValue->SetControlHighliteInfo (lit, type);
    }
    else if (i >= RariZuz::pAmplitude && i < RariZuz::pActive)
    {
        // Amplitude 7.., feedback 15.., (smoothness 23), delay 24.., frequency
        // 32.., length 40.., angle 48.., pan 56.., width 64..
        const int firsts[8] { RariZuz::pAmplitude, RariZuz::pFeedback, RariZuz::pDelay, RariZuz::pFrequency,
                              RariZuz::pLength, RariZuz::pAngle, RariZuz::pPan, RariZuz::pWidth };
        // Each row is checked against its own block. For index pDelay + 3, only row 2 (block
        // pDelay) can light, and only if conv(203) is pDelay + 3.
        for (int row = 0; row < 8; ++row)
            rowIfSelected (row, firsts[row], 201);
    }
    else if (i >= RariZuz::pActive && i < RariZuz::pMute)
        selectButtons[i - RariZuz::pActive]->SetControlHighliteInfo (lit, type);
    else if (i >= RariZuz::pMute && i < RariZuz::pGlobalReset)
        muteButtons[i - RariZuz::pMute]->SetControlHighliteInfo (lit, type);
    else if (i == RariZuz::pGlobalReset)
        resetButton->SetControlHighliteInfo (lit, type);
    else if (i == RariZuz::pGlobalMute)
        muteAllButton->SetControlHighliteInfo (lit, type);
    else if (i == RariZuz::pAgitation1Ampl || i == RariZuz::pAgitation2Ampl || i == RariZuz::pAgitation3Ampl)
        agitationDepthValue->SetControlHighliteInfo (lit, type);
    else if (i == RariZuz::pAgitation1Speed || i == RariZuz::pAgitation2Speed || i == RariZuz::pAgitation3Speed)
        agitationSpeedValue->SetControlHighliteInfo (lit, type);
    else if (i == RariZuz::pAgitation)
        agitationButton->SetControlHighliteInfo (lit, type);
    else if (i == RariZuz::pGainAgit)
        gainAgitButton->SetControlHighliteInfo (lit, type);
    else if (i == RariZuz::pMixAgit)
        mixAgitButton->SetControlHighliteInfo (lit, type);
    else if (i >= RariZuz::pAmplitudeAgit && i < RariZuz::pAgitation2Ampl)
    {
        // The agitation-ID range is split into blocks of eight by row. Index pAmplitudeAgit + 19
        // gives row 2 and block start pAmplitudeAgit + 16, which lights only if conv(211) equals
        // 19 past the base.
        const int row = (i - RariZuz::pAmplitudeAgit) / 8;
        rowIfSelected (row, RariZuz::pAmplitudeAgit + 8 * row, 209);
    }

    // Every index handled in the chain above is followed by a repaint, so the change shows.
    repaint();
    return 0;
}

// Returns the parameter a control edits, or -1 for a control with none; controls are compared by
// address. Player rows and their agitation buttons go through conv, and known turns an alias that
// maps to no parameter into -1. The agitation knobs and labels follow the selected group: group 1
// gives the second group's parameter, group 2 the third's, and any other group, -1 included, the
// first's.
int RariZuzComponent::getControlParameterIndex (juce::Component& control)
{
    auto* c = &control;
    auto known = [] (int i) { return isParameter (i) ? i : -1; };

    if (c == gainSlider.get() || c == gainValue.get())
        return RariZuz::pGain;
    if (c == mixSlider.get())
        return RariZuz::pMix;
    for (int r = 0; r < 8; ++r)
        if (c == playerSliders[r] || c == playerValues[r])
            return known (conv (201 + r));
    if (c == presetInterpolationSlider.get())
        return RariZuz::pSuperSlider;
    if (c == interpolationTimeSlider.get())
        return RariZuz::pInterSpeed;
    if (c == agitationDepthKnob.get() || c == agitationDepthValue.get())
    {
        const int group = effect().currentAgitationGroup.load();
        return group == 2 ? RariZuz::pAgitation3Ampl : group == 1 ? RariZuz::pAgitation2Ampl : RariZuz::pAgitation1Ampl;
    }
    if (c == agitationSpeedKnob.get() || c == agitationSpeedValue.get())
    {
        const int group = effect().currentAgitationGroup.load();
        return group == 2 ? RariZuz::pAgitation3Speed : group == 1 ? RariZuz::pAgitation2Speed : RariZuz::pAgitation1Speed;
    }
    if (c == resetButton.get())
        return RariZuz::pGlobalReset;
    if (c == muteAllButton.get())
        return RariZuz::pGlobalMute;
    for (int n = 0; n < 8; ++n)
    {
        if (c == selectButtons[n])
            return RariZuz::pActive + n;
        if (c == muteButtons[n])
            return RariZuz::pMute + n;
    }
    if (c == agitationButton.get())
        return RariZuz::pAgitation;
    if (c == gainAgitButton.get())
        return RariZuz::pGainAgit;
    if (c == mixAgitButton.get())
        return RariZuz::pMixAgit;
    for (int r = 0; r < 8; ++r)
        if (c == playerAgitButtons[r])
            return known (conv (209 + r));
    if (c == presets.get())
        return RariZuz::pPreset;
    return -1;
}

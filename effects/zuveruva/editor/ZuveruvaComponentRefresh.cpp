// The crunch panel, effect to panel: the refresh after change messages, the
// display tick, the control highlight and the control-to-parameter map.
#include "ZuveruvaComponent.h"

#include "OutsideFiles.h"
#include "Zuveruva.h"

int ZuveruvaComponent::depthParameter (int s) noexcept
{
    // Agitations 1..3 give 30..32; for example, 2 gives 31. Agitation 0, a negative value or 7
    // gives kAgitation1Ampl.
    return s >= 1 && s <= 3 ? 29 + s : (int) Zuveruva::kAgitation1Ampl;
}

int ZuveruvaComponent::speedParameter (int s) noexcept
{
    // Agitations 1..3 give 33..35; for example, 1 gives 33. Any other value gives
    // kAgitation1Speed.
    return s >= 1 && s <= 3 ? 32 + s : (int) Zuveruva::kAgitation1Speed;
}

int ZuveruvaComponent::selectedAgitation() const
{
    // The selection is an atomic on the effect, read fresh on every call.
    return (int) effect().currentAgitationGroup.load();
}

void ZuveruvaComponent::updateParametersFromFilter()
{
    auto& fx = effect();
    auto changed = [&fx] (int i) { return fx.isParameterChanged (i); };
    auto value = [&fx] (int i) { return fx.getIndexedParameter (i); };
    auto setSlider = [&] (MyJuceSlider& s, int i) { s.setValue (value (i), false, false); };
    auto show = [&] (MyJuceLabel& l, int i) { l.setText (fx.getIndexedParameterText (i), false); };

    // The shared interpolation controls refresh first, before any of the crunch controls.
    shared.refreshInterpolation();
    // Each row pairs a parameter with its slider and value label; both are updated together, and
    // only when that parameter changed.
    const std::tuple<int, MyJuceSlider*, MyJuceLabel*> pairs[] = {
        { Zuveruva::kMix, mixSlider.get(), mixValue.get() },
        { Zuveruva::kGain, gainSlider.get(), gainValue.get() },
        { Zuveruva::kBalance, balanceSlider.get(), balanceValue.get() },
        { Zuveruva::kAuxGain, auxGainSlider.get(), auxGainValue.get() },
        { Zuveruva::kAuxDepth, auxDepthSlider.get(), auxDepthValue.get() }
    };
    for (auto [i, slider, label] : pairs)
        if (changed (i))
        {
            setSlider (*slider, i);
            show (*label, i);
        }

    // The shared agitation knobs follow the current selection, so they are refreshed with the
    // depth and speed parameters of whichever agitation is selected now.
    const int s = selectedAgitation();
    shared.refreshAgitation (depthParameter (s), speedParameter (s));

    if (changed (Zuveruva::kAmplitude))
    {
        show (*amplitudeValue, Zuveruva::kAmplitude);
        // The pad's point follows the parameters: amplitude is its X and frequency its Y, the same
        // axes sliderValueChanged reads.
        zuveruvaView->setXValue (value (Zuveruva::kAmplitude));
    }
    if (changed (Zuveruva::kFrequency))
    {
        show (*frequencyValue, Zuveruva::kFrequency);
        zuveruvaView->setYValue (value (Zuveruva::kFrequency));
    }
    if (changed (Zuveruva::kAgitation))
        agitationButton->setToggleState (value (Zuveruva::kAgitation) > 0.5f, juce::dontSendNotification);

    // These seven buttons must stay in parameter order from kFrequencyAgit to kBalanceAgit,
    // because i - kFrequencyAgit indexes this array.
    MySelectAgitButton* agitButtons[] = { frequencyAgitButton.get(), amplitudeAgitButton.get(), mixAgitButton.get(),
                                          gainAgitButton.get(), auxGainAgitButton.get(), auxDepthAgitButton.get(),
                                          balanceAgitButton.get() };
    for (int i = Zuveruva::kFrequencyAgit; i <= Zuveruva::kBalanceAgit; ++i)
        if (changed (i))
            agitButtons[i - Zuveruva::kFrequencyAgit]->setValue (value (i));

    if (changed (Zuveruva::kSample))
        sampleButton->setState (value (Zuveruva::kSample) > 0.5f ? juce::Button::buttonDown : juce::Button::buttonNormal);
    if (changed (Zuveruva::kBands))
        bandsPopup->setValue (value (Zuveruva::kBands), false);
    if (changed (Zuveruva::kAuxOn))
        showAuxSource (value (Zuveruva::kAuxOn));

    shared.showSelectedAgitation();
    shared.refreshPresets();
    shared.showInterpolationProgress();

    // The effect replaces its auxiliary file on the message thread only, so
    // reading it here never races a host restoring state elsewhere.
    const juce::File auxFile = fx.getAuxFile();
    // Full paths are compared, so the player reopens only when the effect's file actually differs;
    // the counter records each reopen.
    if (auxFile.getFullPathName() != auxPlayer->getCurrentFile().getFullPathName())
    {
        auxPlayer->openFile (auxFile);
        ++auxFileOpens;
    }

    // The refresh that runs every time goes last, after all of the changed-parameter updates.
    shared.refreshEveryTime();
}

void ZuveruvaComponent::updateZuveruvaView()
{
    auto& fx = effect();
    // GetSpectrum fills n with the array length, and the deviation array is passed with that same
    // n.
    long n = 0;
    const float* spectrum = fx.GetSpectrum (&n);
    const float* deviation = fx.GetDeviation();
    zuveruvaView->setDeviation (deviation, n);
    zuveruvaView->setSpectrum (spectrum, n);

    auxPlayer->setCurrentTime (fx.getAuxPosition());
    auxPlayer->updateStartButton (fx.getModPlaying());
    auxPlayer->updateLoopButton (fx.getModLooping());
    // The loop markers are drawn from the loop begin and loop end parameters, which the "Loop "
    // message sets.
    auxPlayer->updateLoop (fx.getIndexedParameter (Zuveruva::kLoopBegin), fx.getIndexedParameter (Zuveruva::kLoopEnd));

    // Item 2 is enabled only while the side chain has channels, and item 1 only while a regular
    // auxiliary file exists.
    auxPopup->setActive (2, fx.getSideChainChannels() != 0);
    auxPopup->setActive (1, isRegularFile (fx.getAuxFile()));
}

long ZuveruvaComponent::SetControlHighliteInfo (long index, short on, short type)
{
    const bool lit = on != 0;
    // The fold expression calls each listed control with the same state and type. Indices 20 and
    // 30..32 all light the one depth label, and 21 and 33..35 the one speed label, because each
    // label shows the selected agitation. Unlisted indices light nothing, and the result is always
    // 0.
    auto light = [&] (auto&... controls) { (controls->SetControlHighliteInfo (lit, type), ...); };
    switch (index)
    {
        case 0: light (presets); break;
        case 1: light (presetInterpolationSlider); break;
        case 2: light (interpolationTimeSlider, interpolationTimeValue); break;
        case 3: light (memoryButton); break;
        case 5: light (amplitudeValue); break;
        case 6: light (frequencyValue); break;
        case 7: light (mixSlider, mixValue); break;
        case 8: light (gainSlider, gainValue); break;
        case 9: light (balanceSlider, balanceValue); break;
        case 12: light (auxGainSlider, auxGainValue); break;
        case 13: light (auxDepthSlider, auxDepthValue); break;
        case 14: light (sampleButton); break;
        case 20: case 30: case 31: case 32: light (agitationDepthValue); break;
        case 21: case 33: case 34: case 35: light (agitationSpeedValue); break;
        case 22: light (agitationButton); break;
        case 23: light (frequencyAgitButton); break;
        case 24: light (amplitudeAgitButton); break;
        case 25: light (mixAgitButton); break;
        case 26: light (gainAgitButton); break;
        case 27: light (auxGainAgitButton); break;
        case 28: light (auxDepthAgitButton); break;
        default: break;
    }
    return 0;
}

int ZuveruvaComponent::getControlParameterIndex (juce::Component& c)
{
    // The agitation entries follow the current selection, and value labels share their slider's
    // index. The first match in the table wins, and any other control gives -1.
    const int s = selectedAgitation();
    const std::pair<juce::Component*, int> map[] = {
        { presetInterpolationSlider.get(), 1 }, { interpolationTimeSlider.get(), 2 }, { mixSlider.get(), 7 },
        { gainSlider.get(), 8 }, { balanceSlider.get(), 9 }, { auxGainSlider.get(), 12 }, { auxDepthSlider.get(), 13 },
        { zuveruvaView.get(), 5 }, { agitationDepthKnob.get(), depthParameter (s) },
        { agitationSpeedKnob.get(), speedParameter (s) }, { agitationButton.get(), 22 }, { memoryButton.get(), 3 },
        { sampleButton.get(), 14 }, { frequencyAgitButton.get(), 23 }, { amplitudeAgitButton.get(), 24 },
        { mixAgitButton.get(), 25 }, { gainAgitButton.get(), 26 }, { auxGainAgitButton.get(), 27 },
        { auxDepthAgitButton.get(), 28 }, { gainValue.get(), 8 }, { mixValue.get(), 7 }, { balanceValue.get(), 9 },
        { auxGainValue.get(), 12 }, { auxDepthValue.get(), 13 }, { agitationDepthValue.get(), depthParameter (s) },
        { agitationSpeedValue.get(), speedParameter (s) }, { bandsPopup.get(), 4 }, { presets.get(), 0 }
    };
    for (auto [control, index] : map)
        if (control == &c)
            return index;
    return -1;
}

void ZuveruvaComponent::showAuxSource (float auxOn)
{
    // The pop-up's first three items are the sources, in the effect's order.
    auxPopup->setValue ((float) Zuveruva::auxSourceForValue (auxOn), true);
}

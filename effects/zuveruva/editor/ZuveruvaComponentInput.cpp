// The crunch panel, panel to effect: sliders, the pad, value labels, the
// preset bar, pop-ups, buttons, the player's and agit buttons' messages and
// the snapshot key.
#include "ZuveruvaComponent.h"

#include "AboutComponent.h"
#include "AudioFileCheck.h"
#include "Dialogs.h"
#include "Utilities.h"
#include "Zuveruva.h"

#include <charconv>
#include <cstring>

namespace
{
// Reads one number after optional blanks, locale-independently; false when
// none is there or it is not finite. `text` moves past it.
bool readNumber (const char*& text, const char* end, double& value)
{
    // std::from_chars does not skip leading whitespace, so spaces and tabs are stepped over here
    // first; a leading '+' is still rejected by from_chars.
    while (text < end && (*text == ' ' || *text == '\t'))
        ++text;
    // from_chars reads the same way under any C locale; on failure `text` stays where the blanks
    // ended. For example, "0.25 0.75" reads 0.25 and leaves `text` at " 0.75", ready for the next
    // call.
    const auto [next, error] = std::from_chars (text, end, value);
    // from_chars accepts "inf" and "nan", so a non-finite result is refused here just like a parse
    // error or an out-of-range number.
    if (error != std::errc() || ! std::isfinite (value))
        return false;
    text = next;
    return true;
}

// The integer twin of readNumber: blanks are skipped the same way, and a number too large for int
// comes back as an error.
bool readInteger (const char*& text, const char* end, int& value)
{
    while (text < end && (*text == ' ' || *text == '\t'))
        ++text;
    const auto [next, error] = std::from_chars (text, end, value);
    if (error != std::errc())
        return false;
    text = next;
    return true;
}
} // namespace

// Sliders are matched by pointer. The pad never reaches this function, because sliderValueChanged
// and the drag callbacks handle it first.
int ZuveruvaComponent::parameterOfSlider (const juce::Slider* s) const
{
    if (s == presetInterpolationSlider.get()) return Zuveruva::kSuperSlider;
    if (s == interpolationTimeSlider.get()) return Zuveruva::kInterSpeed;
    if (s == mixSlider.get()) return Zuveruva::kMix;
    if (s == gainSlider.get()) return Zuveruva::kGain;
    if (s == balanceSlider.get()) return Zuveruva::kBalance;
    if (s == auxGainSlider.get()) return Zuveruva::kAuxGain;
    if (s == auxDepthSlider.get()) return Zuveruva::kAuxDepth;
    // The two agitation knobs take their parameter from the selection at call time, so one knob
    // drives different parameters as the selection changes. With agitation 2 selected, the depth
    // knob maps to 31 and the speed knob to 34. A selection outside 0..3 maps both knobs to -1.
    const int g = selectedAgitation();
    if (g < 0 || g > 3)
        return -1;
    if (s == agitationDepthKnob.get()) return depthParameter (g);
    if (s == agitationSpeedKnob.get()) return speedParameter (g);
    return -1;
}

int ZuveruvaComponent::parameterOfLabel (const juce::Label* l) const
{
    if (l == interpolationTimeValue.get()) return Zuveruva::kInterSpeed;
    if (l == amplitudeValue.get()) return Zuveruva::kAmplitude;
    if (l == frequencyValue.get()) return Zuveruva::kFrequency;
    if (l == mixValue.get()) return Zuveruva::kMix;
    if (l == gainValue.get()) return Zuveruva::kGain;
    if (l == balanceValue.get()) return Zuveruva::kBalance;
    if (l == auxGainValue.get()) return Zuveruva::kAuxGain;
    if (l == auxDepthValue.get()) return Zuveruva::kAuxDepth;
    const int g = selectedAgitation();
    if (g < 0 || g > 3)
        return -1;
    if (l == agitationDepthValue.get()) return depthParameter (g);
    if (l == agitationSpeedValue.get()) return speedParameter (g);
    return -1;
}

// Opening and closing the gesture around a single set makes a host record a click as one complete
// automation gesture.
void ZuveruvaComponent::gestureSet (int index, float value)
{
    auto& fx = effect();
    fx.beginParameterChangeGesture (index);
    fx.setParameterNotifyingHost (index, value);
    fx.endParameterChangeGesture (index);
}

//==============================================================================
void ZuveruvaComponent::sliderValueChanged (juce::Slider* s)
{
    auto& fx = effect();
    // The pad moves two parameters at once: X sets amplitude and Y sets frequency, each without
    // its own gesture. The drag callbacks keep both gestures open for the whole drag.
    if (s == zuveruvaView.get())
    {
        fx.setParameterNotifyingHost (Zuveruva::kAmplitude, (float) zuveruvaView->valueX);
        fx.setParameterNotifyingHost (Zuveruva::kFrequency, (float) zuveruvaView->valueY);
        return;
    }
    // A -1 result, for an unknown slider or an out-of-range agitation, is ignored.
    const int index = parameterOfSlider (s);
    if (index >= 0)
        fx.setParameterNotifyingHost (index, (float) s->getValue());
}

void ZuveruvaComponent::sliderDragStarted (juce::Slider* s)
{
    auto& fx = effect();
    if (s == zuveruvaView.get())
    {
        // Both gestures open here and close in sliderDragEnded in the same order, frequency first.
        fx.beginParameterChangeGesture (Zuveruva::kFrequency);
        fx.beginParameterChangeGesture (Zuveruva::kAmplitude);
        return;
    }
    const int index = parameterOfSlider (s);
    if (index >= 0)
        fx.beginParameterChangeGesture (index);
}

void ZuveruvaComponent::sliderDragEnded (juce::Slider* s)
{
    auto& fx = effect();
    if (s == zuveruvaView.get())
    {
        fx.endParameterChangeGesture (Zuveruva::kFrequency);
        fx.endParameterChangeGesture (Zuveruva::kAmplitude);
        return;
    }
    const int index = parameterOfSlider (s);
    if (index >= 0)
        fx.endParameterChangeGesture (index);
}

void ZuveruvaComponent::labelTextChanged (juce::Label* l)
{
    // Typed text goes to the editor's setParameter as it stands; the effect's next change message
    // shows the parsed value.
    const int index = parameterOfLabel (l);
    if (index >= 0)
        editor->setParameter (index, l->getText());
}

//==============================================================================
void ZuveruvaComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The shared controls claim their own broadcasters first, and the crunch-specific handling
    // runs only for the rest.
    if (shared.handleChange (source))
        return;
    auto& fx = effect();

    if (auto* label = dynamic_cast<MyJuceLabel*> (source))
    {
        const int index = parameterOfLabel (label);
        if (index < 0)
            return;
        // Label actions: 2 opens a gesture, 1 and -1 step the value through the editor, and -2
        // closes the gesture. Any other value toggles sync, but only on the speed and
        // interpolation-time labels.
        const int act = (int) label->action;
        if (act == 2)
            fx.beginParameterChangeGesture (index);
        else if (act == 1)
            editor->IncrParametre (index);
        else if (act == -1)
            editor->DecrParametre (index);
        else if (act == -2)
            fx.endParameterChangeGesture (index);
        else if (label == agitationSpeedValue.get() || label == interpolationTimeValue.get())
            fx.SetSyncMode (index, label->isSyncOn());
        return;
    }

    if (source == auxPopup.get())
    {
        const float v = auxPopup->getValue (false);
        // Item 3 of the four is "Load File"; it sets nothing yet, because the chooser decides the
        // source.
        if (FloatToIndexPopup (v, 4) == 3)
        {
            // "Load File": the gesture stays open until the chooser answers.
            chooseAuxFile();
            return;
        }
        // Any other item is a plain source choice, set as one gesture.
        fx.beginParameterChangeGesture (Zuveruva::kAuxOn);
        fx.setParameterNotifyingHost (Zuveruva::kAuxOn, v);
        fx.endParameterChangeGesture (Zuveruva::kAuxOn);
        return;
    }
    if (source == bandsPopup.get())
        gestureSet (Zuveruva::kBands, bandsPopup->getValue (false));
}

void ZuveruvaComponent::chooseAuxFile()
{
    auto& fx = effect();
    // A second "Load File" while the chooser is open does nothing, so at most one gesture on Aux
    // On is open at a time.
    if (choosingFile)
        return;  // one chooser at a time; its answer closes the gesture already open
    choosingFile = true;
    fx.beginParameterChangeGesture (Zuveruva::kAuxOn);

    // The answer reaches the effect through the panel only: a panel that is
    // gone has closed the gesture already, and its effect may be gone too.
    juce::Component::SafePointer<ZuveruvaComponent> self (this);
    auxChooser = Dialogs::get().chooseFileToOpenAsync ("Select a sound file", juce::File(), "*.wav;*.aif;*.aiff",
        [self] (bool chosen, const juce::File& file)
        {
            // A panel that is gone, or a flag that is already false, means the gesture was ended
            // elsewhere, so the answer is dropped.
            if (self == nullptr || ! self->choosingFile)
                return;
            auto& fx = self->effect();
            self->choosingFile = false;
            if (chosen)
            {
                // validateAudioFile returns 0 for a usable file, a negative value for an
                // unreadable one, and otherwise the channel count. For example, a 6-channel file
                // gives n = 6 and the message "is a 6 channels audio file".
                const int n = validateAudioFile (file);
                if (n == 0)
                {
                    fx.loadAuxFile (file.getFullPathName());
                    // Item 1 is the file source, the same item updateZuveruvaView enables only
                    // when a regular auxiliary file exists. It is set inside the gesture that
                    // chooseAuxFile opened.
                    fx.setParameterNotifyingHost (Zuveruva::kAuxOn, IndexPopupToFloat (1, 5));
                }
                else
                {
                    const juce::String name = file.getFileName();
                    Dialogs::get().showAlertAsync ("Error in reading " + name,
                        n < 0 ? name + " is not a valid sound file"
                              : name + " is a " + juce::String (n) + " channels audio file\n Vokt Tools can read only mono or stereo audio files");
                }
            }
            // The gesture closes on every outcome: a cancelled choice, a rejected file or a loaded
            // one.
            fx.endParameterChangeGesture (Zuveruva::kAuxOn);
            // The pop-up shows the source in force again (a cancelled choice left "Load File" on it).
            self->showAuxSource (fx.getIndexedParameter (Zuveruva::kAuxOn));
        });
}

//==============================================================================
void ZuveruvaComponent::buttonClicked (juce::Button* b)
{
    // The shared buttons (presets, undo, MIDI and OSC) are handled before the crunch-specific
    // ones.
    if (shared.handleClick (b))
        return;
    auto& fx = effect();
    if (b == agitationButton.get())
        gestureSet (Zuveruva::kAgitation, b->getToggleState() ? 1.0f : 0.0f);
    else if (b == saveButton.get())
    {
        // Save acts only while the button is down, so a report with the button up does nothing;
        // load follows the same rule.
        if (b->isDown())
            fx.save();
    }
    else if (b == loadButton.get())
    {
        if (b->isDown())
            fx.load();
    }
    else if (b == sampleButton.get())
    {
        // The sample gesture spans press to release: the value is 1 while the button is held and 0
        // once it is let go.
        if (b->isDown())
        {
            fx.beginParameterChangeGesture (Zuveruva::kSample);
            fx.setParameterNotifyingHost (Zuveruva::kSample, 1.0f);
        }
        else
        {
            fx.setParameterNotifyingHost (Zuveruva::kSample, 0.0f);
            fx.endParameterChangeGesture (Zuveruva::kSample);
        }
    }
    else if (auto* agit = dynamic_cast<MySelectAgitButton*> (b))
        gestureSet (agit->paramIndex, agit->getAgitationID());
    else if (b == logoButton.get())
        (new AboutComponent())->show (&fx, false);
    else if (b == documentationButton.get())
        manual.open();
}

//==============================================================================
void ZuveruvaComponent::actionListenerCallback (const juce::String& message)
{
    auto& fx = effect();
    // Parsed messages are read from at most their first 99 bytes.
    char text[100];
    std::strncpy (text, message.toRawUTF8(), sizeof (text) - 1);
    text[sizeof (text) - 1] = 0;
    const char* end = text + std::strlen (text);
    auto startsWith = [&text] (const char* prefix) { return std::strncmp (text, prefix, std::strlen (prefix)) == 0; };

    // Setting 0 and then 1 makes the effect see a rise to 1 even when the parameter already stood
    // at 1.
    if (message == "Begin")
    {
        fx.setParameterNotifyingHost (Zuveruva::kBeginning, 0.0f);
        fx.setParameterNotifyingHost (Zuveruva::kBeginning, 1.0f);
    }
    else if (message == "Start")
        fx.setParameterNotifyingHost (Zuveruva::kPlay, 1.0f);
    else if (message == "Pause")
        fx.setParameterNotifyingHost (Zuveruva::kPlay, 0.0f);
    else if (message == "LoopOn")
        fx.setParameterNotifyingHost (Zuveruva::kLoop, 1.0f);
    else if (message == "LoopOff")
        fx.setParameterNotifyingHost (Zuveruva::kLoop, 0.0f);
    else if (startsWith ("Loop "))
    {
        // This skips the five bytes of "Loop ". "Loop 0.2 0.8" sets the loop begin to 0.2 and the
        // end to 0.8; if either number fails to parse, neither is set.
        const char* p = text + 5;
        double b = 0.0, e = 0.0;
        if (readNumber (p, end, b) && readNumber (p, end, e))
        {
            fx.setParameterNotifyingHost (Zuveruva::kLoopBegin, (float) b);
            fx.setParameterNotifyingHost (Zuveruva::kLoopEnd, (float) e);
        }
    }
    else if (startsWith ("Position"))
    {
        // This skips "Position"; the blank skip in readNumber means "Position 1.5" and
        // "Position1.5" both move to 1.5.
        const char* p = text + 8;
        double t = 0.0;
        if (readNumber (p, end, t))
            fx.setModTimePosition ((float) t);
    }
    else if (message.startsWith ("Open "))
    {
        // The path is everything after the first "Open " (the match is case-sensitive); an empty
        // path loads nothing.
        const auto path = message.fromFirstOccurrenceOf ("Open ", false, false);
        if (path.isNotEmpty())
            fx.loadAuxFile (path);
    }
    else if (startsWith ("ChangeAgitation"))
    {
        // This skips the 15 bytes of "ChangeAgitation". In "ChangeAgitation 24 0.5" the id is 24
        // and the value is 0.5.
        const char* p = text + 15;
        int id = 0;
        double value = 0.0;
        // Only the agit buttons' own parameters, with a value an agitation id can take.
        if (readInteger (p, end, id) && readNumber (p, end, value) && id >= Zuveruva::kFrequencyAgit
            && id <= Zuveruva::kBalanceAgit && value >= 0.0 && value <= 1.0)
            fx.setParameterNotifyingHost (id, (float) value);
    }
    else if (message == "SyncOn")
        fx.setParameterNotifyingHost (Zuveruva::kSync, 1.0f);
    else if (message == "SyncOff")
        fx.setParameterNotifyingHost (Zuveruva::kSync, 0.0f);
}

bool ZuveruvaComponent::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // Only P, in either case, is consumed, and it prints the pad's image; every other key returns
    // false, so it passes on to other handlers.
    if (code == 'P' || code == 'p')
    {
        zuveruvaView->printImage();
        return true;
    }
    return false;
}

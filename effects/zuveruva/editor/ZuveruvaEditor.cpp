/*
 * Wraps the crunch panel in a resizable editor window whose size is bounded on restore and saved
 * back to the effect on each user resize. The constructor builds everything in a fixed order: the
 * panel, a 12-pixel resize corner (only when `IsAS()` is false), the constrainer, then the
 * host-visible limits, and only then the first size. The value-label steps (`IncrParametre`,
 * `DecrParametre`) go through `stepParameter`. It either moves a sync setting or edits the
 * parameter's current text with a per-kind helper and parses that text back into the value it
 * sends to the host. Highlight, refresh and display-tick calls are forwarded to the panel.
 */
#include "ZuveruvaEditor.h"

#include "Utilities.h"
#include "Zuveruva.h"

#include <cmath>
#include <cstring>

// Restored sizes are bounded by the effect's default editor size, and the constrainer's minimum is
// the panel's, so a build where they differ fails here rather than at run time.
static_assert (ZuveruvaComponent::defaultWidth == Zuveruva::defaultEditorWidth
                   && ZuveruvaComponent::defaultHeight == Zuveruva::defaultEditorHeight,
               "the effect bounds restored sizes by the panel's default size");

ZuveruvaEditor::ZuveruvaEditor (Zuveruva* effect)
    : MyEditor (effect),
      panel (this)
{
    addAndMakeVisible (panel);
    // When `IsAS()` is true no corner is made, and `resizer` stays null for `resized` to test.
    if (! effect->IsAS())
    {
        resizer = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
        addAndMakeVisible (*resizer);
        resizer->setSize (12, 12);
    }
    constrainer.setMinimumSize (ZuveruvaComponent::defaultWidth, ZuveruvaComponent::defaultHeight);
    // The panel is given to the constrainer as its ratio component, which ties the window's
    // proportions to it.
    constrainer.setRatioComponent (&panel, &panel);
    defaultWidth = ZuveruvaComponent::defaultWidth;
    defaultHeight = ZuveruvaComponent::defaultHeight;

    // Hosts see the size limits and that the window may be resized; the
    // corner above is the one drawn.
    setResizable (true, false);
    juce::AudioProcessorEditor::setConstrainer (&constrainer);

    // The stored size is bounded before use and written back, so the effect holds a usable size
    // even if the user never resizes.
    const auto size = StoredEditorSize::bound (effect->savedEditorWidth.load(), effect->savedEditorHeight.load(),
                                               defaultWidth, defaultHeight);
    effect->savedEditorWidth.store (size.width);
    effect->savedEditorHeight.store (size.height);
    setSize (size.width, size.height);
}

ZuveruvaEditor::~ZuveruvaEditor() = default;

void ZuveruvaEditor::resized()
{
    panel.setSize (getWidth(), getHeight());
    // The corner exists only when `IsAS()` was false at construction.
    if (resizer != nullptr)
        resizer->setTopLeftPosition (getWidth() - 12, getHeight() - 12);
    // The user's size in logical pixels, which the desktop's scale leaves
    // alone; a zoom step's own resizes are not the user's.
    if (isApplyingScale())
        return;
    // These stored values are what the constructor bounds and restores next time the editor opens.
    getEffect()->savedEditorWidth.store (getWidth());
    getEffect()->savedEditorHeight.store (getHeight());
}

void ZuveruvaEditor::setControlHighlight (juce::AudioProcessorEditor::ParameterControlHighlightInfo info)
{
    // Maps the host's suggested colour to the panel's highlight type: blue 1, green 2, yellow 3,
    // any other colour 0.
    short type = 0;
    if (info.suggestedColour == juce::Colours::blue)
        type = 1;
    else if (info.suggestedColour == juce::Colours::green)
        type = 2;
    else if (info.suggestedColour == juce::Colours::yellow)
        type = 3;
    SetControlHighliteInfo (info.parameterIndex, info.isHighlighted ? 1 : 0, type);
}

int ZuveruvaEditor::getControlParameterIndex (juce::Component& control)
{
    return panel.getControlParameterIndex (control);
}

void ZuveruvaEditor::IncrParametre (long index) { stepParameter (index, true); }
void ZuveruvaEditor::DecrParametre (long index) { stepParameter (index, false); }

void ZuveruvaEditor::stepParameter (long index, bool up)
{
    auto* fx = getEffect();
    // Indices outside 0 to `numParameters - 1` are ignored.
    const int i = (int) index;
    if (i < 0 || i >= Zuveruva::numParameters)
        return;

    // The text is copied into a 17-character buffer with a terminator; longer text is cut, and the
    // step helpers edit this copy in place.
    char text[18];
    std::strncpy (text, fx->getIndexedParameterText (i).toRawUTF8(), sizeof (text) - 1);
    text[sizeof (text) - 1] = 0;

    // A parameter in sync mode steps through its sync values, and the text path is skipped.
    if (fx->GetSyncMode (i))
    {
        if (up)
            fx->IncSync (i);
        else
            fx->DecSync (i);
        return;
    }

    // Holding the command key passes `big` to the step helper.
    const bool big = juce::ModifierKeys::currentModifiers.isCommandDown();
    using Step = void (*) (char*, bool);
    using Read = void (*) (const char*, float*);
    Step inc = nullptr, dec = nullptr;
    Read read = nullptr;
    switch (i)
    {
        case Zuveruva::kInterSpeed: inc = IncInterSpeed; dec = DecInterSpeed; read = InterSpeedStrToFloat; break;
        case Zuveruva::kAmplitude:
        case Zuveruva::kFrequency: inc = IncValue; dec = DecValue; read = ValueStrToFloat; break;
        case Zuveruva::kMix:
        case Zuveruva::kBalance:
        case Zuveruva::kAuxDepth: inc = IncPerCent; dec = DecPerCent; read = PerCentStrToFloat; break;
        case Zuveruva::kGain:
        case Zuveruva::kAuxGain: inc = IncGain24; dec = DecGain24; read = Gain24StrToFloat; break;
        case Zuveruva::kAgitation1Ampl:
        case Zuveruva::kAgitation2Ampl:
        case Zuveruva::kAgitation3Ampl:
        case Zuveruva::kAgitation4Ampl:
            inc = IncAgitationAmpl; dec = DecAgitationAmpl; read = AgitationAmplStrToFloat; break;
        case Zuveruva::kAgitation1Speed:
        case Zuveruva::kAgitation2Speed:
        case Zuveruva::kAgitation3Speed:
        case Zuveruva::kAgitation4Speed:
            inc = IncAgitationSpeed; dec = DecAgitationSpeed; read = AgitationSpeedStrToFloat; break;
        // Parameters with no step helper are not stepped.
        default: return;
    }

    (up ? inc : dec) (text, big);
    // The reader gets the parameter's current value to start from and reads the stepped text into
    // it.
    float value = fx->getIndexedParameter (i);
    read (text, &value);
    fx->setParameterNotifyingHost (i, value);
}

long ZuveruvaEditor::SetControlHighliteInfo (long index, short on, short type)
{
    // The panel is made visible before it applies the highlight.
    panel.setVisible (true);
    return panel.SetControlHighliteInfo (index, on, type);
}

void ZuveruvaEditor::timerCallback() { panel.updateZuveruvaView(); }

MyBoundsConstrainer* ZuveruvaEditor::getConstrainer() { return &constrainer; }

void ZuveruvaEditor::updateParametersFromFilter() { panel.updateParametersFromFilter(); }

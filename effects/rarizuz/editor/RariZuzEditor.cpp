/*
 * Binds the RariZuz engine to its panel. install registers a factory through which the engine
 * builds this editor, and the editor hands refreshes, display ticks, highlights and control
 * lookups on to the panel it fills. The constructor takes the panel's size as both the minimum and
 * the default, restores the effect's stored size bounded by it, and writes that bounded size back.
 * resized keeps the stored size in step with the user's own resizes. Stepping a parameter either
 * moves its sync value, or rewrites its value text with a helper family and reads the result back
 * as the new value.
 */
#include "RariZuzEditor.h"

#include "RariZuzValues.h"
#include "Utilities.h"

#include <cmath>
#include <cstring>

static_assert (RariZuzComponent::defaultWidth == RariZuz::defaultEditorWidth
                   && RariZuzComponent::defaultHeight == RariZuz::defaultEditorHeight,
               "the engine bounds restored sizes by the panel's default size");

namespace
{
juce::AudioProcessorEditor* makeEditor (RariZuz& effect)
{
    return new RariZuzEditor (&effect);
}

// Three helpers for one text format. inc and dec rewrite a value text in place, with the flag
// asking for a big step, and read parses a text into a float.
struct StepFamily
{
    void (*inc) (char*, bool);
    void (*dec) (char*, bool);
    void (*read) (const char*, float*);
};

// The value-helper family that steps parameter `index`; null for a
// parameter that is not stepped from its label.
const StepFamily* familyOf (long index)
{
    static const StepFamily interSpeed { IncInterSpeed, DecInterSpeed, InterSpeedStrToFloat };
    static const StepFamily gain { IncGainAC, DecGainAC, GainACStrToFloat };
    static const StepFamily perCent { IncPerCent, DecPerCent, PerCentStrToFloat };
    static const StepFamily amplitude { IncAmplitude, DecAmplitude, AmplitudeStrToFloat };
    static const StepFamily delay { IncDelay, DecDelay, DelayStrToFloat };
    static const StepFamily freq { IncFreq, DecFreq, FreqStrToFloat };
    static const StepFamily angle { IncAngle, DecAngle, AngleStrToFloat };
    static const StepFamily pan { IncPan, DecPan, PanStrToFloat };
    static const StepFamily width { IncWidth, DecWidth, WidthStrToFloat };
    static const StepFamily agitationAmpl { IncAgitationAmpl, DecAgitationAmpl, AgitationAmplStrToFloat };
    static const StepFamily agitationSpeed { IncAgitationSpeed, DecAgitationSpeed, AgitationSpeedStrToFloat };

    // in tests an eight-wide block of per-bar parameters unless a count is given. Mix, feedback
    // and length share the percent helpers, and an unmatched index gives null.
    auto in = [index] (int first, int count = 8) { return index >= first && index < first + count; };
    if (index == RariZuz::pInterSpeed)
        return &interSpeed;
    if (index == RariZuz::pGain)
        return &gain;
    if (index == RariZuz::pMix || in (RariZuz::pFeedback) || in (RariZuz::pLength))
        return &perCent;
    if (in (RariZuz::pAmplitude))
        return &amplitude;
    if (in (RariZuz::pDelay))
        return &delay;
    if (in (RariZuz::pFrequency))
        return &freq;
    if (in (RariZuz::pAngle))
        return &angle;
    if (in (RariZuz::pPan))
        return &pan;
    if (in (RariZuz::pWidth))
        return &width;
    if (index == RariZuz::pAgitation1Ampl || index == RariZuz::pAgitation2Ampl || index == RariZuz::pAgitation3Ampl)
        return &agitationAmpl;
    if (index == RariZuz::pAgitation1Speed || index == RariZuz::pAgitation2Speed || index == RariZuz::pAgitation3Speed)
        return &agitationSpeed;
    return nullptr;
}
} // namespace

RariZuzEditor::RariZuzEditor (MyEffect* effect)
    : MyEditor (effect),
      panel (this)
{
    addAndMakeVisible (panel);
    // The resize corner is added only when IsAS() is false. The constrainer is configured in both
    // cases.
    if (! effect->IsAS())
    {
        resizer = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
        addAndMakeVisible (resizer.get());
        resizer->setSize (12, 12);
    }
    // The panel's size at this point becomes both the minimum size and the default size.
    constrainer.setMinimumSize (panel.getWidth(), panel.getHeight());
    constrainer.setRatioComponent (&panel, &panel);
    defaultWidth = panel.getWidth();
    defaultHeight = panel.getHeight();

    // The stored size is bounded against the default and written back, so the effect holds the
    // size actually used.
    const auto size = StoredEditorSize::bound (effect->savedEditorWidth.load(), effect->savedEditorHeight.load(),
                                               defaultWidth, defaultHeight);
    effect->savedEditorWidth.store (size.width);
    effect->savedEditorHeight.store (size.height);
    setSize (size.width, size.height);
}

RariZuzEditor::~RariZuzEditor() = default;

void RariZuzEditor::install()
{
    RariZuz::setEditorFactory (makeEditor);
}

void RariZuzEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    panel.setBounds (0, 0, w, h);
    // JUCE calls resized only when setBounds changes the size, so the panel is laid out here
    // explicitly in every case.
    panel.resized();
    if (resizer != nullptr)
        resizer->setTopLeftPosition (w - 12, h - 12);

    // The user's size in logical pixels, which the desktop's scale leaves
    // alone. A zoom step's own resizes are not the user's: the stored size
    // stays, so steps up and down come back to it exactly.
    if (isApplyingScale())
        return;
    getEffect()->savedEditorWidth.store (w);
    getEffect()->savedEditorHeight.store (h);
}

short RariZuzEditor::highlightTypeFor (juce::Colour c)
{
    // Colours are compared by exact ARGB, so a host colour that differs only in alpha maps to 0,
    // like an unknown colour.
    const auto argb = c.getARGB();
    if (argb == juce::Colours::red.getARGB())
        return 0;
    if (argb == juce::Colours::blue.getARGB())
        return 1;
    if (argb == juce::Colours::green.getARGB())
        return 2;
    if (argb == juce::Colours::yellow.getARGB())
        return 3;
    return 0;
}

void RariZuzEditor::setControlHighlight (juce::AudioProcessorEditor::ParameterControlHighlightInfo info)
{
    SetControlHighliteInfo (info.parameterIndex, info.isHighlighted ? 1 : 0, highlightTypeFor (info.suggestedColour));
}

int RariZuzEditor::getControlParameterIndex (juce::Component& control)
{
    return panel.getControlParameterIndex (control);
}

void RariZuzEditor::stepParameter (long index, bool up)
{
    auto* effect = getEffect();
    // Indices outside 0..lastParameter are ignored. A synced parameter steps its sync value and
    // skips the text. A parameter with no helper family is not stepped.
    if (index < 0 || index > RariZuzComponent::lastParameter)
        return;
    const int i = (int) index;

    // The value text, at most 17 bytes of it, in a buffer the helpers may
    // rewrite up to its full size.
    char text[valueTextSize] {};
    const auto utf8 = effect->getIndexedParameterText (i).toStdString();
    std::memcpy (text, utf8.data(), std::min<std::size_t> (utf8.size(), 17));

    if (effect->GetSyncMode (i))
    {
        if (up)
            effect->IncSync (i);
        else
            effect->DecSync (i);
        return;
    }
    const auto* family = familyOf (index);
    if (family == nullptr)
        return;
    // The command modifier selects the helpers' big step.
    const bool big = juce::ModifierKeys::currentModifiers.isCommandDown();
    (up ? family->inc : family->dec) (text, big);
    // value starts as the parameter's current value, which is what gets set if read leaves it
    // unwritten.
    float value = effect->getIndexedParameter (i);
    family->read (text, &value);
    effect->setParameterNotifyingHost (i, value);
}

void RariZuzEditor::IncrParametre (long index)
{
    stepParameter (index, true);
}

void RariZuzEditor::DecrParametre (long index)
{
    stepParameter (index, false);
}

long RariZuzEditor::SetControlHighliteInfo (long index, short on, short type)
{
    // The panel is made visible before the highlight is applied, and the panel's result is
    // returned.
    panel.setVisible (true);
    return panel.SetControlHighliteInfo (index, on, type);
}

void RariZuzEditor::timerCallback()
{
    // Each editor timer tick redraws the display from the effect's latest data.
    panel.updateRariZuzDisplay();
}

MyBoundsConstrainer* RariZuzEditor::getConstrainer()
{
    return &constrainer;
}

void RariZuzEditor::updateParametersFromFilter()
{
    panel.updateParametersFromFilter();
}

// The crunch panel: its children, their settings, the layout and the background.
#include "ZuveruvaComponent.h"

#include "MyArialFont.h"
#include "PopupMenus.h"
#include "Zuveruva.h"
#include "ZuveruvaArtwork.h"

namespace
{
const juce::Colour labelText (0xffffd79du);
const juce::Colour panelColour (0xff564e47u);

// Builds a child from the forwarded constructor arguments and adds it to the parent as a visible
// child. JUCE's addAndMakeVisible does not take ownership, so the returned pointer is what keeps
// the child alive; storing it in a member ties the child's lifetime to this component.
template <typename T, typename... Args>
std::unique_ptr<T> make (juce::Component& parent, Args&&... args)
{
    auto c = std::make_unique<T> (std::forward<Args> (args)...);
    parent.addAndMakeVisible (*c);
    return c;
}

// Static captions: left-aligned, never editable, 11 pt regular Arial. The text-editor colours are
// set even so, with a fully transparent editor background (alpha 0).
void setUpCaption (juce::Label& l)
{
    l.setJustificationType (juce::Justification::centredLeft);
    l.setEditable (false, false, false);
    l.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    l.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000u));
    l.setFont (getArialFont (11.0f, false));
}

// Value readouts. JUCE's setEditable(false, true, false) means a double click opens the editor and
// losing focus keeps the typed text. Callers pass either 0x00999999, whose alpha byte is zero so
// the editor background is transparent, or the opaque grey 0xff5c5c5c.
void setUpValueLabel (MyJuceLabel& l, juce::Justification j, juce::uint32 editorBackground, const juce::String& tooltip)
{
    l.setTooltip (tooltip);
    l.setJustificationType (j);
    l.setEditable (false, true, false);
    l.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    l.setColour (juce::Label::textColourId, labelText);
    l.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    l.setColour (juce::TextEditor::backgroundColourId, juce::Colour (editorBackground));
    l.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffc8c8c8u));
    l.setFont (getArialFont (11.0f, true));
}

// Pop-ups have the same black background, amber text and bold 11 pt font as value labels, but can
// never be edited as text.
void setUpPopup (MyJucePopup& p, const juce::String& tooltip)
{
    p.setTooltip (tooltip);
    p.setJustificationType (juce::Justification::centredBottom);
    p.setEditable (false, false, false);
    p.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    p.setColour (juce::Label::textColourId, labelText);
    p.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    p.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00999999u));
    p.setColour (juce::TextEditor::highlightColourId, juce::Colours::aqua);
    p.setFont (getArialFont (11.0f, true));
}

// Range 0..1 with interval 0, so values are continuous. No slider draws its own text box because
// separate value labels show the number. readOnlyBox only sets the read-only flag of that hidden
// box, and only auxGainSlider passes false.
void setUpSlider (MyJuceSlider& s, juce::Slider::SliderStyle style, const juce::String& tooltip, bool readOnlyBox = true)
{
    s.setTooltip (tooltip);
    s.setRange (0.0, 1.0, 0.0);
    s.setSliderStyle (style);
    s.setTextBoxStyle (juce::Slider::NoTextBox, readOnlyBox, 80, 20);
}

// Knobs turn by vertical drag and refuse keyboard focus, so clicking one does not take focus away
// from the panel. The constructor's last line asks for that focus.
void setUpKnob (juce::Slider& s, const juce::String& tooltip)
{
    s.setTooltip (tooltip);
    s.setRange (0.0, 1.0);
    s.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    s.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x91202020u));
    s.setWantsKeyboardFocus (false);
}

// Passes the caption pair and both flags straight to setParams, then sets white text for the on
// state and black for the off state.
void setUpButton (MyJuceSimpleTextButton& b, const juce::String& text, const juce::String& onText, bool toggle, bool onPress)
{
    b.setParams (text, onText, toggle, onPress);
    b.textColourOn = juce::Colours::white;
    b.textColourOff = juce::Colours::black;
}

// Agitation selectors have no caption, square corners and a magenta fill. The off fill is that
// magenta darkened by 1.5. paramIndex links each button to one of the effect's parameter indices.
void setUpAgitButton (MySelectAgitButton& b, int paramIndex)
{
    b.setParams ({}, {}, true, true);
    b.textColourOn = juce::Colours::white;
    b.textColourOff = juce::Colours::black;
    b.cornerRadius = 0.0f;
    b.fillOn = juce::Colour (226, 1, 123);
    b.fillOff = b.fillOn.darker (1.5f);
    b.fillSpare = juce::Colours::black;
    b.paramIndex = paramIndex;
}

// Allocates a 20x20 RGB image cleared at creation, then fills it with one colour. The caller
// receives the only pointer to the new image.
juce::Image* swatch (juce::Colour c)
{
    auto* image = new juce::Image (juce::Image::RGB, 20, 20, true);
    juce::Graphics g (*image);
    g.fillAll (c);
    return image;
}
} // namespace

// shared is built from the editor and four parameter indices. The body runs in a fixed order:
// create every child, configure and register listeners, load artwork, size the panel, then push
// defaults and current parameter values.
ZuveruvaComponent::ZuveruvaComponent (MyEditor* e)
    : editor (e),
      shared (*e, { Zuveruva::kPreset, Zuveruva::kSuperSlider, Zuveruva::kInterSpeed, Zuveruva::kLoadSpeed })
{
    setName ("ZuveruvaComponent");
    auto& self = *this;

    // displayFrame and auxFrame are plain components. paint only reads their bounds to fill
    // background areas behind the other children.
    displayFrame = make<juce::Component> (self, "cadreDisplay");
    auxFrame = make<juce::Component> (self, "new component");
    presets = make<MyJucePresets> (self, "preset");
    presets->setName ("new preset");
    interpolationTimeSlider = make<MyJuceSlider> (self, "new slider");
    setUpSlider (*interpolationTimeSlider, juce::Slider::LinearVertical, "interpolation time");
    // Value labels start with placeholder text. The real values are written later, from
    // updateParametersFromFilter at the end of the constructor onwards.
    interpolationTimeValue = make<MyJuceLabel> (self, "new label", "123");
    setUpValueLabel (*interpolationTimeValue, juce::Justification::centredBottom, 0x00999999u, "interpolation time");
    memoryButton = make<MyJuceSimpleTextButton> (self, "new button");
    memoryButton->setTooltip ("interpolation time memory recall");
    superPreset = make<MyJuceSuperPreset> (self, "superpreset");
    superPreset->setName ("new superpreset");
    mixSlider = make<MyJuceSlider> (self, "new slider");
    setUpSlider (*mixSlider, juce::Slider::LinearVertical, "dry/wet");
    mixValue = make<MyJuceLabel> (self, "new label", "123");
    setUpValueLabel (*mixValue, juce::Justification::centredBottom, 0x00999999u, "dry/wet");
    bandsPopup = make<MyJucePopup> (self, "new label", "123");
    setUpPopup (*bandsPopup, "number of sinusoids for processing audio");
    zuveruvaView = make<ZuveruvaView> (self);
    zuveruvaView->setName ("zuveruvaView");
    saveButton = make<MyJuceSimpleTextButton> (self, "new button");
    saveButton->setTooltip ("save configuration");
    loadButton = make<MyJuceSimpleTextButton> (self, "new button");
    loadButton->setTooltip ("load configuration");
    agitationDepthKnob = make<juce::Slider> (self, "new slider");
    setUpKnob (*agitationDepthKnob, "agitation depth");
    agitationButton = make<MyJuceSimpleTextButton> (self, "new button");
    agitationButton->setTooltip ("agitation on/off");
    agitationDepthValue = make<MyJuceLabel> (self, "new label", "123");
    setUpValueLabel (*agitationDepthValue, juce::Justification::centred, 0xff5c5c5cu, "agitation depth");
    agitationSpeedKnob = make<juce::Slider> (self, "new slider");
    setUpKnob (*agitationSpeedKnob, "agitation speed");
    agitationSpeedKnob->setColour (juce::Slider::thumbColourId, juce::Colour (0xfff2f2f2u));
    agitationSpeedValue = make<MyJuceLabel> (self, "new label", "123");
    setUpValueLabel (*agitationSpeedValue, juce::Justification::centred, 0xff5c5c5cu, "agitation speed");
    auxInputCaption = make<juce::Label> (self, "new label", "aux input");
    bandsCaption = make<juce::Label> (self, "new label", "bands");
    mixCaption = make<juce::Label> (self, "new label", "mix");
    mixAgitButton = make<MySelectAgitButton> (self, "new button");
    presetInterpolationSlider = make<MyJuceSlider> (self, "new slider");
    setUpSlider (*presetInterpolationSlider, juce::Slider::LinearHorizontal, "interpolation between presets");
    auxPlayer = make<AuxPlayerPanel> (self, false);
    auxPlayer->setName ("playerMod");
    sampleButton = make<MyJuceSimpleTextButton> (self, "new button");
    sampleButton->setTooltip ("sample audio input");
    balanceAgitButton = make<MySelectAgitButton> (self, "new button");
    balanceValue = make<MyJuceLabel> (self, "new label", "123");
    // The label and slider tooltips describe the two ends of the balance range. At 0% the aux
    // input gives frequency and the audio input gives amplitude; at 100% the roles are swapped.
    setUpValueLabel (*balanceValue, juce::Justification::centredBottom, 0x00999999u,
                     "0%    : frequence=aux input, amplitude=audio in 100%: frequence=audio in,   amplitude=aux input");
    balanceSlider = make<MyJuceSlider> (self, "new slider");
    setUpSlider (*balanceSlider, juce::Slider::LinearHorizontal,
                 "0%    : frequency=aux input, amplitude=audio in 100%: frequency=audio in,   amplitude=aux input");
    gainSlider = make<MyJuceSlider> (self, "new slider");
    setUpSlider (*gainSlider, juce::Slider::LinearVertical, "output gain");
    gainValue = make<MyJuceLabel> (self, "new label", "123");
    setUpValueLabel (*gainValue, juce::Justification::centredBottom, 0x00999999u, "output gain");
    gainCaption = make<juce::Label> (self, "new label", "gain");
    gainAgitButton = make<MySelectAgitButton> (self, "new button");
    frequencyAgitButton = make<MySelectAgitButton> (self, "new button");
    amplitudeAgitButton = make<MySelectAgitButton> (self, "new button");
    amplitudeCaption = make<juce::Label> (self, "new label", "amplitude");
    frequencyCaption = make<juce::Label> (self, "new label", "frequency");
    auxGainSlider = make<MyJuceSlider> (self, "new slider");
    // This is the only slider whose hidden text box is not read-only. It also gets a rotary fill
    // colour despite being linear.
    setUpSlider (*auxGainSlider, juce::Slider::LinearVertical, "aux input gain", false);
    auxGainSlider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x91202020u));
    auxGainValue = make<MyJuceLabel> (self, "new label", "123");
    setUpValueLabel (*auxGainValue, juce::Justification::centred, 0xff5c5c5cu, "aux input gain");
    auxGainCaption = make<juce::Label> (self, "new label", "gain");
    auxGainAgitButton = make<MySelectAgitButton> (self, "new button");
    auxDepthSlider = make<MyJuceSlider> (self, "new slider");
    setUpSlider (*auxDepthSlider, juce::Slider::LinearVertical, "aux input depth");
    auxDepthValue = make<MyJuceLabel> (self, "new label", "123");
    setUpValueLabel (*auxDepthValue, juce::Justification::centredBottom, 0x00999999u, "aux input depth");
    auxDepthCaption = make<juce::Label> (self, "new label", "depth");
    auxDepthAgitButton = make<MySelectAgitButton> (self, "new button");
    frequencyValue = make<MyJuceLabel> (self, "new label", "123");
    setUpValueLabel (*frequencyValue, juce::Justification::centredBottom, 0x00999999u, "frequency pellam");
    amplitudeValue = make<MyJuceLabel> (self, "new label", "123");
    setUpValueLabel (*amplitudeValue, juce::Justification::centredBottom, 0x00999999u, "amplitude pellam");
    balanceCaption = make<juce::Label> (self, "new label", "balance");
    auxPopup = make<MyJucePopup> (self, "new label", "File");
    setUpPopup (*auxPopup, "auxiliary input source");
    logoButton = make<juce::ImageButton> (self, "new button");
    midiBindPanel = make<MidiLearnPanel> (self, editor);
    agitationPopup = make<MyJucePopup> (self, "new label", "123");
    setUpPopup (*agitationPopup, "selected agitation");
    // This pop-up then overrides parts of setUpPopup. It becomes editable on double click and
    // takes the editor colours used by the opaque-background value labels.
    agitationPopup->setEditable (false, true, false);
    agitationPopup->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    agitationPopup->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff5c5c5cu));
    agitationPopup->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffc8c8c8u));
    midiButton = make<MyJuceSimpleTextButton> (self, "new button");
    midiButton->setTooltip ("midi configuration");
    oscButton = make<MyJuceSimpleTextButton> (self, "new button");
    oscButton->setTooltip ("OSC configuration");
    oscConfigPanel = make<OscSettingsPanel> (self, editor);
    undoButton = make<MyJuceSimpleTextButton> (self, "new button");
    undoButton->setButtonText ("undo");
    redoButton = make<MyJuceSimpleTextButton> (self, "new button");
    redoButton->setButtonText ("redo");
    documentationButton = make<juce::ImageButton> (self, "new button");
    documentationButton->setTooltip ("open documentation");

    for (auto* l : { auxInputCaption.get(), bandsCaption.get(), mixCaption.get(), gainCaption.get(), amplitudeCaption.get(),
                     frequencyCaption.get(), auxGainCaption.get(), auxDepthCaption.get(), balanceCaption.get() })
        setUpCaption (*l);

    // Listeners: sliders (their own lists), knobs, labels, buttons.
    for (auto* s : { interpolationTimeSlider.get(), mixSlider.get(), presetInterpolationSlider.get(), balanceSlider.get(),
                     gainSlider.get(), auxGainSlider.get(), auxDepthSlider.get() })
    {
        // The constructor registers itself for slider changes and gives each slider the same pale
        // thumb colour.
        s->addListener (this);
        s->setColour (juce::Slider::thumbColourId, juce::Colour (0xffdcfdfdu));
    }
    // removeColour drops the pale thumb just set on the aux gain slider, so it falls back to the
    // look-and-feel default.
    auxGainSlider->removeColour (juce::Slider::thumbColourId);
    // The knobs are not in the slider list above, so they are registered separately. Only
    // agitationSpeedKnob later gets its own thumb colour.
    agitationDepthKnob->addListener (this);
    agitationSpeedKnob->addListener (this);
    for (auto* l : { interpolationTimeValue.get(), mixValue.get(), agitationDepthValue.get(), agitationSpeedValue.get(),
                     balanceValue.get(), gainValue.get(), auxGainValue.get(), auxDepthValue.get(), frequencyValue.get(),
                     amplitudeValue.get() })
    {
        // Each value label is registered twice: once as a label listener and once as a change
        // listener. The panel therefore hears about label edits through both routes.
        l->addListener (this);
        l->addChangeListener (this);
    }
    agitationPopup->addListener (this);

    // Artwork.
    familyTitle = ZuveruvaArtwork::familyTitle();
    effectTitle = ZuveruvaArtwork::effectTitle();
    logo = ZuveruvaArtwork::logo();
    makerMark = ZuveruvaArtwork::makerMark();

    // Artwork used by paint is loaded before this call. When the size changes, JUCE calls resized,
    // which dereferences every child pointer, so every child must already be created above this
    // line.
    setSize (defaultWidth, defaultHeight);

    padBackground = ZuveruvaArtwork::padBackground();
    zuveruvaView->setBackground (padBackground);

    // Buttons.
    setUpButton (*memoryButton, "M", "M", true, true);
    setUpButton (*saveButton, "Save", "Save", false, true);
    setUpButton (*loadButton, "Load", "Load", false, true);
    setUpButton (*agitationButton, "Off", "On", true, true);
    setUpButton (*sampleButton, "Sample", "Sample", false, true);
    setUpButton (*midiButton, "Midi", "Midi", false, true);
    setUpButton (*oscButton, "OSC", "OSC", false, true);
    // Only these four buttons report to this panel directly. memory, midi, osc, undo and redo are
    // handed to shared.attach below instead.
    for (auto* b : { saveButton.get(), loadButton.get(), agitationButton.get(), sampleButton.get() })
        b->addListener (this);
    // Each agitation selector is paired with its effect parameter index. The loop below applies
    // the styling and index, then registers the panel as both button and action listener.
    const std::pair<MySelectAgitButton*, int> agitButtons[] = {
        { mixAgitButton.get(), Zuveruva::kMixAgit },           { balanceAgitButton.get(), Zuveruva::kBalanceAgit },
        { gainAgitButton.get(), Zuveruva::kGainAgit },         { frequencyAgitButton.get(), Zuveruva::kFrequencyAgit },
        { amplitudeAgitButton.get(), Zuveruva::kAmplitudeAgit }, { auxGainAgitButton.get(), Zuveruva::kAuxGainAgit },
        { auxDepthAgitButton.get(), Zuveruva::kAuxDepthAgit }
    };
    for (auto [b, index] : agitButtons)
    {
        setUpAgitButton (*b, index);
        b->addListener (this);
        b->addActionListener (this);
    }
    logoButton->addListener (this);
    documentationButton->addListener (this);

    // Value labels that may show tempo sync; the pop-ups' items.
    interpolationTimeValue->syncCapable = true;
    agitationSpeedValue->syncCapable = true;
    bandsPopup->addChangeListener (this);
    // Twelve entries that double from 2 to 4096. The entry at zero-based position k is 2^(k+1);
    // for example, k = 3 gives 16.
    for (auto* item : { "2", "4", "8", "16", "32", "64", "128", "256", "512", "1024", "2048", "4096" })
        bandsPopup->addItemText (item);
    auxPopup->addChangeListener (this);
    // Five entries are added, including an empty one at position 3 between "Side-Chain" and "Load
    // File". clearActive runs after the list is filled.
    for (auto* item : { "No Aux", "File", "Side-Chain", "", "Load File" })
        auxPopup->addItemText (item);
    auxPopup->clearActive();

    zuveruvaView->addListener (this);

    // The player: no mixer controls, no meters, loops as fractions of the file.
    auxPlayer->addActionListener (this);
    // The aux player is set up without mixer controls, without its VU meter and with empty text,
    // and syncShown is turned on.
    hideMixerControls (*auxPlayer);
    auxPlayer->displayVuMeter (false);
    auxPlayer->setText ({});
    auxPlayer->syncShown = true;

    const juce::Colour swatches[] = { juce::Colours::red, juce::Colours::yellow, juce::Colours::green, juce::Colours::cornflowerblue };
    // The loop bound of 4 matches the four colours in swatches. It yields items "Agitation 1" to
    // "Agitation 4", coloured red, yellow, green and cornflower blue.
    for (int k = 0; k < 4; ++k)
        agitationPopup->addItem ("Agitation " + juce::String (k + 1), swatch (swatches[k]));
    // The controls listed here are handed to shared together with this panel, passed twice. None
    // of them gets a listener from this constructor, except agitationPopup and the value labels
    // registered earlier.
    shared.attach ({ presets.get(), superPreset.get(), presetInterpolationSlider.get(), interpolationTimeSlider.get(),
                     interpolationTimeValue.get(), memoryButton.get(), agitationPopup.get(), agitationDepthKnob.get(),
                     agitationDepthValue.get(), agitationSpeedKnob.get(), agitationSpeedValue.get(), undoButton.get(),
                     redoButton.get(), midiButton.get(), oscButton.get(), midiBindPanel.get(), oscConfigPanel.get() },
                   *this, *this);

    // The logo button's normal image is the logo at full opacity. The documentation button gets no
    // images, so it is a bare clickable area. Its bounds (0, H-46, 158x46) cover the family title
    // and maker mark that paint draws underneath.
    logoButton->setImages (false, true, true, logo, 1.0f, {}, {}, 0.0f, {}, {}, 0.0f, {});
    documentationButton->setImages (false, true, true, {}, 0.0f, {}, {}, 0.0f, {}, {}, 0.0f, {});

    auto& fx = effect();
    // Each slider's defaultValue comes from the effect's default for the parameter it controls,
    // looked up by index.
    const std::pair<MyJuceSlider*, int> defaults[] = {
        { interpolationTimeSlider.get(), Zuveruva::kInterSpeed }, { mixSlider.get(), Zuveruva::kMix },
        { presetInterpolationSlider.get(), Zuveruva::kSuperSlider }, { balanceSlider.get(), Zuveruva::kBalance },
        { gainSlider.get(), Zuveruva::kGain }, { auxGainSlider.get(), Zuveruva::kAuxGain },
        { auxDepthSlider.get(), Zuveruva::kAuxDepth }
    };
    for (auto [s, index] : defaults)
        s->defaultValue = fx.getIndexedDefaultValue (index);
    // The pad's two default coordinates come from the amplitude (x) and frequency (y) parameter
    // defaults.
    zuveruvaView->defaultX = fx.getIndexedDefaultValue (Zuveruva::kAmplitude);
    zuveruvaView->defaultY = fx.getIndexedDefaultValue (Zuveruva::kFrequency);

    // This runs only after every child, listener and default is in place, so the first sync from
    // the effect finds complete controls. Undo and redo then start disabled.
    updateParametersFromFilter();
    auxPlayer->clearShortcuts();
    undoButton->setEnabled (false);
    redoButton->setEnabled (false);
    setWantsKeyboardFocus (true);
}

ZuveruvaComponent::~ZuveruvaComponent()
{
    // The effect outlives its editor: the gesture a pending chooser keeps
    // open ends here, and the chooser closes without an answer.
    auxChooser.cancel();
    if (choosingFile)
    {
        choosingFile = false;
        // The flag is cleared before the gesture is ended, so the kAuxOn gesture is closed at most
        // once here.
        effect().endParameterChangeGesture (Zuveruva::kAuxOn);
    }
}

Zuveruva& ZuveruvaComponent::effect() const
{
    // The cast is unchecked, so the editor must be hosting a Zuveruva effect.
    return *static_cast<Zuveruva*> (editor->getEffect());
}

void ZuveruvaComponent::resized()
{
    // Positions are either fixed from the left or measured back from W and H, and only some widths
    // and heights stretch. For example, with W = 600 the balance slider spans x 185 to 394, its
    // value label starts at 396 and its agitation button at 427. Stretched sizes stay positive
    // only while W > 442 (sampleButton width W-442) and H > 242 (slider height H-242).
    const int W = getWidth(), H = getHeight();

    auxFrame->setBounds (3, 3, W - 91, 85);
    auxInputCaption->setBounds (10, 7, 47, 14);
    auxPopup->setBounds (63, 7, 69, 14);
    balanceCaption->setBounds (138, 7, 42, 14);
    balanceSlider->setBounds (185, 6, W - 391, 16);
    balanceValue->setBounds (W - 204, 7, 31, 14);
    balanceAgitButton->setBounds (W - 173, 7, 8, 14);
    auxPlayer->setBounds (9, 23, W - 174, 65);
    auxGainCaption->setBounds (W - 157, 4, 28, 14);
    auxGainSlider->setBounds (W - 153, 17, 12, 51);
    auxGainValue->setBounds (W - 164, 69, 30, 14);
    auxGainAgitButton->setBounds (W - 134, 69, 8, 14);
    auxDepthCaption->setBounds (W - 125, 4, 28, 14);
    auxDepthSlider->setBounds (W - 120, 17, 12, 51);
    auxDepthValue->setBounds (W - 126, 69, 28, 14);
    auxDepthAgitButton->setBounds (W - 98, 69, 8, 14);

    amplitudeCaption->setBounds (7, 93, 48, 14);
    amplitudeValue->setBounds (57, 94, 31, 14);
    amplitudeAgitButton->setBounds (88, 94, 8, 14);
    frequencyCaption->setBounds (99, 93, 48, 14);
    frequencyValue->setBounds (149, 94, 31, 14);
    frequencyAgitButton->setBounds (180, 94, 8, 14);
    sampleButton->setBounds (197, 94, W - 442, 14);
    bandsCaption->setBounds (W - 241, 93, 33, 14);
    bandsPopup->setBounds (W - 206, 94, 40, 14);
    gainCaption->setBounds (W - 156, 94, 28, 14);
    mixCaption->setBounds (W - 122, 94, 28, 14);

    // displayFrame and auxFrame overlap at the top left. paint fills auxFrame after displayFrame,
    // so the darker aux area shows on top.
    displayFrame->setBounds (1, 1, W - 87, H - 96);
    zuveruvaView->setBounds (8, 114, W - 174, H - 216);
    // The gain and mix sliders run from y = 120 to H-122. Their value labels sit just below at
    // H-116.
    gainSlider->setBounds (W - 152, 120, 12, H - 242);
    mixSlider->setBounds (W - 118, 120, 12, H - 242);
    gainValue->setBounds (W - 164, H - 116, 30, 14);
    gainAgitButton->setBounds (W - 134, H - 116, 8, 14);
    mixValue->setBounds (W - 126, H - 116, 30, 14);
    mixAgitButton->setBounds (W - 96, H - 116, 8, 14);

    // This right-hand column starts at W-83 and ends at W-4. That keeps it inside the grey box
    // paint draws from W-85 with width 83.
    presets->setBounds (W - 81, 6, 50, 144);
    interpolationTimeSlider->setBounds (W - 23, 6, 16, 144);
    interpolationTimeValue->setBounds (W - 81, 157, 50, 14);
    memoryButton->setBounds (W - 26, 157, 20, 14);
    agitationPopup->setBounds (W - 81, 181, 75, 14);
    agitationDepthKnob->setBounds (W - 82, 198, 32, 32);
    agitationSpeedKnob->setBounds (W - 38, 198, 32, 32);
    agitationDepthValue->setBounds (W - 83, 230, 37, 14);
    agitationSpeedValue->setBounds (W - 42, 230, 38, 14);
    agitationButton->setBounds (W - 81, 248, 75, 14);
    undoButton->setBounds (W - 80, H - 113, 36, 14);
    redoButton->setBounds (W - 42, H - 113, 36, 14);

    superPreset->setBounds (8, H - 88, W - 15, 13);
    presetInterpolationSlider->setBounds (10, H - 73, W - 19, 16);
    documentationButton->setBounds (0, H - 46, 158, 46);
    saveButton->setBounds (W - 120, H - 48, 64, 14);
    loadButton->setBounds (W - 120, H - 32, 64, 14);
    midiButton->setBounds (W - 119, H - 16, 31, 14);
    oscButton->setBounds (W - 86, H - 16, 31, 14);
    logoButton->setBounds (W - 49, H - 48, 47, 46);
    // Both configuration panels get the same 274-pixel rectangle, centred at W/2+1, so they
    // overlap each other.
    midiBindPanel->setBounds (W / 2 - 136, H - 52, 274, 52);
    oscConfigPanel->setBounds (W / 2 - 136, H - 52, 274, 52);
}

void ZuveruvaComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const auto reduceOnly = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    // paint draws beneath the children in this order: panel fill, title images, grey boxes,
    // divider, maker mark, then the frame areas. Each later fill covers the earlier ones.
    g.fillAll (panelColour);
    g.setColour (juce::Colours::black);
    g.drawImageWithin (familyTitle, 13, H - 40, 128, 27, reduceOnly);
    g.drawImageWithin (effectTitle, W / 2 - 59, H - 37, 118, 24, reduceOnly);
    // The logo is drawn here at exactly the bounds given to logoButton, which also shows the logo
    // as its normal image.
    g.drawImageWithin (logo, W - 49, H - 48, 47, 46, juce::RectanglePlacement::centred);

    g.setColour (juce::Colour (0xffc0bcbau));
    // Grey boxes: the right top box covers y 2 to 175, the right middle box y 177 to H-96, and the
    // bottom strip y H-94 to H-54.
    g.fillRoundedRectangle (juce::Rectangle<float> ((float) W - 85, 2, 83, 173), 1.0f);
    g.fillRoundedRectangle (juce::Rectangle<float> (2, (float) H - 94, (float) W - 4, 40), 1.0f);
    g.fillRoundedRectangle (juce::Rectangle<float> ((float) W - 85, 177, 83, (float) H - 273), 1.0f);
    // These two 35x18 bars join the boxes across their 2-pixel gaps. The first spans y 172 to 190,
    // crossing the 175-177 gap. The second spans H-110 to H-92, crossing the H-96 to H-94 gap.
    g.fillRect (W - 62, 172, 35, 18);
    g.fillRect (W - 62, H - 110, 35, 18);
    g.setColour (juce::Colour (0xff9391a6u));
    g.fillRect (0, H - 52, W, 2);
    g.setColour (panelColour);
    // A panel-coloured patch 35 pixels wide from H-54 to H-45 breaks the divider line at H-52 in
    // the middle of the width.
    g.fillRect (W / 2 - 17, H - 54, 35, 9);
    g.setColour (juce::Colours::black);
    g.drawImage (makerMark, 130, H - 18, 31, 14, 0, 0, makerMark.getWidth(), makerMark.getHeight());

    g.setColour (juce::Colour (0xffedededu));
    // These fills read the children's current bounds, so the frame colours follow whatever resized
    // last set. The pad area gets a dark blue fill behind zuveruvaView.
    g.fillRect (displayFrame->getBounds());
    g.setColour (juce::Colour (0xffedededu).darker (0.1f));
    g.fillRect (auxFrame->getBounds());
    g.setColour (juce::Colour (17, 31, 66));
    g.fillRect (zuveruvaView->getBounds());
}

void ZuveruvaComponent::paintOverChildren (juce::Graphics& g)
{
    // Runs after the children are painted, so these drawings appear on top of them. Only these
    // five sliders and the pad are drawn here; the aux gain and aux depth sliders are not.
    for (auto* s : { presetInterpolationSlider.get(), interpolationTimeSlider.get(), mixSlider.get(), gainSlider.get(),
                     balanceSlider.get() })
        s->DrawElas (g);
    zuveruvaView->DrawElas (g, 0, 0);
}

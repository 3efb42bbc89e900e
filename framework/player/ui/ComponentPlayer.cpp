/*
 * Builds a player strip around a waveform view, with a zoom bar, transport buttons, bypass and
 * sync switches, a gain slider and readout, a CPU bar, up to maxMeters VU meters and an optional
 * play-mode popup with a variable-speed slider and label. User actions leave as plain-text action
 * messages ("Start", "Gain 0.500000", "Loop a b ", "Open path", forwarded "Position" seeks) for
 * the owner's action listeners. The owner pushes state back through the update and set methods,
 * which change controls without notification so no message is echoed. openFile builds a fresh
 * AudioThumbnail for the waveform view, and resized places every child at fixed pixel positions
 * from the component width.
 */
#include "ComponentPlayer.h"

#include "KitArtwork.h"
#include "OutsideFiles.h"
#include "Utilities.h"

#include <cmath>

namespace
{
const juce::Colour switchFillOff (0xffb2bbc2u);

// Makes a text toggle switch: dark fill with white text when on, the grey fill with black text
// when off, and no text margin.
void setUpSwitch (MyJuceSimpleTextButton& b, const juce::String& text)
{
    b.setParams (text, text, true, true);
    b.fillOff = switchFillOff;
    b.fillSpare = juce::Colours::lightgrey;
    b.fillOn = juce::Colours::darkgrey;
    b.textColourOn = juce::Colours::white;
    b.textColourOff = juce::Colours::black;
    b.textMargin = 0;
}

// Builds an image-only transport button from the picture's up and down images; normalOpacity
// applies to the first image state only, and the others are drawn at full opacity.
void setUpTransport (MyJuceTextButton& b, TransportPicture picture, bool toggle, float normalOpacity)
{
    b.setParams ({}, {}, toggle, toggle);
    const auto up = GetTransportImage (picture, false);
    const auto down = GetTransportImage (picture, true);
    b.setImages (false, true, true,
                 up, normalOpacity, juce::Colours::transparentBlack,
                 up, 1.0f, juce::Colours::transparentBlack,
                 down, 1.0f, juce::Colours::transparentBlack);
}

// Styles a read-out label for editing on double-click only (JUCE setEditable: no single-click
// edit, double-click edit, focus loss keeps the typed text), with separate colours for the text
// editor shown while editing.
void setUpValueLabel (juce::Label& l, juce::Font f)
{
    l.setFont (f);
    l.setJustificationType (juce::Justification::centredBottom);
    l.setEditable (false, true, false);
    l.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    l.setColour (juce::Label::textColourId, juce::Colour (0xffffd79du));
    l.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    l.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffc8c8c8u));
}

// "%f" of v with a decimal point whatever the process locale.
juce::String fixed6 (float v) { return juce::String ((double) v, 6); }
} // namespace

// Every child is created here. Those added with addChildComponent start hidden: openFile shows the
// transport buttons, sync and mode popup, and showMeters shows the meters. The thumbnail cache
// keeps up to 5 thumbnails.
ComponentPlayer::ComponentPlayer (bool withModePopup)
    : waveform (std::make_unique<SoundEditorComponent> (nullptr)),
      zoom (std::make_unique<ZoomControl>()),
      syncButton (std::make_unique<MyJuceSimpleTextButton> ("new button")),
      beginButton (std::make_unique<MyJuceTextButton> ("new button")),
      playButton (std::make_unique<MyJuceTextButton> ("new button")),
      loopButton (std::make_unique<MyJuceTextButton> ("new button")),
      recordButton (std::make_unique<MyJuceTextButton> ("new button")),
      bypassButton (std::make_unique<MyJuceSimpleTextButton> ("new button")),
      gainSlider (std::make_unique<juce::Slider> ("gain slider")),
      gainLabel (std::make_unique<juce::Label> ("new label", "0 dB")),
      fileNameLabel (std::make_unique<juce::Label> ("new label", "file name")),
      cpuBar (std::make_unique<CpuBar>()),
      modePopup (std::make_unique<MyJucePopup> ("mode", TRANS ("mode"))),
      speedSlider (std::make_unique<MyJuceSlider> ("new slider")),
      speedLabel (std::make_unique<MyJuceLabel> ("new label", "123")),
      thumbnailCache (std::make_unique<juce::AudioThumbnailCache> (5)),
      hasModePopup (withModePopup)
{
    // The basic formats feed both the thumbnail reader and the wildcard that
    // isInterestedInFileDrag matches against.
    if (formatManager.getNumKnownFormats() == 0)
        formatManager.registerBasicFormats();

    waveform->setName ("new component");
    addAndMakeVisible (*waveform);
    // Change messages from the waveform carry loop edits (changeListenerCallback); its action
    // messages carry click-to-seek "Position" messages (actionListenerCallback).
    waveform->addChangeListener (this);
    waveform->addActionListener (this);

    zoom->setName ("new component");
    addAndMakeVisible (*zoom);
    zoom->addChangeListener (this);

    setUpSwitch (*syncButton, "sync");
    addChildComponent (*syncButton);
    syncButton->addListener (this);

    setUpTransport (*beginButton, TransportPicture::begin, false, 1.0f);
    // Shortcut keys: 'b' for begin, space for play, 'l' for loop; clearShortcuts removes all
    // three.
    beginButton->addShortcut (juce::KeyPress ('b'));
    addChildComponent (*beginButton);
    beginButton->addListener (this);

    setUpTransport (*playButton, TransportPicture::play, true, 0.9414f);
    playButton->addShortcut (juce::KeyPress (juce::KeyPress::spaceKey));
    addChildComponent (*playButton);
    playButton->addListener (this);

    setUpTransport (*loopButton, TransportPicture::loop, true, 0.9414f);
    loopButton->addShortcut (juce::KeyPress ('l'));
    addChildComponent (*loopButton);
    loopButton->addListener (this);

    setUpTransport (*recordButton, TransportPicture::record, true, 1.0f);
    addChildComponent (*recordButton);
    recordButton->addListener (this);

    setUpSwitch (*bypassButton, "bypass");
    addAndMakeVisible (*bypassButton);
    bypassButton->addListener (this);

    gainSlider->setSliderStyle (juce::Slider::LinearBar);
    gainSlider->setRange (0.0, 1.0, 0.0);
    gainSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 10);
    gainSlider->setColour (juce::Slider::thumbColourId, juce::Colour (0x91202020u));
    addAndMakeVisible (*gainSlider);
    gainSlider->addListener (this);

    gainLabel->setFont (getArialFont (12.0f));
    gainLabel->setJustificationType (juce::Justification::bottomRight);
    addAndMakeVisible (*gainLabel);

    fileNameLabel->setFont (getArialFont (12.0f));
    fileNameLabel->setJustificationType (juce::Justification::bottomLeft);
    addChildComponent (*fileNameLabel);

    cpuBar->setName ("new progressBar");
    addAndMakeVisible (*cpuBar);

    const auto strip = GetMeterStripImage();
    // All maxMeters meters exist from the start; setNumChannels and displayVuMeter only decide how
    // many are shown.
    for (int i = 0; i < maxMeters; ++i)
    {
        vuMeters[(size_t) i] = std::make_unique<MyJuceVuMeter> ("new vumeter");
        vuMeters[(size_t) i]->setImage (strip);
        addChildComponent (*vuMeters[(size_t) i]);
    }

    modePopup->addItemText ("normal");
    modePopup->addItemText ("variable");
    modePopup->setTooltip ("play mode: normal or variable speed");
    setUpValueLabel (*modePopup, getArialFont (11.0f, true));
    modePopup->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff5c5c5cu));
    addChildComponent (*modePopup);
    modePopup->addChangeListener (this);

    speedSlider->setTooltip ("variable speed");
    speedSlider->setRange (0.0, 1.0, 0.0);
    speedSlider->setSliderStyle (juce::Slider::LinearHorizontal);
    speedSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 80, 20);
    speedSlider->setColour (juce::Slider::thumbColourId, juce::Colour (0xffdcfdfdu));
    // The slider value 0.75 is speed 1.0 under the mapping used by updateVariableSpeed (0.25 × 1.0
    // + 0.5).
    speedSlider->defaultValue = 0.75f;
    addChildComponent (*speedSlider);
    speedSlider->addListener (this);

    speedLabel->setTooltip ("variable speed");
    setUpValueLabel (*speedLabel, getArialFont (11.0f, true));
    speedLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00999999u));
    addChildComponent (*speedLabel);
    speedLabel->addListener (this);
    speedLabel->addChangeListener (this);

    // The speed controls exist in either case but are shown only when the mode popup was asked
    // for.
    speedSlider->setVisible (hasModePopup);
    speedLabel->setVisible (hasModePopup);
    showMeters();
}

// The waveform is detached first so it no longer refers to or listens to the thumbnail, and the
// thumbnail is destroyed before the cache it was constructed with.
ComponentPlayer::~ComponentPlayer()
{
    waveform->setThumbnail (nullptr);
    thumbnail.reset();
    thumbnailCache.reset();
}

//==============================================================================
void ComponentPlayer::openFile (juce::File file)
{
    // The old thumbnail is detached before the assignment below destroys it, so the view never
    // holds a dangling pointer.
    waveform->setThumbnail (nullptr);
    // 1024 source samples go into each thumbnail sample.
    thumbnail = std::make_unique<juce::AudioThumbnail> (1024, formatManager, *thumbnailCache);
    // The thumbnail opens its source at once: only a regular file (a named
    // pipe or a device would block the message thread).
    if (isRegularFile (file))
        thumbnail->setSource (new juce::FileInputSource (file));
    // For a path that is not a regular file, the view gets a thumbnail with no source, which
    // reports zero length.
    waveform->setThumbnail (thumbnail.get());
    for (auto* c : std::initializer_list<juce::Component*> { syncButton.get(), loopButton.get(), playButton.get(),
                                                              beginButton.get(), modePopup.get() })
        c->setVisible (true);
    // Lays out the controls that have just been made visible.
    resized();
    currentFile = file;
    repaint();
}

// Dropping the thumbnail brings back the drop hint in paintOverChildren; currentFile, the sync
// switch and the mode popup are left as they were.
void ComponentPlayer::clearCurrentFile()
{
    waveform->setThumbnail (nullptr);
    thumbnail.reset();
    loopButton->setVisible (false);
    playButton->setVisible (false);
    beginButton->setVisible (false);
    repaint();
}

// The zoom bar takes the position as a fraction of the file: 3 s into a 12 s file gives 0.25, and
// a zero-length file gives 0.
void ComponentPlayer::setCurrentTime (float seconds)
{
    if (! std::isfinite (seconds))
        return;
    waveform->setCursorTime ((double) seconds);
    const double length = waveform->getFileLength();
    zoom->setPosition (length > 0.0 ? (double) seconds / length : 0.0);
}

void ComponentPlayer::showMeters()
{
    for (int i = 0; i < maxMeters; ++i)
        vuMeters[(size_t) i]->setVisible (vuDisplayOn && i < numMeters);
}

// n is clamped to 1..maxMeters. Each meter takes 6 px plus one pixel of margin, so 2 channels give
// vuWidth 13, and the waveform shrinks by that much on the next resized.
void ComponentPlayer::setNumChannels (int n)
{
    if (n == numMeters)
        return;
    numMeters = juce::jlimit (1, maxMeters, n);
    vuWidth = 6 * numMeters + 1;
    if (vuDisplayOn)
    {
        showMeters();
        resized();
    }
}

void ComponentPlayer::setVuMeter (int index, float level)
{
    if (index < 0 || index >= maxMeters)
        return;
    vuMeters[(size_t) index]->setValues (level, -1.0f);
}

// The state is set only when it differs, and without notification, so the owner's echo does not
// reach buttonClicked and go back out as an action.
void ComponentPlayer::updateStartButton (bool playing)
{
    if (playButton->getToggleState() != playing)
        playButton->setToggleState (playing, juce::dontSendNotification);
}

void ComponentPlayer::updateRecordButton (bool recording)
{
    if (recordButton->getToggleState() != recording)
        recordButton->setToggleState (recording, juce::dontSendNotification);
}

void ComponentPlayer::updateLoopButton (bool looping)
{
    if (loopButton->getToggleState() != looping)
        loopButton->setToggleState (looping, juce::dontSendNotification);
}

void ComponentPlayer::updateGain (float g)
{
    if (! std::isfinite (g))
        return;
    // Asynchronous notification: a changed value reaches sliderValueChanged later and is sent out
    // again as a "Gain" message.
    gainSlider->setValue ((double) g, juce::sendNotificationAsync);
    // The owner calls this on every refresh: the text is formatted only
    // when the gain changed (the label repaints only when its text does).
    if (g != shownGain || shownGainText.isEmpty())
    {
        // Zero-filled buffer of valueTextSize chars for FloatToGain24Str to write the gain text
        // into.
        char text[valueTextSize] = {};
        FloatToGain24Str (g, text);
        shownGain = g;
        shownGainText = text;
    }
    gainLabel->setText (shownGainText, juce::dontSendNotification);
}

void ComponentPlayer::updateVariableSpeed (float speed)
{
    if (! std::isfinite (speed))
        return;
    // The slider stores speed × 0.25 + 0.5: speed 1 gives 0.75, speed 0 gives 0.5, speed −2 gives
    // 0 and speed 2 gives 1.
    speedSlider->setValue (0.25 * (double) speed + 0.5, true, false);
    // As with the gain; the text is set again even so, over one the user typed.
    if (speed != shownSpeed || shownSpeedText.isEmpty())
    {
        shownSpeed = speed;
        // Three decimals, left-padded to six characters: 1.0 reads " 1.000".
        shownSpeedText = juce::String ((double) speed, 3).paddedLeft (' ', 6);
    }
    speedLabel->setText (shownSpeedText, false);
}

// Mode 2 selects entry 1 ("variable") and any other value selects entry 0 ("normal"). The early
// return stops sendNewMode from repeating a mode that is already shown.
void ComponentPlayer::updatePlayMode (int mode)
{
    const int index = mode == 2 ? 1 : 0;
    if (modePopup->getSelected() == index)
        return;
    modePopup->setValue ((float) index, true);
    sendNewMode (index);
}

// During recording, the file-name label is used for the record time.
void ComponentPlayer::setRecordTime (juce::String text)
{
    fileNameLabel->setText (text, juce::dontSendNotification);
}

// start and end are fractions of the file, which the view scales by its file length; notify is
// false, so no "Loop" message comes back.
void ComponentPlayer::updateLoop (float start, float end)
{
    waveform->setLoopNorm ((double) start, (double) end, false);
}

// Switching off collapses vuWidth to 0, so the waveform and zoom bar take the full width on the
// resized below.
void ComponentPlayer::displayVuMeter (bool on)
{
    vuDisplayOn = on;
    if (! on)
        vuWidth = 0;
    for (int i = 0; i < numMeters; ++i)
        vuMeters[(size_t) i]->setVisible (on);
    resized();
}

// Stored as the drop hint, which paintOverChildren draws only while no file is loaded.
void ComponentPlayer::setText (juce::String text)
{
    dropHint = text;
    repaint();
}

void ComponentPlayer::clearShortcuts()
{
    playButton->clearShortcuts();
    loopButton->clearShortcuts();
    beginButton->clearShortcuts();
}

//==============================================================================
void ComponentPlayer::buttonClicked (juce::Button* b)
{
    // The toggle state is read after the click has flipped it, so "on" means the new state. With
    // Command held, play sends "Start&Record" or "Pause&Record".
    const bool on = b->getToggleState();
    if (b == beginButton.get())
        sendActionMessage ("Begin");
    else if (b == playButton.get())
    {
        const bool withRecord = juce::ModifierKeys::currentModifiers.isCommandDown();
        sendActionMessage (juce::String (on ? "Start" : "Pause") + (withRecord ? "&Record" : ""));
    }
    else if (b == loopButton.get())
        sendActionMessage (on ? "LoopOn" : "LoopOff");
    else if (b == recordButton.get())
        sendActionMessage (on ? "RecordOn" : "RecordOff");
    else if (b == bypassButton.get())
        sendActionMessage (on ? "ByPassOn" : "ByPassOff");
    else if (b == syncButton.get())
        sendActionMessage (on ? "SyncOn" : "SyncOff");
}

void ComponentPlayer::sliderValueChanged (juce::Slider* s)
{
    if (s == gainSlider.get())
        sendActionMessage ("Gain " + fixed6 ((float) gainSlider->getValue()));
    else if (s == speedSlider.get())
        sendNewVariableSpeed ((float) speedSlider->getValue());
}

// Typed text is in speed units and goes through the slider mapping, clipped to 0..1: "1" gives
// 0.75 and "3" gives 1.25, clipped to 1.
void ComponentPlayer::labelTextChanged (juce::Label* l)
{
    if (l != speedLabel.get())
        return;
    const float v = speedLabel->getText().getFloatValue();
    sendNewVariableSpeed (Clip (0.0f, 1.0f, 0.25f * v + 0.5f));
}

void ComponentPlayer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == waveform.get())
    {
        double start = 0.0, end = 0.0;
        waveform->getLoop (&start, &end);
        // juce::String's default formatting for doubles, with a trailing space after the end
        // value.
        sendActionMessage ("Loop " + juce::String (start) + " " + juce::String (end) + " ");
    }
    else if (source == zoom.get())
    {
        // Defaults of 0 and 1 stand if getZoom leaves a value unset.
        float start = 0.0f, end = 1.0f;
        zoom->getZoom (&start, &end);
        waveform->setDisplayNorm ((double) start, (double) end);
    }
    else if (source == modePopup.get())
    {
        sendNewMode (modePopup->getSelected());
    }
    else if (source == speedLabel.get())
    {
        // An action of +1 or −1 from the label steps the slider value by 0.005, or 0.05 with
        // Command held; any other action resends the current value.
        const float a = speedLabel->action;
        const double step = juce::ModifierKeys::currentModifiers.isCommandDown() ? 0.05 : 0.005;
        double v = speedSlider->getValue();
        if (a == 1.0f)
            v += step;
        else if (a == -1.0f)
            v -= step;
        sendNewVariableSpeed (Clip (0.0f, 1.0f, (float) v));
    }
}

void ComponentPlayer::actionListenerCallback (const juce::String& message)
{
    // Only click-to-seek messages from the waveform go on to this component's listeners.
    if (message.startsWith ("Position"))
        sendActionMessage (message);
}

// Only the first file is checked. Its name is matched case-insensitively against each pattern of
// the semicolon-separated wildcard list of the registered formats.
bool ComponentPlayer::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (files.isEmpty())
        return false;
    const auto name = juce::File (files[0]).getFileName();
    juce::StringArray patterns;
    patterns.addTokens (formatManager.getWildcardForAllFormats(), ";", "\"");
    for (const auto& p : patterns)
        if (p.isNotEmpty() && name.matchesWildcard (p.trim(), true))
            return true;
    return false;
}

void ComponentPlayer::filesDropped (const juce::StringArray& files, int, int)
{
    // The first dropped path goes out as "Open <path>", and any further paths are ignored.
    if (! files.isEmpty())
        sendActionMessage ("Open " + files[0]);
}

//==============================================================================
void ComponentPlayer::paintOverChildren (juce::Graphics& g)
{
    // The hint shows only while there is no thumbnail, before openFile or after clearCurrentFile.
    if (thumbnail != nullptr)
        return;
    g.setColour (juce::Colours::yellow);
    g.setFont (getArialFont (12.0f, true));
    g.drawSingleLineText (dropHint, 50, 24, juce::Justification::left);
}

// With the mode popup and sync shown, a = 44 and x0 = 80, so begin, play, loop and record sit at x
// 84, 104, 124 and 152, and the file label at 190. The right-hand group runs leftward from the CPU
// bar: gain slider, gain label, then bypass. Meters are 5 px wide on a 6 px pitch, the last ending
// one pixel before the right edge.
void ComponentPlayer::resized()
{
    const int w = getWidth();
    const int a = hasModePopup ? 44 : 0;
    const int x0 = syncShown ? a + 36 : a;
    const int left = std::max (0, w - (int) vuWidth);

    waveform->setBounds (0, 0, left, 35);
    zoom->setBounds (0, 35, left, 5);
    if (hasModePopup)
        modePopup->setBounds (2, 42, 44, 16);
    if (syncShown)
        syncButton->setBounds (a + 4, 42, 32, 16);

    beginButton->setBounds (x0 + 4, 42, 16, 16);
    playButton->setBounds (beginButton->getRight() + 4, 42, 16, 16);
    loopButton->setBounds (playButton->getRight() + 4, 42, 24, 16);
    recordButton->setBounds (loopButton->getRight() + 4, 42, 24, 16);
    fileNameLabel->setBounds (x0 + 110, 42, 800, 16);

    cpuBar->setBounds (w - cpuWidth, 44, std::max (0, cpuWidth - 5), 12);
    gainSlider->setBounds (cpuBar->getX() - 61, 44, 57, 12);
    gainLabel->setBounds (gainSlider->getX() - 40, 46, 40, 12);
    bypassButton->setBounds (gainLabel->getX() - 40, 42, 40, 16);

    for (int i = 0; i < numMeters; ++i)
        vuMeters[(size_t) i]->setBounds (w - (numMeters - i) * 6, 0, 5, 40);

    speedLabel->setBounds (2, 60, 44, 16);
    speedSlider->setBounds (52, 60, std::max (0, w - 60), 16);
}

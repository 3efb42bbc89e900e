// The panel's user input: sliders, knobs, value labels, buttons, preset bar,
// the display's bar messages, agitation choices, the manual and the keys.
#include "DelayEditorFixture.h"
#include "RealInput.h"

using Log = std::vector<std::string>;

namespace
{
std::string set (int index, float v)
{
    return "set " + std::to_string (index) + " " + juce::String (v, 4).toStdString();
}

// A gesture set of index to v: begin first, the value next, end last (the
// engine may set dependent parameters in between).
::testing::AssertionResult gestureSet (const Log& log, int index, float v)
{
    const auto i = std::to_string (index);
    // The log must hold at least three lines: the begin first, the set of v second and the end
    // last. Lines between the set and the end are not checked, so any dependent sets the engine
    // logs there still pass.
    if (log.size() >= 3 && log.front() == "begin " + i && log[1] == set (index, v) && log.back() == "end " + i)
        return ::testing::AssertionSuccess();
    // On failure the whole log is written out, each line in brackets, so a wrong order shows in
    // the test output.
    auto failure = ::testing::AssertionFailure() << "log:";
    for (const auto& line : log)
        failure << " [" << line << "]";
    return failure;
}
} // namespace

TEST_F (DelayEditorTest, SlidersSendTheirParameterInsideTheirGesture)
{
    players ({ 1, 4 }, 4);
    open();
    auto& p = panel();
    // Each slider is paired with the parameter it must send. Player-row sliders resolve to the
    // selected player 4, so delay sends 27 and frequency 35. With player 3 selected, as in the
    // control map test, delay maps to 26.
    const std::pair<juce::Slider*, int> cases[] = {
        { p.gainSlider.get(), 5 },         { p.mixSlider.get(), 6 },
        { p.interpolationTimeSlider.get(), 2 }, { p.smoothnessKnob.get(), 23 },
        { p.amplitudeSlider.get(), 10 },   { p.feedbackSlider.get(), 18 },    { p.delaySlider.get(), 27 },
        { p.frequencySlider.get(), 35 },   { p.lengthSlider.get(), 43 },      { p.angleSlider.get(), 51 },
        { p.panSlider.get(), 59 },         { p.widthSlider.get(), 67 },
        { p.agitationDepthKnob.get(), 90 }, { p.agitationSpeedKnob.get(), 91 },
        // Last: the super slider recalls presets, which may change the selected player.
        { p.presetInterpolationSlider.get(), 1 },
    };
    for (const auto& [s, index] : cases)
    {
        fx->takeLog();
        // dontSendNotification keeps the slider's own listener quiet, so the value reaches the
        // engine only through the three listener calls made by hand below, each once.
        s->setValue (0.375, juce::dontSendNotification);
        p.sliderDragStarted (s);
        p.sliderValueChanged (s);
        p.sliderDragEnded (s);
        // The set is searched for anywhere in the log, not at a fixed place, because the engine
        // may log other sets inside the gesture.
        const auto begin = "begin " + std::to_string (index), end = "end " + std::to_string (index);
        auto log = fx->takeLog();
        ASSERT_GE (log.size(), 3u) << index;
        EXPECT_EQ (log.front(), begin);
        EXPECT_EQ (log.back(), end);
        EXPECT_NE (std::find (log.begin(), log.end(), set (index, 0.375f)), log.end()) << index;
    }
}

TEST_F (DelayEditorTest, ADisabledSliderOpensNoGestureAndAnUnresolvedAliasSendsNothing)
{
    // With no active player the player-row controls resolve to no parameter. So a drag, a label
    // code, an agitation button, an agitation choice and typed text must each leave the log empty.
    players ({}, 0);
    open();
    auto& p = panel();
    // This is checked first so the drag calls below are known to meet a disabled slider.
    ASSERT_FALSE (p.frequencySlider->isEnabled());
    p.sliderDragStarted (p.frequencySlider.get());
    p.sliderValueChanged (p.frequencySlider.get());
    p.sliderDragEnded (p.frequencySlider.get());
    p.amplitudeValue->action = 2.0f;
    p.changeListenerCallback (p.amplitudeValue.get());
    p.buttonClicked (p.widthAgitButton.get());
    p.actionListenerCallback ("ChangeAgitation 211 0.5");
    p.amplitudeValue->setText ("12", false);
    p.labelTextChanged (p.amplitudeValue.get());
    EXPECT_TRUE (fx->takeLog().empty());
}

TEST_F (DelayEditorTest, AgitationKnobWorksOnTheSelectedAgitationAndUndoes)
{
    // Agitation group 2 is chosen before the editor opens, so the depth knob starts on that
    // agitation's depth, pAgitation3Ampl, which the log calls 160.
    fx->currentAgitationGroup = 2;
    open();
    auto& p = panel();
    const float before = fx->getIndexedParameter (RariZuz::pAgitation3Ampl);
    fx->takeLog();
    p.agitationDepthKnob->setValue (0.625, juce::dontSendNotification);
    p.sliderDragStarted (p.agitationDepthKnob.get());
    p.sliderValueChanged (p.agitationDepthKnob.get());
    p.sliderDragEnded (p.agitationDepthKnob.get());
    EXPECT_EQ (fx->takeLog(), (Log { "begin 160", set (160, 0.625f), "end 160" }));
    EXPECT_FLOAT_EQ (fx->getIndexedParameter (RariZuz::pAgitation3Ampl), 0.625f);
    // The whole gesture is one undo step, so a single undo brings back the value read before the
    // drag.
    ASSERT_TRUE (fx->canUndo());
    fx->undo();
    EXPECT_FLOAT_EQ (fx->getIndexedParameter (RariZuz::pAgitation3Ampl), before);
}

TEST_F (DelayEditorTest, ValueLabelCodesReachTheEditorInOrder)
{
    players ({ 2 }, 2);
    open();
    auto& p = panel();
    // Player 2's delay is pDelay + 1, logged as 25. Starting it at 0.5 leaves room for the value
    // to rise.
    fx->setQuietly (RariZuz::pDelay + 1, 0.5f);
    const float start = fx->getIndexedParameter (RariZuz::pDelay + 1);
    fx->takeLog();
    // The five codes go to one label in a row. The log must hold exactly five lines, a begin first
    // and an end last, all for 25, and the delay must end above 0.5.
    for (const float code : { 2.0f, 1.0f, 1.0f, -1.0f, -2.0f })
    {
        p.delayValue->action = code;
        p.changeListenerCallback (p.delayValue.get());
    }
    auto log = fx->takeLog();
    ASSERT_EQ (log.size(), 5u);
    EXPECT_EQ (log.front(), "begin 25");
    EXPECT_EQ (log.back(), "end 25");
    EXPECT_GT (fx->getIndexedParameter (RariZuz::pDelay + 1), start);

    // Code 0: the sync toggle, only on the three sync-capable labels.
    p.delayValue->setSyncMode (true);
    // The label is in sync mode, so its code 0 logs "sync 25 on".
    p.delayValue->action = 0.0f;
    p.changeListenerCallback (p.delayValue.get());
    // The gain label is not one of the sync-capable labels, so its code 0 must add no sync line.
    p.gainValue->action = 0.0f;
    p.changeListenerCallback (p.gainValue.get());
    fx->currentAgitationGroup = 7;  // outside 0..2: the labels' codes go to the first agitation
    p.agitationSpeedValue->action = 0.0f;
    p.changeListenerCallback (p.agitationSpeedValue.get());
    // Only the sync lines are kept, because the toggles may log other lines too.
    Log syncs;
    for (const auto& line : fx->takeLog())
        if (line.rfind ("sync ", 0) == 0)
            syncs.push_back (line);
    EXPECT_EQ (syncs, (Log { "sync 25 on", "sync 91 off" }));

    // Typed text goes through the effect's conversion, without a gesture.
    fx->currentAgitationGroup = 0;
    // The typed 25 becomes 0.25 through the effect's text conversion. It is sent as a single set
    // for mix (6), with no begin or end.
    p.mixValue->setText ("25", false);
    p.labelTextChanged (p.mixValue.get());
    EXPECT_EQ (fx->takeLog(), (Log { set (6, 0.25f) }));
}

TEST_F (DelayEditorTest, BarMessagesDriveTheEngine)
{
    players ({ 1, 2, 3 }, 1);
    open();
    auto& p = panel();
    // Bar 2 belongs to the third player, whose active flag is parameter 74. Deleting the bar sets
    // that flag to 0 inside a gesture.
    p.actionListenerCallback ("Delete 2");
    EXPECT_EQ (fx->takeLog(), (Log { "begin 74", set (74, 0.0f), "end 74" }));
    EXPECT_FALSE (fx->getBar (2).active);

    // The display's Ctrl+Z ("Create" with the removed bar's own ends) undoes
    // the deletion while it is the next step to undo; after another step the
    // same message makes a new bar there.
    const BarFreq removed = fx->getBar (2);
    // The display's message gives the second end before the first. Each coordinate is 1 minus the
    // stored value, written with three decimals.
    const auto undelete = "Create 2 " + juce::String (1.0 - removed.d2, 3) + " " + juce::String (1.0 - removed.f2, 3) + " "
                          + juce::String (1.0 - removed.d1, 3) + " " + juce::String (1.0 - removed.f1, 3);
    p.actionListenerCallback (undelete);
    EXPECT_TRUE (fx->getBar (2).active);
    // A redo being available shows that the bar came back through undo, not as a newly made bar.
    EXPECT_TRUE (fx->canRedo()) << "the deletion was not undone";
    // After bar 3's deletion, removing bar 2 is no longer the next undo step. So the same message
    // now creates a bar, bar 3 stays deleted, and no redo is left.
    p.actionListenerCallback ("Delete 2");
    p.actionListenerCallback ("Delete 3");
    p.actionListenerCallback (undelete);
    EXPECT_TRUE (fx->getBar (2).active);
    EXPECT_FALSE (fx->getBar (3).active);
    EXPECT_FALSE (fx->canRedo());
    fx->takeLog();

    // Out-of-range indexes such as -1, 8 and 9, non-numbers, missing or too few fields, an unknown
    // command, NaN and the empty message must each log nothing.
    for (const char* ignored : { "Delete -1", "Delete 9", "Delete x", "Delete", "Select 8", "Drag 1 0.1 0.2",
                                 "Drag 1 a b c d", "Create -1 0.5 0.5 0.5 0.6", "BeginDrag nine", "Frobnicate 1",
                                 "ChangeAgitation", "ChangeAgitation x 0.5", "ChangeAgitation 93 nan", "" })
    {
        p.actionListenerCallback (ignored);
        EXPECT_TRUE (fx->takeLog().empty()) << ignored;
    }

    p.actionListenerCallback ("Select 1");
    EXPECT_EQ (fx->getSelectedBar(), 1);
    p.actionListenerCallback ("Create 5 0.500 0.400 0.500 0.600");
    EXPECT_TRUE (fx->getBar (5).active);
    fx->takeLog();
    p.actionListenerCallback ("BeginDrag 5");
    // Repeated spaces between the fields are accepted. The drag's log must open with a begin and
    // close with an end. Afterwards, bar 5's length must match its pLength + 5 parameter to within
    // 1e-4.
    p.actionListenerCallback ("Drag 5  0.400  0.300  0.400  0.700");
    p.actionListenerCallback ("EndDrag 5");
    auto log = fx->takeLog();
    ASSERT_FALSE (log.empty());
    EXPECT_EQ (log.front().rfind ("begin ", 0), 0u);
    EXPECT_EQ (log.back().rfind ("end ", 0), 0u);
    EXPECT_NEAR (fx->getBar (5).getLength(), fx->getIndexedParameter (RariZuz::pLength + 5), 1e-4f);
}

TEST_F (DelayEditorTest, AgitationChoicesGoToTheSelectedPlayersParameter)
{
    players ({ 2 }, 2);
    open();
    auto& p = panel();
    // With player 2 selected, choice id 211 lands on parameter 112, while 93 is used as it stands.
    // Values compare after set()'s four-decimal rounding.
    p.actionListenerCallback ("ChangeAgitation 211 0.714286");
    EXPECT_EQ (fx->takeLog(), (Log { set (112, 0.714286f) }));
    p.actionListenerCallback ("ChangeAgitation 93 0.142857");
    EXPECT_EQ (fx->takeLog(), (Log { set (93, 0.142857f) }));
    // Ids 500 and -4 must send nothing.
    p.actionListenerCallback ("ChangeAgitation 500 0.5");
    p.actionListenerCallback ("ChangeAgitation -4 0.5");
    EXPECT_TRUE (fx->takeLog().empty());
}

TEST_F (DelayEditorTest, ButtonsSendGestureSets)
{
    players ({ 1 }, 1);
    open();
    auto& p = panel();

    // An inactive player's number button brings it in; the next click selects it.
    p.buttonClicked (p.selectButtons[3]);
    EXPECT_TRUE (gestureSet (fx->takeLog(), 75, 1.0f));
    EXPECT_TRUE (fx->getBar (3).active);
    // The engine selects bar 0 first so the second click's effect can be seen: it must select bar
    // 3 again without logging any set.
    fx->selectBar (0);
    fx->takeLog();
    p.buttonClicked (p.selectButtons[3]);
    EXPECT_TRUE (fx->takeLog().empty());
    EXPECT_EQ (fx->getSelectedBar(), 3);

    // The toggle is set by hand, without notification, as a click would leave it. The click must
    // then send 1.0 to player 4's mute, 83.
    p.muteButtons[3]->setToggleState (true, juce::dontSendNotification);
    p.buttonClicked (p.muteButtons[3]);
    EXPECT_EQ (fx->takeLog(), (Log { "begin 83", set (83, 1.0f), "end 83" }));

    p.memoryButton->setToggleState (true, juce::dontSendNotification);
    p.buttonClicked (p.memoryButton.get());
    EXPECT_EQ (fx->takeLog(), (Log { "begin 3", set (3, 1.0f), "end 3" }));

    // The agitation button sends its own agitation id as the value of parameter 93.
    p.buttonClicked (p.gainAgitButton.get());
    EXPECT_EQ (fx->takeLog(), (Log { "begin 93", set (93, p.gainAgitButton->getAgitationID()), "end 93" }));

    // Reset: pressed opens the gesture with 1, released sends 0 and closes it.
    guitest::press (*p.resetButton, 4, 4);
    guitest::release (*p.resetButton, 4, 4);
    auto reset = fx->takeLog();
    ASSERT_GE (reset.size(), 4u);
    EXPECT_EQ (reset[0], "begin 88");
    EXPECT_EQ (reset[1], set (88, 1.0f));
    EXPECT_EQ (reset[reset.size() - 2], set (88, 0.0f));
    EXPECT_EQ (reset.back(), "end 88");

    // Save and load act on the press only; a disabled undo does nothing.
    guitest::press (*p.saveButton, 4, 4);
    guitest::release (*p.saveButton, 4, 4);
    guitest::press (*p.loadButton, 4, 4);
    guitest::release (*p.loadButton, 4, 4);
    EXPECT_EQ (fx->takeLog(), (Log { "save", "load" }));
    // Refreshing first lets the panel set the redo button from the history. Disabling it
    // afterwards makes the click meet a disabled button.
    refresh();
    p.redoButton->setEnabled (false);
    p.buttonClicked (p.redoButton.get());
    EXPECT_TRUE (fx->takeLog().empty());
}

TEST_F (DelayEditorTest, PresetBarSuperSliderActions)
{
    open();
    auto& p = panel();
    // Action 0 sets the Preset parameter (the engine recalls the slot from it).
    const std::tuple<int, int, Log> cases[] = {
        { 3, 0, { "begin 0", set (0, 0.2f), "preset 3 0", "end 0" } },
        { 15, 0, { "begin 0", set (0, 1.0f), "preset 15 0", "end 0" } },
        { 4, 1, { "preset 4 1" } },
        { 6, 2, { "preset 6 2" } },
        { 9, 3, { "preset 9 3" } },
        { 9, 4, { "stop" } },
    };
    for (const auto& [slot, action, expected] : cases)
    {
        p.presets->lastSlot = slot;
        p.presets->lastAction = action;
        p.changeListenerCallback (p.presets.get());
        EXPECT_EQ (fx->takeLog(), expected) << slot << " " << action;
    }
    p.superPreset->SetState (2, 11);
    p.changeListenerCallback (p.superPreset.get());
    // The super preset logs eight lines, and only the third, the super call with its two
    // arguments, is checked.
    const auto log = fx->takeLog();
    ASSERT_EQ (log.size(), 8u);
    EXPECT_EQ (log[2], "super 2 11");
}

TEST_F (DelayEditorTest, TheManualFollowsTheLanguageAndWhatIsInstalled)
{
    open();
    auto& p = panel();
    // A temporary file name is used as a folder, so each run has its own place for the manual
    // files.
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();
    const auto french = folder.getChildFile (ManualLauncher::frenchFileName);
    const auto english = folder.getChildFile (ManualLauncher::englishFileName);

    juce::String language;
    juce::File opened;
    // The folder, language and launch hooks are replaced, so no application opens and the chosen
    // file is only recorded.
    p.manual.folder = [&] { return folder; };
    p.manual.language = [&] { return language; };
    p.manual.launch = [&] (const juce::File& f) { opened = f; return true; };

    struct Case
    {
        const char* language;
        bool french, english;
        juce::File expected;
    } cases[] = {
        { "fr", true, true, french }, { "FRA", false, true, english }, { "fre", true, false, french },
        { "en", true, true, english }, { "de", true, false, {} },      { "fr", false, false, {} },
    };
    for (const auto& c : cases)
    {
        // Both files are removed and made again for each case, so no earlier case's files remain.
        french.deleteFile();
        english.deleteFile();
        if (c.french)
            french.create();
        if (c.english)
            english.create();
        language = c.language;
        // This is reset so that a case which opens nothing compares as an empty File.
        opened = juce::File();
        p.buttonClicked (p.documentationButton.get());
        EXPECT_EQ (opened, c.expected) << c.language << c.french << c.english;
    }
    folder.deleteRecursively();
}

TEST_F (DelayEditorTest, Keys)
{
    open();
    auto& p = panel();
    const auto ctrl = juce::ModifierKeys::commandModifier;
    // Key 3 works on the third mute button, index 2, changing only its toggle look.
    p.muteButtons[2]->setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (p.keyPressed (juce::KeyPress ('3')));
    EXPECT_TRUE (p.muteButtons[2]->getToggleState());
    EXPECT_TRUE (fx->takeLog().empty());  // only the look changes

    struct Case
    {
        int code;
        int mods;
        bool used;
        float scale;
    } cases[] = {
        { '+', ctrl, true, 1.1f },
        { juce::KeyPress::numberPadAdd, ctrl, true, 1.2f },
        { '-', ctrl, true, 1.1f },
        { juce::KeyPress::numberPadSubtract, ctrl, true, 1.0f },
        { '=', ctrl, false, 1.0f },
        { '+', 0, false, 1.0f },
        { 'Q', ctrl, false, 1.0f },
        { 'Z', 0, false, 1.0f },
    };
    editor->scale = 1.0f;
    for (const auto& c : cases)
    {
        EXPECT_EQ (p.keyPressed (juce::KeyPress (c.code, juce::ModifierKeys (c.mods), 0)), c.used) << c.code;
        EXPECT_NEAR (editor->scale, c.scale, 1e-5f) << c.code;
    }
    // The cases end at scale 1.0, so the editor is back at its 560-pixel width.
    EXPECT_EQ (editor->getWidth(), 560);

    // Ctrl-Z and Ctrl-Y answer what undo and redo give.
    fx->takeLog();
    // Nothing can be undone yet, so Ctrl-Z reports the key as unused.
    EXPECT_FALSE (p.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys (ctrl), 0)));
    // A full gesture on mix gives the history one step, so Ctrl-Z and then Ctrl-Y both succeed.
    fx->beginParameterChangeGesture (RariZuz::pMix);
    fx->setParameterNotifyingHost (RariZuz::pMix, 0.1f);
    fx->endParameterChangeGesture (RariZuz::pMix);
    fx->takeLog();
    EXPECT_TRUE (p.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys (ctrl), 0)));
    EXPECT_TRUE (p.keyPressed (juce::KeyPress ('Y', juce::ModifierKeys (ctrl), 0)));
    auto log = fx->takeLog();
    EXPECT_EQ (log.front(), "undo");
    EXPECT_NE (std::find (log.begin(), log.end(), "redo"), log.end());

    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    // Snapshots go into a temporary folder, and P must write the first one there as RariZuz_0.jpg.
    p.display->setSnapshotFolder (folder);
    EXPECT_TRUE (p.keyPressed (juce::KeyPress ('P')));
    EXPECT_TRUE (folder.getChildFile ("RariZuz_0.jpg").existsAsFile());
    folder.deleteRecursively();
}

TEST_F (DelayEditorTest, MouseGesturesOnTheWidgetsReachTheEngine)
{
    players ({ 4 }, 4);
    open();
    auto& p = panel();

    // A press and drag on a slider: one gesture around its values.
    guitest::press (*p.frequencySlider, 20, 7);
    guitest::drag (*p.frequencySlider, 60, 7);
    guitest::release (*p.frequencySlider, 60, 7);
    auto log = fx->takeLog();
    ASSERT_GE (log.size(), 3u);
    EXPECT_EQ (log.front(), "begin 35");
    EXPECT_EQ (log[1].rfind ("set 35 ", 0), 0u);
    EXPECT_EQ (log.back(), "end 35");

    // A press, an upward drag and the release on a value label: its queued
    // codes arrive in order once the message loop runs.
    guitest::press (*p.panValue, 10, 7);
    guitest::drag (*p.panValue, 10, 1);
    guitest::release (*p.panValue, 10, 1);
    // The label queues its codes, so messages are pumped until none are pending before the log is
    // read.
    EXPECT_TRUE (guitest::pumpUntil ([&] { return p.panValue->getNumPendingActions() == 0; }));
    log = fx->takeLog();
    ASSERT_GE (log.size(), 3u);
    EXPECT_EQ (log.front(), "begin 59");
    EXPECT_EQ (log[1].rfind ("set 59 ", 0), 0u);
    EXPECT_EQ (log.back(), "end 59");

    // A click on a mute button.
    guitest::press (*p.muteButtons[3], 5, 5);
    guitest::release (*p.muteButtons[3], 5, 5);
    EXPECT_TRUE (gestureSet (fx->takeLog(), 83, 1.0f));
}

TEST_F (DelayEditorTest, AgitationChoiceStaysWithinTheThreeAgitations)
{
    // Agitation 3's depth is set before the editor opens, so the knob can be checked against it
    // after the last choice.
    fx->setQuietly (RariZuz::pAgitation3Ampl, 0.7f);
    open();
    auto& p = panel();
    // Each popup value is paired with the agitation it must select. Choices are held to 0..2, so
    // 3, 5 and 9 give 2 and -1 gives 0.
    const std::pair<float, int> cases[] = { { 1.0f, 1 }, { 2.0f, 2 }, { 3.0f, 2 }, { 9.0f, 2 }, { -1.0f, 0 }, { 5.0f, 2 } };
    for (const auto& [chosen, agitation] : cases)
    {
        p.agitationPopup->setValue (chosen, true);
        p.changeListenerCallback (p.agitationPopup.get());
        EXPECT_EQ (fx->currentAgitationGroup.load(), agitation) << chosen;
        // The refresh makes the popup show back the engine's choice.
        refresh();
        EXPECT_EQ (p.agitationPopup->getSelected(), agitation) << chosen;
    }

    // The knobs stand for the last agitation's parameters and reach them.
    EXPECT_FLOAT_EQ ((float) p.agitationDepthKnob->getValue(), 0.7f);
    // sendNotificationSync runs the knob's own listener at once, so the value reaches
    // pAgitation3Ampl without calls made by hand.
    p.agitationDepthKnob->setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fx->getIndexedParameter (RariZuz::pAgitation3Ampl), 0.25f);
}

// Draw a bar, move it, delete it and bring it back with Ctrl+Z, as a person
// does it on the display: the bar comes back as it was where it was deleted,
// its amplitude too, whether the Delete key took it away (the display's own
// Ctrl+Z) or a release far outside the display (the editor's undo).
TEST_F (DelayEditorTest, ABarDeletedAfterAMoveComesBackWhereItWas)
{
    using guitest::pumpMessages;
    using guitest::pumpUntil;
    open();
    auto& display = *panel().display;
    // Real input through XTest needs the editor on screen at 20, 20. Without an X display the test
    // is skipped.
    realinput::OnScreen window (*editor, 20, 20);
    if (! window.ready())
        GTEST_SKIP() << "no X display with the XTest extension";

    // This turns fractions of the display's size into editor coordinates. On the default 465 by
    // 217 display, 0.3, 0.5 becomes 139, 108 in display pixels before the display's offset is
    // added.
    auto at = [&] (float x, float y) {
        return editor->getLocalPoint (&display, juce::Point<int> ((int) (x * (float) display.getWidth()),
                                                                  (int) (y * (float) display.getHeight())));
    };
    // Each way starts with no active player, so the Ctrl-click's bar is bar 0.
    auto active = [&] { return fx->getBar (0).active; };
    auto& input = realinput::XTest::get();

    struct Way
    {
        const char* what;
        bool byKey;
    };
    // Released outside first: the display has no bar of its own to bring back yet.
    for (const Way way : { Way { "released far outside", false }, Way { "Delete key", true } })
    {
        SCOPED_TRACE (way.what);
        players ({}, 0);
        refresh();
        pumpMessages (400);  // no press below makes a double-click with the last one

        // Ctrl-click draws bar 1; a drag of its centre moves it.
        const auto drawn = at (0.3f, 0.5f);
        input.moveTo (window.screen (drawn.x, drawn.y));
        input.key ("Control_L", true);
        input.button (true);
        input.button (false);
        input.key ("Control_L", false);
        ASSERT_TRUE (pumpUntil (active)) << "no bar was drawn";
        pumpMessages (400);
        const auto moved = at (0.6f, 0.35f);
        window.drag (drawn, moved);
        // The move has reached the engine once the delay falls below 0.65.
        ASSERT_TRUE (pumpUntil ([&] { return fx->getBar (0).getDelay() < 0.65f; })) << "the bar did not move";
        // The amplitude is changed on the engine after the move, so the test can check that the
        // restored bar keeps 0.3.
        fx->setIndexedParameter (RariZuz::pAmplitude, 0.3f);
        ASSERT_TRUE (pumpUntil ([&] { return std::abs (panel().amplitudeSlider->getValue() - 0.3) < 1e-6; }))
            << "the editor did not take the bar's new amplitude";

        if (way.byKey)
        {
            ASSERT_TRUE (window.key ("Delete"));
        }
        else
        {
            pumpMessages (400);
            // The point is 110 pixels past the display's right edge, at the height the bar was
            // moved to.
            const auto outside = at (1.0f, 0.35f) + juce::Point<int> (110, 0);
            window.drag (moved, outside);
        }
        ASSERT_TRUE (pumpUntil ([&] { return ! active(); })) << "the bar was not deleted";
        ASSERT_TRUE (vokt_test::drainMessages());
        // Where it was deleted (dragged out, it went to the display's edge first).
        const BarFreq before = fx->getBar (0);
        ASSERT_TRUE (window.key ("z", "Control_L"));
        ASSERT_TRUE (pumpUntil (active)) << "Ctrl+Z did not bring the bar back";
        ASSERT_TRUE (vokt_test::drainMessages());

        const BarFreq back = fx->getBar (0);
        // The ends are compared within 2e-3 and the amplitude exactly.
        EXPECT_NEAR (back.f1, before.f1, 2e-3);
        EXPECT_NEAR (back.d1, before.d1, 2e-3);
        EXPECT_NEAR (back.f2, before.f2, 2e-3);
        EXPECT_NEAR (back.d2, before.d2, 2e-3);
        EXPECT_FALSE (back.mute);
        EXPECT_FLOAT_EQ (back.amplitude, before.amplitude);
        EXPECT_FLOAT_EQ (back.amplitude, 0.3f);
    }
}

// The player panel: the action vocabulary of its buttons, sliders and
// waveform, the drop filter, meters and their layout, the speed label and
// play mode through the listener, the empty and loaded states.
#include "ComponentPlayer.h"
#include "PlayerUiTestSupport.h"
#include "Utilities.h"

using namespace guitest;
using namespace playertest;

namespace
{
// Records listener calls as text, with speed rounded to four decimals, so that a sequence of calls
// can be compared as a Log. take returns the calls and empties the list.
struct SpeedListener : myComponentPlayerListener
{
    void newMode (int mode) override { calls.push_back ("mode " + std::to_string (mode)); }
    void newVariableSpeed (float v) override { calls.push_back ("speed " + juce::String (v, 4).toStdString()); }
    std::vector<std::string> take() { return std::exchange (calls, {}); }
    std::vector<std::string> calls;
};

// An 800x80 panel whose action messages go to actions and whose listener calls go to listener.
// withMode is passed straight to the panel's constructor.
struct PanelFixture : KitTest
{
    explicit PanelFixture (bool withMode = true) : panel (withMode)
    {
        panel.setSize (800, 80);
        panel.addActionListener (&actions);
        panel.setPlayerListener (&listener);
    }
    // Modifier keys are global state; they are reset so a Ctrl set in one test does not carry into
    // the next.
    ~PanelFixture() override { juce::ModifierKeys::currentModifiers = {}; }

    ComponentPlayer panel;
    ActionRecorder actions;
    SpeedListener listener;
};

using Log = std::vector<std::string>;

// The panel built with false, the layout checked by PluginLayoutWithSyncAndNoSpeedControls.
struct ModeFreePanel : PanelFixture
{
    ModeFreePanel() : PanelFixture (false) {}
};
} // namespace

TEST_F (PanelFixture, ButtonsSendTheirActions)
{
    struct Case
    {
        juce::Button* button;
        bool ctrl;
        Log twoClicks;
    };
    // Each button is clicked twice. The toggles alternate their two messages, Begin sends the same
    // one each time, Ctrl on play adds &Record, and Ctrl on loop changes nothing.
    const Case cases[] = {
        { panel.beginButton.get(), false, { "Begin", "Begin" } },
        { panel.playButton.get(), false, { "Start", "Pause" } },
        { panel.playButton.get(), true, { "Start&Record", "Pause&Record" } },
        { panel.loopButton.get(), false, { "LoopOn", "LoopOff" } },
        { panel.loopButton.get(), true, { "LoopOn", "LoopOff" } },
        { panel.recordButton.get(), false, { "RecordOn", "RecordOff" } },
        { panel.bypassButton.get(), false, { "ByPassOn", "ByPassOff" } },
        { panel.syncButton.get(), true, { "SyncOn", "SyncOff" } },
    };
    for (const auto& c : cases)
    {
        // Set before the click because the panel reads the global modifier state.
        juce::ModifierKeys::currentModifiers = c.ctrl ? juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys();
        c.button->triggerClick();
        // The first click's message is delivered before the second click, so the two arrive in
        // order.
        EXPECT_TRUE (vokt_test::drainMessages());  // the click is posted: delivered before the next
        c.button->triggerClick();
        EXPECT_EQ (actions.take(), c.twoClicks) << c.button->getName() << (c.ctrl ? " with Ctrl" : "");
    }
}

// The update setters change toggle states without sending any action messages.
TEST_F (PanelFixture, UpdateSettersChangeTheButtonsSilently)
{
    panel.updateStartButton (true);
    panel.updateLoopButton (true);
    panel.updateRecordButton (true);
    EXPECT_TRUE (panel.playButton->getToggleState());
    EXPECT_TRUE (panel.loopButton->getToggleState());
    EXPECT_TRUE (panel.recordButton->getToggleState());
    panel.updateStartButton (false);
    EXPECT_FALSE (panel.playButton->getToggleState());
    EXPECT_EQ (actions.take(), Log {});
}

TEST_F (PanelFixture, GainTextsIgnoreTheProcessLocale)
{
    // Switches to a locale that writes decimals with a comma. The test is skipped where no such
    // locale is installed.
    CommaLocaleScope comma;
    if (! comma.active())
        GTEST_SKIP() << "no French locale";
    panel.updateGain (0.5f);
    // Only the slider's own message arrives, and it uses a dot despite the comma locale.
    EXPECT_EQ (actions.take(), (Log { "Gain 0.500000" }));  // the slider's own notification
    char expected[valueTextSize] = {};
    // The label must match the text the shared gain formatter produces for the same value.
    FloatToGain24Str (0.5f, expected);
    EXPECT_EQ (panel.gainLabel->getText(), juce::String (expected));
    // Setting the same value again, and setting NaN, send nothing and leave the slider at 0.5.
    panel.updateGain (0.5f);
    panel.updateGain (std::nanf (""));
    EXPECT_EQ (actions.take(), Log {});
    EXPECT_DOUBLE_EQ (panel.gainSlider->getValue(), 0.5);
}

TEST_F (PanelFixture, WaveformLoopAndPositionReachTheOwner)
{
    SoundFolder sounds;
    panel.openFile (sounds.wav ("ten.wav", 10.0));
    auto& view = *panel.waveform;
    // The waveform is the panel width minus the meter column: 800 - 31 = 769.
    ASSERT_EQ (view.getWidth(), 800 - 31);
    // 1000 px over the 10 s file is 100 px per second, so x = 50 is 0.5 s.
    view.setSize (1000, 35);  // 100 px per second
    view.setLoop (2.0, 4.0, true);
    EXPECT_EQ (actions.take(), (Log { "Loop 2 4 " }));

    // A click seeks and leaves the loop; a drag from beside the loop moves it.
    press (view, 50, 10);
    release (view, 50, 10);
    EXPECT_EQ (actions.take(), (Log { "Position 0.5" }));
    press (view, 50, 10);
    drag (view, 60, 10);
    release (view, 60, 10);
    // At this scale a 10 px drag is 0.1 s. The loop message lists both ends, followed by a space.
    EXPECT_EQ (actions.take(), (Log { "Loop 0.1 4.1 " }));

    // The plug-in's loop comes in as fractions, without a message.
    panel.updateLoop (0.25f, 0.5f);
    double s = 0.0, e = 0.0;
    view.getLoop (&s, &e);
    EXPECT_DOUBLE_EQ (s, 2.5);
    EXPECT_DOUBLE_EQ (e, 5.0);
    EXPECT_EQ (actions.take(), Log {});

    // 2.5 s of a 10 s file puts the zoom's position at 0.25.
    panel.setCurrentTime (2.5f);
    EXPECT_DOUBLE_EQ (view.cursorTime, 2.5);
    EXPECT_DOUBLE_EQ (panel.zoom->position, 0.25);
}

TEST_F (PanelFixture, ZoomWindowSetsTheWaveformsDisplay)
{
    SoundFolder sounds;
    panel.openFile (sounds.wav ("ten.wav", 10.0));
    auto& zoom = *panel.zoom;
    // Mouse moves set the zoom's drag mode. The second move, at x = 100 and away from the edges,
    // must leave the mode at 0.
    zoom.mouseMove (mouseAt (zoom, 700, 2, {}));  // near the window's right edge: resize zone is beyond it
    zoom.mouseMove (mouseAt (zoom, 100, 2, {}));
    ASSERT_EQ (zoom.getDragMode(), 0);
    press (zoom, 100, 2);
    drag (zoom, 100, 200);  // 198 px down narrows the window by 198 px about its centre
    EXPECT_TRUE (vokt_test::drainMessages());
    // 769 is the waveform width and 571 = 769 - 198, so the 198 px drag shows 571/769 of the 10 s.
    EXPECT_NEAR (panel.waveform->getDisplayEnd() - panel.waveform->getDisplayStart(), 10.0 * 571.0 / 769.0, 1e-4);
    // A double-click restores the whole file, 0 to 10 s.
    zoom.mouseDoubleClick (mouseAt (zoom, 10, 2));
    EXPECT_TRUE (vokt_test::drainMessages());
    EXPECT_DOUBLE_EQ (panel.waveform->getDisplayStart(), 0.0);
    EXPECT_DOUBLE_EQ (panel.waveform->getDisplayEnd(), 10.0);
}

TEST_F (PanelFixture, DropFilterLooksAtTheFirstFileOnly)
{
    struct Case
    {
        juce::StringArray files;
        bool accepted;
    };
    // Case expects the extension to be matched regardless of case. A bare "wav" without a dot is
    // refused, only the first file decides, and an empty list is refused.
    const Case cases[] = {
        { { "/tmp/a.wav" }, true },
        { { "/tmp/A.WAV" }, true },
        { { "/tmp/b.flac" }, true },
        { { "/tmp/c.aiff" }, true },
        { { "/tmp/d.ogg" }, true },
        { { "/tmp/e.txt" }, false },
        { { "/tmp/wav" }, false },
        { { "/tmp/e.txt", "/tmp/a.wav" }, false },
        { { "/tmp/a.wav", "/tmp/e.txt" }, true },
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (panel.isInterestedInFileDrag (c.files), c.accepted) << c.files.joinIntoString (" ");

    // Only the first dropped path is opened, with its space kept. The empty drop adds no message.
    panel.filesDropped ({ "/tmp/first one.wav", "/tmp/second.wav" }, 5, 5);
    panel.filesDropped ({}, 5, 5);
    EXPECT_EQ (actions.take(), (Log { "Open /tmp/first one.wav" }));
}

TEST_F (PanelFixture, MeterCountsAndLayout)
{
    struct Case
    {
        int n, meters, vuWidth;
    };
    // The meter count is clamped to 1..64 and vuWidth is 6 * meters + 1, e.g. 64 gives 385, 2
    // gives 13, and 0 or -7 give 7.
    const Case cases[] = {
        { 80, 64, 385 }, { 64, 64, 385 }, { 2, 2, 13 }, { 0, 1, 7 }, { -7, 1, 7 }, { 1, 1, 7 },
    };
    for (const auto& c : cases)
    {
        panel.setNumChannels (c.n);
        EXPECT_EQ (panel.getNumMeters(), c.meters) << c.n;
        EXPECT_EQ (panel.getVuWidth(), c.vuWidth) << c.n;
        EXPECT_EQ (panel.waveform->getWidth(), 800 - c.vuWidth) << c.n;
        int shown = 0;
        for (auto& m : panel.vuMeters)
            shown += m->isVisible() ? 1 : 0;
        EXPECT_EQ (shown, c.meters) << c.n;
        // The meters fill the right edge of the waveform row, 6 px apart.
        const auto& lastMeter = *panel.vuMeters[(size_t) c.meters - 1];
        // The last meter always sits at x = 794, 5 px wide and 40 high, so the meters grow
        // leftward from the right edge.
        EXPECT_EQ (lastMeter.getBounds(), juce::Rectangle<int> (794, 0, 5, 40)) << c.n;
        EXPECT_EQ (panel.vuMeters[0]->getX(), 800 - 6 * c.meters) << c.n;
    }

    // With the meters hidden, the waveform takes the full 800 px.
    panel.displayVuMeter (false);
    EXPECT_EQ (panel.getVuWidth(), 0);
    EXPECT_EQ (panel.waveform->getWidth(), 800);
    EXPECT_FALSE (panel.vuMeters[0]->isVisible());

    // Indices outside the meters are ignored.
    for (int i : { -1, 0, 63, 64, 1000 })
        panel.setVuMeter (i, 0.5f);
    // Whatever happens to the other indices, index 0 takes the level and its peak reads -1.
    EXPECT_FLOAT_EQ (panel.vuMeters[0]->getLevel(), 0.5f);
    EXPECT_FLOAT_EQ (panel.vuMeters[0]->getPeak(), -1.0f);
}

TEST_F (PanelFixture, SpeedLabelTypingAndStepping)
{
    struct Typed
    {
        const char* text;
        const char* speed;
    };
    // The typed speed maps to the slider as 0.5 + 0.25 * typed, clamped to 0..1: "2" gives 1.0,
    // "1" gives 0.75, "0" gives 0.5, and "-3" clamps to 0.
    for (const auto& t : { Typed { "2", "speed 1.0000" }, Typed { "-3", "speed 0.0000" }, Typed { "0", "speed 0.5000" }, Typed { "1", "speed 0.7500" } })
    {
        panel.speedLabel->setText (t.text, true);
        EXPECT_EQ (listener.take(), (Log { t.speed })) << t.text;
    }

    struct Step
    {
        double slider;
        float action;
        bool ctrl;
        const char* speed;
    };
    // An action of ±1 steps by 0.005, or by 0.05 with Ctrl. Results clamp at 1.0 (0.98 + 0.05) and
    // at 0.0, and an action of 2 leaves the value as it is.
    const Step steps[] = {
        { 0.5, 1.0f, false, "speed 0.5050" },
        { 0.5, -1.0f, false, "speed 0.4950" },
        { 0.5, 1.0f, true, "speed 0.5500" },
        { 0.98, 1.0f, true, "speed 1.0000" },
        { 0.0, -1.0f, false, "speed 0.0000" },
        { 0.3, 2.0f, false, "speed 0.3000" },  // a press leaves the value
    };
    for (const auto& s : steps)
    {
        panel.speedSlider->setValue (s.slider, false, false);
        juce::ModifierKeys::currentModifiers = s.ctrl ? juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys();
        panel.speedLabel->action = s.action;
        // Calls the change callback directly, with the label as its source.
        panel.changeListenerCallback (panel.speedLabel.get());
        EXPECT_EQ (listener.take(), (Log { s.speed })) << s.slider << " " << s.action;
    }
}

TEST_F (PanelFixture, VariableSpeedAndPlayModeFromTheOwner)
{
    panel.updateVariableSpeed (1.0f);
    // Speed 1.0 puts the slider at 0.75, the same mapping as typing "1" above.
    EXPECT_DOUBLE_EQ (panel.speedSlider->getValue(), 0.75);
    EXPECT_EQ (panel.speedLabel->getText(), " 1.000");
    // The owner's refresh puts its text back over a typed one, the speed unchanged.
    panel.speedLabel->setText ("1", false);
    panel.updateVariableSpeed (1.0f);
    EXPECT_EQ (panel.speedLabel->getText(), " 1.000");
    EXPECT_TRUE (vokt_test::drainMessages());
    // The only call is the slider's asynchronous notification. The text refresh itself adds none.
    EXPECT_EQ (listener.take(), (Log { "speed 0.7500" }));  // the slider's asynchronous notification

    struct Case
    {
        int mode;
        int selected;
        Log calls;
    };
    // Mode 2 selects item 1 and reports "mode 1". A repeat reports nothing, 1 selects item 0 with
    // "mode 0", 0 also lands on item 0 with no call, and 7 leaves item 0 with no call.
    const Case cases[] = {
        { 2, 1, { "mode 1" } }, { 2, 1, {} }, { 1, 0, { "mode 0" } }, { 0, 0, {} }, { 7, 0, {} },
    };
    for (const auto& c : cases)
    {
        panel.updatePlayMode (c.mode);
        EXPECT_EQ (panel.modePopup->getSelected(), c.selected) << c.mode;
        EXPECT_EQ (listener.take(), c.calls) << c.mode;
    }

    // Without a listener nothing is called.
    panel.setPlayerListener (nullptr);
    panel.updatePlayMode (2);
    panel.speedLabel->setText ("1", true);
}

TEST_F (PanelFixture, OpenAndClearShowAndHideTheTransport)
{
    EXPECT_FALSE (panel.playButton->isVisible());
    EXPECT_FALSE (panel.recordButton->isVisible());
    SoundFolder sounds;
    const auto f = sounds.wav ("two.wav", 2.0);
    panel.openFile (f);
    ASSERT_NE (panel.getThumbnail(), nullptr);
    EXPECT_EQ (panel.getCurrentFile(), f);
    EXPECT_DOUBLE_EQ (panel.waveform->getFileLength(), 2.0);
    for (auto* c : { (juce::Component*) panel.playButton.get(), (juce::Component*) panel.loopButton.get(),
                     (juce::Component*) panel.beginButton.get(), (juce::Component*) panel.modePopup.get() })
        EXPECT_TRUE (c->isVisible());
    // Record stays hidden even once a file is loaded.
    EXPECT_FALSE (panel.recordButton->isVisible());

    panel.openFile (sounds.wav ("three.wav", 3.0));  // replaces the thumbnail
    EXPECT_DOUBLE_EQ (panel.waveform->getFileLength(), 3.0);

    panel.clearCurrentFile();
    // Clearing drops the thumbnail from both the panel and its waveform.
    EXPECT_EQ (panel.getThumbnail(), nullptr);
    EXPECT_EQ (panel.waveform->getThumbnail(), nullptr);
    EXPECT_FALSE (panel.playButton->isVisible());
}

TEST_F (ModeFreePanel, PluginLayoutWithSyncAndNoSpeedControls)
{
    EXPECT_FALSE (panel.speedSlider->isVisible());
    EXPECT_FALSE (panel.speedLabel->isVisible());
    // The layout is redone with sync shown. The bounds below hold for the fixture's 800 px width.
    panel.syncShown = true;
    panel.resized();
    EXPECT_EQ (panel.syncButton->getBounds(), juce::Rectangle<int> (4, 42, 32, 16));
    EXPECT_EQ (panel.beginButton->getBounds(), juce::Rectangle<int> (40, 42, 16, 16));
    EXPECT_EQ (panel.cpuBar->getBounds(), juce::Rectangle<int> (758, 44, 37, 12));
    EXPECT_EQ (panel.gainSlider->getBounds(), juce::Rectangle<int> (697, 44, 57, 12));
    EXPECT_EQ (panel.bypassButton->getBounds(), juce::Rectangle<int> (617, 42, 40, 16));

    panel.clearShortcuts();
    EXPECT_TRUE (panel.playButton->getName().isNotEmpty());
    panel.setText ("Drop a file");
    EXPECT_EQ (panel.getDropHint(), "Drop a file");
}

namespace
{
// The editor area a panel sits on.
struct Backdrop : juce::Component
{
    // An opaque backdrop, so the snapshot shows the panel as it would look on the editor.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303438u)); }
};

// Paints the panel on a backdrop of its own size, then detaches it so that the caller's panel is
// not left inside the local board when the board is destroyed.
juce::File snapshotOf (ComponentPlayer& panel, const juce::String& name)
{
    Backdrop board;
    board.setSize (panel.getWidth(), panel.getHeight());
    board.addAndMakeVisible (panel);
    panel.setTopLeftPosition (0, 0);
    const auto f = writeSnapshot (board, name);
    board.removeChildComponent (&panel);
    return f;
}
} // namespace

// Counts the repaints a component asks for (in place of its image cache).
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // Each invalidate request counts once; nothing is painted.
    bool invalidateAll() override { return ++count, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, false; }
    void releaseResources() override {}
    int count = 0;
};

TEST_F (KitTest, CpuBarShowsTheLoadAndRepaintsOnlyOnAChange)
{
    juce::Component parent;
    parent.setSize (60, 12);
    CpuBar bar;
    parent.addAndMakeVisible (bar);
    bar.setBounds (0, 0, 37, 12);
    // The component takes ownership of the cached image, and the final
    // setCachedComponentImage(nullptr) deletes it.
    auto* counter = new RepaintCounter();
    bar.setCachedComponentImage (counter);
    // Reset after it is attached, so that only setLoad's requests are counted.
    counter->count = 0;

    struct Step { const char* name; double load; bool repaints; };
    // A new load repaints and the same load again does not. Overload keeps repainting because its
    // stripes move.
    const Step steps[] {
        { "the first load shows at once", 0.35, true },
        { "the same load again", 0.35, false },
        { "a fall shows at once", 0.1, true },
        { "again", 0.1, false },
        { "overload: moving stripes", 1.0, true },
        { "still overloaded", 1.0, true },
        { "back in range", 0.2, true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const int before = counter->count;
        bar.setLoad (step.load);
        EXPECT_DOUBLE_EQ (bar.getShownLoad(), step.load);
        EXPECT_EQ (counter->count > before, step.repaints);
    }
    // A rise climbs at most 0.8 per second since the previous load.
    bar.setLoad (0.9);
    EXPECT_GE (bar.getShownLoad(), 0.2);
    EXPECT_LT (bar.getShownLoad(), 0.9);
    bar.setCachedComponentImage (nullptr);
}

TEST_F (KitTest, CpuBarDrawsAsAProgressBar)
{
    // 0.999 stays just below the overload value of 1.0.
    for (const double load : { 0.0, 0.35, 0.999 })
    {
        SCOPED_TRACE (load);
        juce::Component parent;
        parent.setSize (37, 24);
        CpuBar bar;
        double value = load;
        // The reference ProgressBar has the same size and is placed directly below the bar.
        juce::ProgressBar reference (value);  // shows its value from the start
        reference.setTextToDisplay ("Cpu Usage");
        parent.addAndMakeVisible (bar);
        parent.addAndMakeVisible (reference);
        bar.setBounds (0, 0, 37, 12);
        reference.setBounds (0, 12, 37, 12);
        bar.setLoad (load);
        EXPECT_EQ (bar.isOpaque(), reference.isOpaque());

        juce::Image image (juce::Image::ARGB, 37, 24, true);
        {
            juce::Graphics g (image);
            parent.paintEntireComponent (g, false);
        }
        // The bar's top half must match the reference's bottom half pixel for pixel.
        int differ = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 37; ++x)
                differ += image.getPixelAt (x, y) != image.getPixelAt (x, y + 12);
        EXPECT_EQ (differ, 0);
    }
}

TEST_F (KitTest, SnapshotPlayerPanels)
{
    SoundFolder sounds;
    {
        ComponentPlayer empty (true);
        empty.setSize (800, 80);
        EXPECT_TRUE (snapshotOf (empty, "player_empty").existsAsFile());
    }
    {
        ComponentPlayer app (true);
        app.setSize (800, 80);
        app.openFile (sounds.wav ("stereo.wav", 20.0));
        // Waits until the thumbnail has loaded so the snapshot includes the waveform.
        pumpUntil ([&] { return app.getThumbnail()->isFullyLoaded(); });
        app.setNumChannels (2);
        app.setVuMeter (0, 0.8f);
        app.setVuMeter (1, 0.45f);
        app.updateStartButton (true);
        app.updateLoopButton (true);
        app.updateGain (0.7f);
        app.updateVariableSpeed (1.0f);
        app.updatePlayMode (2);
        app.cpuBar->setLoad (0.35);
        app.waveform->setLoop (4.0, 12.0, false);
        app.waveform->showTimeAtCursor = true;
        app.setCurrentTime (7.5f);
        EXPECT_TRUE (snapshotOf (app, "player_loaded").existsAsFile());
    }
    {
        ComponentPlayer plugin (false);
        plugin.syncShown = true;
        plugin.setSize (700, 60);
        plugin.openFile (sounds.wav ("mono.wav", 5.0, 1));
        pumpUntil ([&] { return plugin.getThumbnail()->isFullyLoaded(); });
        // 80 channels clamp to 64 meters, and their levels ramp from 0 to 1.
        plugin.setNumChannels (80);
        for (int i = 0; i < 64; ++i)
            plugin.setVuMeter (i, (float) i / 63.0f);
        plugin.waveform->normalised = true;
        plugin.updateLoop (0.1f, 0.6f);
        plugin.setCurrentTime (1.0f);
        EXPECT_TRUE (snapshotOf (plugin, "player_plugin_64_meters").existsAsFile());
    }
}

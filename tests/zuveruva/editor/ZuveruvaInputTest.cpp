// The crunch panel's user input, over a real crunch effect: what reaches
// the effect, in which order, inside which gestures.
#include "CrunchEditorTestSupport.h"

#include "AudioFileCheck.h"
#include "MyAudioReader.h"
#include "Utilities.h"

using namespace crunchtest;
using namespace guitest;

using Log = std::vector<std::string>;

namespace
{
// Picks item `answer` (1-based) of a pop-up and delivers its change message.
void choose (AnsweringMenus& menus, MyJucePopup& popup, int answer)
{
    // Sets the answer before the menu opens, so press returns with the item already chosen.
    // Dispatching the pop-up's pending messages then delivers the change at once instead of
    // waiting for the message loop.
    menus.answer = answer;
    press (popup, 5, 5);
    popup.dispatchPendingMessages();
}
} // namespace

TEST_F (CrunchEditorTest, PadDragSendsAmplitudeThenFrequencyInsideOneGesture)
{
    auto& pad = *panel().zuveruvaView;
    fx.recording = true;
    press (pad, 100.0f, 40.0f);
    drag (pad, 160.0f, 90.0f);
    release (pad, 160.0f, 90.0f);
    const auto log = fx.takeLog();
    // The log holds four gesture lines plus at least two pairs of sets. Both gestures begin in the
    // order 6 then 5 and end in that same order.
    ASSERT_GE (log.size(), 8u);
    EXPECT_EQ (log[0], "begin 6");
    EXPECT_EQ (log[1], "begin 5");
    EXPECT_EQ (log[log.size() - 2], "end 6");
    EXPECT_EQ (log.back(), "end 5");
    // Between the opening and closing pairs, every step sets 5 and then 6. The bound i + 2 < size
    // stops before the two end lines.
    for (size_t i = 2; i + 2 < log.size(); i += 2)
    {
        EXPECT_EQ (log[i].rfind ("set 5 ", 0), 0u) << log[i];
        EXPECT_EQ (log[i + 1].rfind ("set 6 ", 0), 0u) << log[i + 1];
    }
    // The pad's final X and Y are the values the effect holds after the drag.
    EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kAmplitude), (float) pad.valueX);
    EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kFrequency), (float) pad.valueY);
}

TEST_F (CrunchEditorTest, AgitationKnobDragsTheSelectedAgitationAndUndoes)
{
    auto& p = panel();
    fx.currentAgitationGroup = 2;
    const float before = fx.getIndexedParameter (Zuveruva::kAgitation3Ampl);
    fx.recording = true;
    // Drives the knob as a drag would. The set therefore falls inside one gesture on the selected
    // agitation's depth parameter, which is 31 under agitation 2.
    p.sliderDragStarted (p.agitationDepthKnob.get());
    p.agitationDepthKnob->setValue (0.7, juce::sendNotificationSync);
    p.sliderDragEnded (p.agitationDepthKnob.get());
    EXPECT_EQ (fx.takeLog(), (Log { "begin 31", "set 31 0.700", "end 31" }));

    // One undo restores the value from before the whole gesture.
    ASSERT_TRUE (fx.undo());
    EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kAgitation3Ampl), before);

    // An agitation outside 0..3 sends nothing.
    fx.currentAgitationGroup = 7;
    fx.takeLog();
    p.agitationSpeedKnob->setValue (0.2, juce::sendNotificationSync);
    p.agitationSpeedValue->setText ("0.5", true);
    EXPECT_TRUE (fx.takeLog().empty());
}

namespace
{
// Records only the gesture begin and end notifications that a host listener receives, so they can
// be compared with the effect's own log.
struct HostGestures : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { log.push_back ("begin " + std::to_string (i)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { log.push_back ("end " + std::to_string (i)); }
    Log log;
};
} // namespace

TEST_F (CrunchEditorTest, PopupChoicesReachTheEffectInsideGestures)
{
    auto& p = panel();
    AnsweringMenus menus;
    ScopedPopupMenus scope (menus);
    HostGestures host;
    fx.addListener (&host);
    fx.recording = true;

    // Item 3 sets the source parameter to 0.5 inside one gesture, and the host sees the same begin
    // and end.
    choose (menus, *p.auxPopup, 3);  // "Side-Chain"
    EXPECT_EQ (fx.takeLog(), (Log { "begin 11", "set 11 0.500", "end 11" }));
    EXPECT_EQ (host.log, (Log { "begin 11", "end 11" }));

    // Item 7 is expected to set Bands to 6/11, written with three decimals as in the log.
    choose (menus, *p.bandsPopup, 7);  // "128"
    EXPECT_EQ (fx.takeLog(), (Log { "begin 4", "set 4 " + juce::String (6.0f / 11.0f, 3).toStdString(), "end 4" }));

    choose (menus, *p.agitationPopup, 4);  // "Agitation 4"
    // Item 4 selects agitation 3, counting from 0. The knobs follow only after the effect's tick,
    // so the check waits for it.
    EXPECT_EQ (fx.currentAgitationGroup.load(), 3);
    // The effect's tick turns the request into a refresh.
    EXPECT_EVENTUALLY (p.agitationSpeedValue->getText() == fx.getIndexedParameterText (Zuveruva::kAgitation4Speed));
    fx.removeListener (&host);
}

TEST_F (CrunchEditorTest, LoadFileAsksThroughTheDialogsAndAppliesTheAnswer)
{
    using namespace zuveruva_test;
    auto& p = panel();
    AnsweringMenus menus;
    ScopedPopupMenus scope (menus);
    TestDialogs dialogs;
    ScopedDialogs dialogScope (dialogs);

    // Cancelled: nothing loaded, the gesture closed, the pop-up back on the source in force.
    fx.recording = true;
    // Item 5 opens the file chooser. Cancelling it still closes the gesture it opened, with no set
    // in between, and the pop-up falls back to No Aux.
    choose (menus, *p.auxPopup, 5);  // "Load File"
    EXPECT_EQ (dialogs.choosers, 1);
    EXPECT_EQ (fx.takeLog(), (Log { "begin 11", "end 11" }));
    EXPECT_EQ (p.auxPopup->getText(), "No Aux");

    // A sound file: loaded and chosen as the source, inside one gesture.
    dialogs.chooserResult = writeWav (juce::File::createTempFile (".wav"), 2, 4410, 440.0);
    choose (menus, *p.auxPopup, 5);  // "Load File"
    EXPECT_EQ (dialogs.choosers, 2);
    EXPECT_EQ (dialogs.chooserPatterns, "*.wav;*.aif;*.aiff");
    // A sound file sets the source to 0.25, the file choice, inside the gesture. Reading that back
    // through FloatToIndexPopup with 4 entries gives index 1.
    EXPECT_EQ (fx.takeLog(), (Log { "begin 11", "set 11 0.250", "end 11" }));
    EXPECT_EQ (fx.getAuxFile(), dialogs.chooserResult);
    EXPECT_EQ (FloatToIndexPopup (fx.getIndexedParameter (Zuveruva::kAuxOn), 4), 1);

    // Not a sound file: refused with an alert, nothing replaced.
    const auto previous = dialogs.chooserResult;
    // The file has a .wav name but text inside, so it is refused by its contents: an alert is
    // shown, the previous file stays, and the gesture closes with no set.
    dialogs.chooserResult = juce::File::createTempFile (".wav");
    dialogs.chooserResult.replaceWithText ("not audio");
    choose (menus, *p.auxPopup, 5);
    EXPECT_EQ (dialogs.alertTitles.size(), 1);
    EXPECT_TRUE (dialogs.alertMessages[0].contains ("is not a valid sound file"));
    EXPECT_EQ (fx.getAuxFile(), previous);
    EXPECT_EQ (fx.takeLog(), (Log { "begin 11", "end 11" }));
    previous.deleteFile();
    dialogs.chooserResult.deleteFile();
}

namespace
{
// A chooser that stays open until the test answers it, as a person takes
// their time; cancelling it is noted, and the test may still answer it
// afterwards (a dialog is not always closed in time).
class HeldDialogs : public zuveruva_test::TestDialogs
{
public:
    // Keeps the completion instead of answering, and returns a dialog handle whose cancel only
    // counts.
    PendingDialog chooseFileToOpenAsync (const juce::String&, const juce::File&, const juce::String&,
                                         std::function<void (bool, const juce::File&)> done) override
    {
        pending = std::move (done);
        return PendingDialog ([this] { ++cancels; });
    }
    void answer (const juce::File& file)
    {
        // std::exchange clears the stored completion before calling it, so each chooser is
        // answered at most once; a second answer fails the assertion.
        auto done = std::exchange (pending, nullptr);
        ASSERT_TRUE (done != nullptr);
        // A default File is passed as a cancel, with false.
        done (file != juce::File(), file);
    }

    std::function<void (bool, const juce::File&)> pending;
    int cancels = 0;
};
} // namespace

TEST (CrunchChooserLifetime, AnAnswerAfterTheEditorAndTheEffectWentReachesNothing)
{
    guitest::ignoreXErrorsLikeAnApplication();
    AnsweringMenus menus;
    ScopedPopupMenus menuScope (menus);
    HeldDialogs dialogs;
    ScopedDialogs dialogScope (dialogs);
    const auto wav = zuveruva_test::writeWav (juce::File::createTempFile (".wav"), 2, 4410, 440.0);

    // Cancel, or a sound file chosen, once everything is gone.
    for (const auto& answer : { juce::File(), wav })
    {
        SCOPED_TRACE (answer.getFileName());
        auto fx = std::make_unique<SpyZuveruva>();
        HostGestures host;
        fx->addListener (&host);
        std::unique_ptr<ZuveruvaEditor> editor (dynamic_cast<ZuveruvaEditor*> (fx->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);

        // The panel's "Load File" chooser, then the effect's own.
        choose (menus, *editor->panel.auxPopup, 5);
        ASSERT_TRUE (dialogs.pending != nullptr);
        EXPECT_EQ (host.log, (Log { "begin 11" }));
        // The panel's completion is set aside so the effect's own chooser can be held in its
        // place.
        auto panelsAnswer = std::exchange (dialogs.pending, nullptr);
        fx->runLoadFileCommand();
        ASSERT_TRUE (dialogs.pending != nullptr);

        // Closing the editor closes its chooser and the gesture it kept open.
        const int cancelsBefore = dialogs.cancels;
        // Telling the effect before the editor is deleted cancels the panel's chooser and ends the
        // gesture that item 5 began.
        fx->editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_EQ (dialogs.cancels, cancelsBefore + 1);
        EXPECT_EQ (host.log, (Log { "begin 11", "end 11" }));

        // The effect going closes its own.
        fx->removeListener (&host);
        // Destroying the effect cancels its own chooser, which is the second cancel.
        fx.reset();
        EXPECT_EQ (dialogs.cancels, cancelsBefore + 2);

        // Late answers reach nothing (AddressSanitizer watches).
        dialogs.answer (answer);
        dialogs.pending = std::move (panelsAnswer);
        dialogs.answer (answer);
        EXPECT_TRUE (dialogs.alertTitles.isEmpty());
    }
    wav.deleteFile();
}

TEST_F (CrunchEditorTest, ButtonsAreGesturesAndSampleLastsWhileHeld)
{
    auto& p = panel();
    fx.recording = true;
    press (*p.sampleButton, 5, 5);
    // Sample is 1 while the button is held and goes back to 0 on release, with both sets inside
    // one gesture.
    EXPECT_EQ (fx.getIndexedParameter (Zuveruva::kSample), 1.0f);
    release (*p.sampleButton, 5, 5);
    EXPECT_EQ (fx.takeLog(), (Log { "begin 14", "set 14 1.000", "set 14 0.000", "end 14" }));

    press (*p.memoryButton, 5, 5);
    release (*p.memoryButton, 5, 5);
    EXPECT_EQ (fx.takeLog(), (Log { "begin 3", "set 3 1.000", "end 3" }));

    press (*p.mixAgitButton, 4, 5);
    release (*p.mixAgitButton, 4, 5);
    // The mix agitation button sends its own agitation ID, formatted to three decimals as in the
    // log.
    const auto id = juce::String (p.mixAgitButton->getAgitationID(), 3).toStdString();
    EXPECT_EQ (fx.takeLog(), (Log { "begin 25", "set 25 " + id, "end 25" }));

    // Undo while disabled does nothing; once enabled it undoes the last gesture.
    press (*p.undoButton, 5, 5);
    release (*p.undoButton, 5, 5);
    EXPECT_EQ (fx.getIndexedParameter (Zuveruva::kMixAgit), p.mixAgitButton->getAgitationID());
    p.updateParametersFromFilter();
    ASSERT_TRUE (p.undoButton->isEnabled());
    press (*p.undoButton, 5, 5);
    release (*p.undoButton, 5, 5);
    EXPECT_NE (fx.getIndexedParameter (Zuveruva::kMixAgit), p.mixAgitButton->getAgitationID());
}

TEST_F (CrunchEditorTest, PlayerAndAgitationMessages)
{
    using namespace zuveruva_test;
    auto& p = panel();
    struct Row { const char* message; Log expected; };
    // Each message with the sets it should cause. Begin sets 16 to 0 and then to 1. A loop needs
    // two numbers, and NaN or non-numbers are ignored. ChangeAgitation accepts only some indices,
    // and takes 0.857143 but not 7. Unknown, incomplete or empty messages do nothing.
    const Row rows[] = {
        { "Begin", { "set 16 0.000", "set 16 1.000" } },
        { "Start", { "set 15 1.000" } },
        { "Pause", { "set 15 0.000" } },
        { "Start&Record", {} },
        { "Pause&Record", {} },
        { "RecordOn", {} },
        { "Gain 0.5", {} },
        { "LoopOn", { "set 17 1.000" } },
        { "LoopOff", { "set 17 0.000" } },
        { "Loop 0.25 0.75 ", { "set 18 0.250", "set 19 0.750" } },
        { "Loop 0.25", {} },
        { "Loop x y", {} },
        { "Loop nan 0.5", {} },
        { "Position abc", {} },
        { "Open ", {} },
        { "ChangeAgitation 25 0.857143", { "set 25 0.857" } },
        { "ChangeAgitation 4 0.5", {} },
        { "ChangeAgitation 40 0.5", {} },
        { "ChangeAgitation -1 0.5", {} },
        { "ChangeAgitation 26 7", {} },
        { "ChangeAgitation 26", {} },
        { "SyncOn", { "set 36 1.000" } },
        { "SyncOff", { "set 36 0.000" } },
        { "Sync", {} },
        { "", {} },
    };
    fx.recording = true;
    for (const auto& r : rows)
    {
        p.actionListenerCallback (r.message);
        EXPECT_EQ (fx.takeLog(), r.expected) << r.message;
    }

    // Positions move the auxiliary reader, in seconds; a comma locale changes nothing.
    fx.recording = false;
    // Twenty seconds of audio at the test's sample rate, so a position of 12.5 seconds lies inside
    // the file.
    const auto file = writeWav (juce::File::createTempFile (".wav"), 1, (int) sampleRate * 20, 220.0);
    fx.loadAuxFile (file.getFullPathName());
    ASSERT_NE (fx.getAuxReader(), nullptr);
    // The positions must still be read correctly while a locale with a decimal comma is in force.
    CommaLocaleScope comma;
    for (float t : { 12.5f, 0.0f })
    {
        p.actionListenerCallback ("Position " + juce::String (t, 1));
        // The reader's refill position in samples, divided by the file's rate, gives seconds; for
        // example 12.5 s must match within 0.01.
        EXPECT_NEAR ((double) fx.getAuxReader()->refillPosition.load() / fx.getAuxReader()->fileSampleRate, t, 0.01) << t;
    }
    file.deleteFile();
}

TEST_F (CrunchEditorTest, KeyPWritesTheNextSnapshotIntoTheInjectedFolder)
{
    auto& p = panel();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("crunch-snap", "");
    ASSERT_TRUE (folder.createDirectory());
    p.zuveruvaView->snapshotFolder = [folder] { return folder; };
    // Snapshots 0 to 2 already exist, so the next two presses must write 3 and then 4.
    for (int k = 0; k < 3; ++k)
        folder.getChildFile ("Zuveruva_" + juce::String (k) + ".jpg").replaceWithText ("x");

    // Q is not handled; P and shift-p both take a snapshot.
    EXPECT_FALSE (p.keyPressed (juce::KeyPress ('Q')));
    EXPECT_TRUE (p.keyPressed (juce::KeyPress ('P')));
    EXPECT_TRUE (p.keyPressed (juce::KeyPress ('p', juce::ModifierKeys::shiftModifier, 0)));
    const auto third = folder.getChildFile ("Zuveruva_3.jpg");
    ASSERT_TRUE (third.existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Zuveruva_4.jpg").existsAsFile());
    const auto picture = juce::ImageFileFormat::loadFrom (third);
    EXPECT_EQ (picture.getWidth(), p.zuveruvaView->getWidth());
    EXPECT_EQ (picture.getHeight(), p.zuveruvaView->getHeight());

    // A folder that cannot take the file: nothing written, no failure.
    p.zuveruvaView->snapshotFolder = [folder] { return folder.getChildFile ("missing"); };
    // The key still counts as handled when the folder does not exist.
    EXPECT_TRUE (p.keyPressed (juce::KeyPress ('P')));
    folder.deleteRecursively();
}

TEST_F (CrunchEditorTest, ValueLabelDragStepsInOrderInsideOneGesture)
{
    auto& label = *panel().gainValue;
    fx.setIndexedParameter (Zuveruva::kGain, 0.5f);
    fx.recording = true;
    // The press starts at y 7. Moving to 1 and then to -5 is two steps up, and moving to 6 is one
    // step down, all in one gesture.
    press (label, 10, 7);
    drag (label, 10, 1);    // up one step
    drag (label, 10, -5);   // and another
    drag (label, 10, 6);    // down again
    release (label, 10, 6);
    Log log;  // the label delivers its acts in order
    // The label sends its steps later, so the log is gathered until the gesture ends.
    EXPECT_TRUE (pumpUntil ([&] {
        for (auto& line : fx.takeLog())
            log.push_back (line);
        return ! log.empty() && log.back() == "end 8";
    }));
    ASSERT_EQ (log.size(), 5u);
    EXPECT_EQ (log.front(), "begin 8");
    EXPECT_EQ (log.back(), "end 8");
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ (log[i].rfind ("set 8 ", 0), 0u) << log[i];
    // The second step differs from the first.
    EXPECT_NE (log[1], log[2]);
    EXPECT_EQ (log[1], log[3]);  // up, up, down: back to the first step
}

TEST_F (CrunchEditorTest, AgitationChoiceStaysWithinTheFourAgitations)
{
    auto& p = panel();
    // Pairs each chosen value with the agitation it should select. Values above 3 stay at 3 and -1
    // becomes 0, so the selection stays within 0 to 3.
    const std::pair<float, int> cases[] = { { 1.0f, 1 }, { 3.0f, 3 }, { 4.0f, 3 }, { 9.0f, 3 }, { -1.0f, 0 }, { 5.0f, 3 } };
    for (const auto& [chosen, agitation] : cases)
    {
        // Sets the pop-up's value and calls its change callback directly, as a choice from the
        // menu would.
        p.agitationPopup->setValue (chosen, true);
        p.changeListenerCallback (p.agitationPopup.get());
        EXPECT_EQ (fx.currentAgitationGroup.load(), agitation) << chosen;
        p.updateParametersFromFilter();
        EXPECT_EQ (p.agitationPopup->getSelected(), agitation) << chosen;
    }

    // The knobs stand for the last agitation's parameters and reach them.
    EXPECT_FLOAT_EQ ((float) p.agitationDepthKnob->getValue(), fx.getIndexedParameter (Zuveruva::kAgitation4Ampl));
    // The last case left agitation 3 selected, so the depth knob writes the fourth agitation's
    // depth.
    p.agitationDepthKnob->setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kAgitation4Ampl), 0.25f);
}

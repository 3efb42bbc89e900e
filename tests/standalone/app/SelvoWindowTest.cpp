// The application's window with HOME in a temporary folder, an audio device
// type that offers no device and dialogs that answer at once: start-up
// defaults, the no-device warning, the settings round trip, corrupt settings
// and a failed effect.
#include "SelvoTestSupport.h"

#include "RariZuz.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace selvo;

namespace
{
// Fixture that gives each test a fresh temporary HOME through TempHomeTest, a device manager whose
// only device type offers no device, and dialogs that answer at once and record what they showed;
// tests open windows with start() and close them with quit(), then read the written settings file.
class SelvoWindowTest : public selvo_test::TempHomeTest
{
protected:
    // The base SetUp runs first; the seams are filled before any test calls start(), and a test
    // may still overwrite other seams (as createEffect below) before opening a window.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Registering only NoDeviceType leaves the window nothing to open, which is what produces
        // the device warning on every start.
        seams.addDeviceTypes = [] (juce::AudioDeviceManager& m) {
            m.addAudioDeviceType (std::make_unique<selvo_test::NoDeviceType>());
        };
    }

    // openWindow receives the fixture's seams, so any change to seams must come before this call.
    std::unique_ptr<StandaloneFilterWindow> start() { return openWindow (seams); }

    // Deletes the window, then the store (which writes the file), as at quit.
    void quit (std::unique_ptr<StandaloneFilterWindow>& w)
    {
        // The window goes first so that what it leaves in the store is in the file the store
        // writes; tests read settingsFile() only after quit.
        w.reset();
        StoredSettings::deleteInstance();
    }
    // juce::parseXML gives null for a missing or non-XML file, which the caller asserts against.
    std::unique_ptr<juce::XmlElement> savedXml() const { return juce::parseXML (settingsFile()); }
    juce::String saved (const juce::String& key) const
    {
        // Opened with the application's own options so the file is read in the format it was
        // written in; "<absent>" tells a missing key from one saved as the empty string.
        juce::PropertiesFile p (settingsFile(), StoredSettings::currentOptions ("Vokt Selvo"));
        return p.getValue (key, "<absent>");
    }

    // Declared before scoped, so the recorder is built before ScopedDialogs installs it and
    // destroyed after it is removed.
    selvo_test::AnsweringDialogs dialogs;
    ScopedDialogs scoped { dialogs };
    StandaloneFilterWindow::Seams seams;
};
} // namespace

TEST_F (SelvoWindowTest, FirstStartWithoutDeviceWarnsAndTakesDefaults)
{
    auto w = start();
    ASSERT_NE (w->filter, nullptr);
    EXPECT_EQ (w->getName(), "Vokt Selvo");
    EXPECT_EQ (w->filter->getName(), "Vokt Selvo");
    // The single alert is recorded as title and message joined by "|".
    ASSERT_EQ (dialogs.alerts.size(), 1);
    EXPECT_EQ (dialogs.alerts[0], "Audio device|Could not initialize audio device\nSelect an audio device in Audio Option panel");
    // Drawn in the look of every other box of the application, though no
    // editor exists yet.
    ASSERT_EQ (dialogs.alertLooks.size(), 1u);
    EXPECT_NE (dynamic_cast<MyLookAndFeel*> (dialogs.alertLooks[0]), nullptr);
    EXPECT_FLOAT_EQ (w->streamer->getGain(), 0.8f);
    EXPECT_EQ (w->fileOption, 2);
    EXPECT_EQ (w->bitsOption, 0);
    EXPECT_FALSE (w->splitFiles);
    EXPECT_EQ (w->srMode, 1);
    EXPECT_EQ (w->srQuality, 1);
    EXPECT_EQ (w->currentFile, juce::File());
    ASSERT_NE (w->content, nullptr);
    // With default mode the player bar is 60 pixels, the editor sits right under it, and the
    // content is exactly bar plus editor tall.
    EXPECT_EQ (w->content->playerHeight, 60);
    EXPECT_EQ (w->content->filterEditor->getY(), 60);
    EXPECT_EQ (w->content->getHeight(), 60 + w->content->filterEditor->getHeight());
    EXPECT_TRUE (w->isVisible());

    // Play with no device and no file returns at once.
    w->streamer->startPlay();
    EXPECT_FALSE (w->streamer->isPlaying());

    quit (w);
    // The file is written at quit even with no device and no file loaded.
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (saved ("CurrentFiles"), "");
    EXPECT_EQ (saved ("playMode"), "0");
    EXPECT_EQ (saved ("variableSpeed"), "0.0");
    EXPECT_EQ (saved ("BeginLoop"), "<absent>");
    EXPECT_NE (saved ("filterState"), "<absent>");
}

TEST_F (SelvoWindowTest, SettingsComeBackAfterRestart)
{
    auto w = start();
    w->streamer->setGain (0.5f);
    w->fileOption = 1;
    w->bitsOption = 2;
    w->splitFiles = true;
    w->srMode = 0;
    w->srQuality = 0;
    w->content->player.waveform->showTimeAtCursor = true;
    w->content->player.waveform->showTimeAtMouse = false;
    // The position is read back from the window rather than taken as 37, 41, so the check holds
    // wherever the window actually settled.
    w->setTopLeftPosition (37, 41);
    const int x = w->getX(), y = w->getY();
    // The program name lives in the filter's state, so this checks that the state comes back
    // through the settings file.
    w->filter->changeProgramName (w->filter->getCurrentProgram(), "Round trip");
    quit (w);

    w = start();
    EXPECT_FLOAT_EQ (w->streamer->getGain(), 0.5f);
    EXPECT_EQ (w->fileOption, 1);
    EXPECT_EQ (w->bitsOption, 2);
    EXPECT_TRUE (w->splitFiles);
    EXPECT_EQ (w->srMode, 0);
    EXPECT_EQ (w->srQuality, 0);
    EXPECT_TRUE (w->content->player.waveform->showTimeAtCursor);
    EXPECT_FALSE (w->content->player.waveform->showTimeAtMouse);
    EXPECT_EQ (w->getX(), x);
    EXPECT_EQ (w->getY(), y);
    EXPECT_EQ (w->filter->getProgramName (w->filter->getCurrentProgram()), "Round trip");
    quit (w);
}

TEST_F (SelvoWindowTest, CorruptSettingsGiveDefaultsAndTheAppStarts)
{
    // The whole settings file, and what it gives.
    struct Case { const char* text; int srMode; float gain; };
    // Empty and non-XML files give the defaults (srMode 1, gain 0.8); in the third, Gain 0.25 is
    // kept, the undecodable filterState is skipped, "seven" reads as 0 for srMode, and a lone
    // windowX does not stop start-up.
    const Case cases[] = {
        { "", 1, 0.8f },
        { "not xml at all <<<", 1, 0.8f },
        { "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"Gain\" val=\"0.25\"/>"
          "<VALUE name=\"filterState\" val=\"@@@ not base 64 @@@\"/>"
          "<VALUE name=\"srMode\" val=\"seven\"/><VALUE name=\"windowX\" val=\"300\"/></PROPERTIES>", 0, 0.25f },
    };
    for (const auto& c : cases)
    {
        const char* text = c.text;
        // Each failure then prints the file text that caused it.
        SCOPED_TRACE (text);
        // The temporary HOME starts without the config folder, and the file cannot be written
        // without its parent.
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (text));
        auto w = start();
        ASSERT_NE (w->filter, nullptr);
        ASSERT_NE (w->content, nullptr);
        EXPECT_EQ (w->getName(), "Vokt Selvo");
        EXPECT_EQ (w->srMode, c.srMode);
        EXPECT_FLOAT_EQ (w->streamer->getGain(), c.gain);
        quit (w);
        // The assertion also proves quit wrote a file; removing it keeps each case to its own
        // text.
        ASSERT_TRUE (settingsFile().deleteFile());
    }
}

TEST_F (SelvoWindowTest, GarbageFilterStateIsIgnoredAndAValidOneApplied)
{
    auto w = start();
    // The name before the rename is what a rejected state must leave in place.
    const auto original = w->filter->getProgramName (w->filter->getCurrentProgram());
    w->filter->changeProgramName (w->filter->getCurrentProgram(), "Kept");
    juce::MemoryBlock state;
    // Taken after the rename, so the valid case carries "Kept".
    w->filter->getStateInformation (state);
    quit (w);

    // The garbage case runs first; the file then holds a "Kept" state from the earlier quit, so
    // expecting the original name shows the garbage replaced it and was then ignored.
    for (const bool valid : { false, true })
    {
        {
            // The block ends the PropertiesFile before the window opens, so the application reads
            // only what was saved.
            juce::PropertiesFile p (settingsFile(), StoredSettings::currentOptions ("Vokt Selvo"));
            p.setValue ("filterState", valid ? state.toBase64Encoding() : juce::String ("12.garbage"));
            ASSERT_TRUE (p.save());
        }
        w = start();
        EXPECT_EQ (w->filter->getProgramName (w->filter->getCurrentProgram()), valid ? "Kept" : original) << valid;
        quit (w);
    }
}

TEST_F (SelvoWindowTest, EditorSizeInTheFilterStateIsBoundedAtStartUp)
{
    // The state is applied before the editor opens and again once it is open.
    struct Case { int32_t w, h; int openW, openH; };
    // An out-of-range width gives the whole default 560 x 432 even with a good height (4001 x 600,
    // -5 x 600); a good width with a bad height keeps the width (900 x 4001 gives 900 x 432); 760
    // x 600 is kept.
    const Case cases[] = {
        { 0, 0, 560, 432 },     { 1, 1, 560, 432 },          { 559, 431, 560, 432 },
        { 4001, 600, 560, 432 }, { 16384, 16384, 560, 432 }, { -5, 600, 560, 432 },
        { 900, 4001, 900, 432 }, { 900, -5, 900, 432 },      { 760, 600, 760, 600 },
    };
    // A separate instance only builds a state blob with the chosen size; its int32_t fields let
    // negative sizes be stored.
    RariZuz source;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        source.savedEditorWidth = c.w;
        source.savedEditorHeight = c.h;
        juce::MemoryBlock state;
        source.getStateInformation (state);
        {
            ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
            juce::PropertiesFile p (settingsFile(), StoredSettings::currentOptions ("Vokt Selvo"));
            p.setValue ("filterState", state.toBase64Encoding());
            ASSERT_TRUE (p.save());
        }
        auto w = start();
        auto* editor = w->content->filterEditor;
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), c.openW);
        EXPECT_EQ (editor->getHeight(), c.openH);
        // The content follows the editor's width and stacks the bar above it.
        EXPECT_EQ (w->content->getWidth(), c.openW);
        EXPECT_EQ (w->content->getHeight(), w->content->playerHeight + c.openH);
        quit (w);
    }
}

TEST_F (SelvoWindowTest, OlderSettingsFileIsCopiedOnceAndLeftAlone)
{
    // The older file is written in the older format, and the application must pick up its Gain of
    // 0.3.
    const auto older = StoredSettings::olderFile ("Vokt Selvo");
    {
        juce::PropertiesFile p (older, StoredSettings::olderOptions ("Vokt Selvo"));
        p.setValue ("Gain", 0.3);
        ASSERT_TRUE (p.save());
    }
    const auto olderText = older.loadFileAsString();
    auto w = start();
    EXPECT_FLOAT_EQ (w->streamer->getGain(), 0.3f);
    quit (w);
    EXPECT_NEAR (saved ("Gain").getDoubleValue(), 0.3, 1e-6);
    // The older file is read, not rewritten.
    EXPECT_EQ (older.loadFileAsString(), olderText);
}

TEST_F (SelvoWindowTest, FailedEffectQuitsWritingOnlyThePosition)
{
    // A null effect makes the window give up before it creates the filter, content or device
    // manager.
    seams.createEffect = [] { return static_cast<MyEffect*> (nullptr); };
    auto w = start();
    EXPECT_EQ (w->filter, nullptr);
    EXPECT_EQ (w->content, nullptr);
    EXPECT_EQ (w->deviceManager, nullptr);
    quit (w);
    auto xml = savedXml();
    ASSERT_NE (xml, nullptr);
    juce::StringArray keys;
    for (auto* e : xml->getChildIterator())
        keys.add (e->getStringAttribute ("name"));
    // Sorting case-sensitively makes the check independent of the order of the file's entries.
    keys.sort (false);
    EXPECT_EQ (keys.joinIntoString (","), "windowX,windowY");
}

TEST_F (SelvoWindowTest, WindowXWithoutWindowYCentres)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithText (
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"windowX\" val=\"3\"/></PROPERTIES>"));
    auto w = start();
    // With windowX but no windowY the position is ignored and the window is centred on the primary
    // display, within 2 pixels of rounding.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_NEAR (w->getBounds().getCentreX(), area.getCentreX(), 2);
    quit (w);
}

TEST_F (SelvoWindowTest, ModeChangeResizesTheBar)
{
    auto w = start();
    auto& c = *w->content;
    const int h = c.getHeight();
    // Mode 1 widens the bar from 60 to 80, the content grows by the 20 and the editor moves down
    // with it.
    w->newMode (1);
    EXPECT_EQ (c.playerHeight, 80);
    EXPECT_EQ (c.getHeight(), h + 20);
    EXPECT_EQ (c.filterEditor->getY(), 80);
    // Mode 5 keeps the 80-pixel bar of mode 1.
    w->newMode (5);
    EXPECT_EQ (c.playerHeight, 80);
    w->newMode (0);
    EXPECT_EQ (c.playerHeight, 60);
    EXPECT_EQ (c.getHeight(), h);
    quit (w);
}

TEST_F (SelvoWindowTest, ShiftResizeKeepsTheEditorProportions)
{
    auto w = start();
    auto* constrainer = w->editorConstrainer;
    ASSERT_NE (constrainer, nullptr);
    auto& content = *w->content;
    auto& editor = *content.filterEditor;

    // player mode, then how much the window's corner is dragged
    struct Case { int mode, dw, dh; };
    // Wide and tall corner drags, and drags on one axis only, under both bar heights.
    const Case cases[] = { { 0, 280, 100 }, { 0, 40, 300 }, { 1, 200, 0 }, { 1, 0, 250 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + ": " + juce::String (c.dw) + " x " + juce::String (c.dh));
        w->newMode (c.mode);
        // The constrainer reads the global modifier state, so Shift is set before resizeStart and
        // cleared after resizeEnd to keep it from later cases and tests.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
        constrainer->resizeStart();
        const double ratio = constrainer->ratio;
        const auto from = w->getBounds();
        // The two false and two true flags mean the bottom-right corner is dragged while the top
        // and left edges stay.
        constrainer->setBoundsForComponent (w.get(), from.withSize (from.getWidth() + c.dw, from.getHeight() + c.dh),
                                            false, false, true, true);
        constrainer->resizeEnd();
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();

        // Even a purely vertical drag such as { 1, 0, 250 } widens the window, because the
        // proportions are kept.
        EXPECT_GT (w->getWidth(), from.getWidth());
        EXPECT_EQ (content.getHeight(), content.playerHeight + editor.getHeight());
        // The editor under the player bar keeps the proportions it had, to a pixel of rounding.
        EXPECT_NEAR (editor.getHeight(), editor.getWidth() / ratio, 1.0);
    }
    quit (w);
}

TEST (SelvoSpeed, SliderToSpeed)
{
    struct Case { float value; bool snap; float speed; };
    // 0.5 gives 0 with or without snapping, the ends give -2 and 2, 0.75 snaps to 1.0, and
    // snapping moves 0.9 from 1.6 to 1.5874.
    const Case cases[] = {
        { 0.75f, true, 1.0f }, { 0.9f, true, 1.5874f }, { 0.3f, true, -0.7937f }, { 1.0f, true, 2.0f },
        { 0.0f, true, -2.0f }, { 0.5f, true, 0.0f }, { 0.5f, false, 0.0f }, { 0.9f, false, 1.6f },
        { 0.6f, true, 0.3969f },
    };
    // The 1e-4 tolerance covers the expected values being rounded to four decimals.
    for (const auto& c : cases)
        EXPECT_NEAR (ComponentFilter::speedForSlider (c.value, c.snap), c.speed, 1e-4f) << c.value << " " << c.snap;
}

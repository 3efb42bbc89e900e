// What the application reads from outside: a named pipe named by every way a
// sound file comes in, damaged settings files (and the settings fuzz
// target's seeds), and settings that cannot be written.
#include "SelvoTestSupport.h"

#include "Deadline.h"
#include "OutsideFiles.h"
#include "UnwrittenFifo.h"
#include "settings_fuzz.h"

#include "FuzzSeeds.h"

#include <sys/stat.h>

using namespace selvo;
using namespace selvo_test;

namespace
{
const juce::File corpus (VOKT_SETTINGS_CORPUS);

class SelvoOutsideFiles : public SelvoFixture
{
protected:
    int alertsStartingWith (const juce::String& title) const
    {
        int n = 0;
        for (const auto& a : dialogs.alerts)
            n += a.startsWith (title + "|") ? 1 : 0;
        return n;
    }
    juce::String saved (const juce::String& key) const
    {
        juce::PropertiesFile p (settingsFile(), StoredSettings::currentOptions ("Vokt Selvo"));
        return p.getValue (key, "<absent>");
    }
};
} // namespace

TEST_F (SelvoOutsideFiles, ANamedPipeIsRefusedByEveryWayWithoutBeingOpened)
{
    UnwrittenFifo fifo (home.getChildFile ("pipe.wav"));
    ASSERT_TRUE (fifo.isReady());
    const auto a = wav ("a.wav", 2);
    auto& w = start();
    w.actionListenerCallback ("Open " + a.getFullPathName());
    w.actionListenerCallback ("LoopOn");
    w.actionListenerCallback ("Start");
    ASSERT_TRUE (pumpUntil ([&] { return w.streamer->isPlaying(); }));
    const auto title = w.getName();
    const juce::String refusal = "Error in reading pipe.wav|pipe.wav is not a valid sound file";

    // The file dialog, a drop on the player, a recent file.
    dialogs.chosenFile = fifo.file;
    w.menuItemSelected (1, 0);
    w.content->player.filesDropped ({ fifo.file.getFullPathName() }, 10, 10);
    ASSERT_TRUE (pumpUntil ([&] { return dialogs.alerts.size() == 2; }));
    w.recentFiles->addFile (fifo.file);
    w.menuItemSelected (100, 0);
    EXPECT_EQ (dialogs.alerts.joinIntoString ("\n"), juce::StringArray (refusal, refusal, refusal).joinIntoString ("\n"));

    // The player's own view never opens it either.
    ComponentPlayer other (true);
    other.openFile (fifo.file);

    EXPECT_EQ (w.currentFile, a);
    EXPECT_EQ (w.getName(), title);
    EXPECT_EQ (w.content->player.getCurrentFile(), a);
    EXPECT_TRUE (w.streamer->isPlaying());
    quit();

    // The start-up restore: no file, no message (as for a file that has gone).
    {
        juce::PropertiesFile p (settingsFile(), StoredSettings::currentOptions ("Vokt Selvo"));
        p.setValue ("CurrentFiles", fifo.file.getFullPathName());
        ASSERT_TRUE (p.save());
    }
    dialogs.alerts.clear();
    auto& again = start();
    EXPECT_EQ (again.currentFile, juce::File());
    EXPECT_EQ (again.streamer->getAudioReader(), nullptr);
    EXPECT_EQ (again.getName(), "Vokt Selvo");
    EXPECT_TRUE (dialogs.alerts.isEmpty());
    EXPECT_FALSE (fifo.wasOpened());
}

TEST_F (SelvoOutsideFiles, DamagedSettingsAreKeptBesideAndReportedOnce)
{
    juce::MemoryBlock fixture;
    ASSERT_TRUE (corpus.getChildFile ("damaged-utf8-hangs-parser").loadFileAsData (fixture));
    std::string deep = "<?xml version=\"1.0\"?><PROPERTIES>";
    for (int i = 0; i < 200000; ++i)
        deep += "<VALUE>";
    const std::string cases[] = {
        std::string (static_cast<const char*> (fixture.getData()), fixture.getSize()),
        // Cut short in the middle of a character, and a value holding deeply nested XML.
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"Gain\" val=\"0.25\"/><VALUE name=\"x\" val=\"\xe2\x82",
        deep,
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"a\" val=\""
            + [] { std::string s; for (int i = 0; i < 100000; ++i) s += "&lt;a&gt;"; return s; }() + "\"/></PROPERTIES>",
        "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\"><PROPERTIES><VALUE name=\"Gain\" val=\"&a;\"/></PROPERTIES>",
    };
    const auto kept = settingsFile().getSiblingFile ("Vokt Selvo.settings.damaged");
    for (const auto& bytes : cases)
    {
        SCOPED_TRACE (bytes.substr (0, 60));
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size()));
        // The check that comes before JUCE's parser finishes, and finds the damage.
        const auto problem = runWithDeadline<juce::String> ([f = settingsFile()] { return StoredSettings::problemWith (f); },
                                                            std::chrono::seconds (10));
        ASSERT_TRUE (problem.has_value()) << "the check hangs";
        EXPECT_TRUE (problem->isNotEmpty());

        dialogs.alerts.clear();
        auto& w = start();
        EXPECT_EQ (alertsStartingWith ("Damaged settings"), 1);
        EXPECT_TRUE (dialogs.alerts.joinIntoString ("\n").contains ("Vokt Selvo.settings.damaged"));
        juce::MemoryBlock keptBytes;
        ASSERT_TRUE (kept.loadFileAsData (keptBytes));
        EXPECT_EQ (keptBytes, juce::MemoryBlock (bytes.data(), bytes.size()));
        EXPECT_FLOAT_EQ (w.streamer->getGain(), 0.8f);
        EXPECT_EQ (w.srMode, 1);
        EXPECT_EQ (w.getName(), "Vokt Selvo");
        w.streamer->setGain (0.5f);
        quit();

        // The next start finds the new file, and says nothing.
        dialogs.alerts.clear();
        auto& next = start();
        EXPECT_EQ (alertsStartingWith ("Damaged settings"), 0);
        EXPECT_FLOAT_EQ (next.streamer->getGain(), 0.5f);
        quit();
        ASSERT_TRUE (kept.deleteFile());
        ASSERT_TRUE (settingsFile().deleteFile());
    }
}

TEST_F (SelvoOutsideFiles, ANamedPipeAsTheSettingsFileIsPutAside)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    UnwrittenFifo fifo (settingsFile());
    ASSERT_TRUE (fifo.isReady());
    auto& w = start();
    EXPECT_EQ (alertsStartingWith ("Damaged settings"), 1);
    EXPECT_EQ (w.getName(), "Vokt Selvo");
    quit();
    EXPECT_TRUE (isRegularFile (settingsFile()));
    EXPECT_FALSE (fifo.wasOpened());
}

TEST_F (SelvoOutsideFiles, AFailedSaveIsReportedOnceUntilASaveSucceeds)
{
    // The settings folder's place taken by a file: nothing, not even root,
    // can write the settings there.
    const auto folder = settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    auto& w = start();
    auto* store = StoredSettings::getInstance();

    w.streamer->setGain (0.3f);
    store->getProps()->setValue ("Gain", 0.3);
    EXPECT_FALSE (store->save());
    store->getProps()->setValue ("Gain", 0.4);
    EXPECT_FALSE (store->save());
    EXPECT_EQ (alertsStartingWith ("Settings not saved"), 1);
    EXPECT_TRUE (dialogs.alerts.joinIntoString ("\n").contains (settingsFile().getFullPathName()));

    // Writable again: saved, without a word; broken again: told again.
    ASSERT_TRUE (folder.deleteFile());
    store->getProps()->setValue ("Gain", 0.5);
    EXPECT_TRUE (store->save());
    EXPECT_NEAR (saved ("Gain").getDoubleValue(), 0.5, 1e-9);
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    store->getProps()->setValue ("Gain", 0.6);
    EXPECT_FALSE (store->save());
    EXPECT_EQ (alertsStartingWith ("Settings not saved"), 2);

    // Quitting (the window writes every key, the store saves) adds nothing.
    quit();
    EXPECT_EQ (alertsStartingWith ("Settings not saved"), 2);
}

TEST_F (SelvoOutsideFiles, SettingsSeedsReplayCleanly)
{
    expectSeedsReplayCleanly (corpus, 3, settingsFuzzInput);
}

// Writes the settings seeds of a session with a file, a loop, a speed and a
// device, and of a first start; run by hand when the keys change:
//   vokt_selvo_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteSettingsSeeds'
TEST_F (SelvoOutsideFiles, DISABLED_WriteSettingsSeeds)
{
    ASSERT_TRUE (corpus.createDirectory());
    {
        start();
        quit();
        ASSERT_TRUE (settingsFile().copyFileTo (corpus.getChildFile ("first-start")));
    }
    {
        const auto a = wav ("a.wav", 2);
        auto& w = start();
        w.actionListenerCallback ("Open " + a.getFullPathName());
        w.actionListenerCallback ("Loop 0.25 0.75");
        w.actionListenerCallback ("Gain 0.6");
        w.newMode (1);
        w.streamer->setVariableSpeed (-1.5f);
        w.recentFiles->addFile (home.getChildFile ("gone.wav"));
        quit();
        ASSERT_TRUE (settingsFile().copyFileTo (corpus.getChildFile ("session-with-file")));
    }
}

// Sound-file check before a file is opened as a source.
#include "AudioFileCheck.h"
#include "ExtensibleWav.h"
#include "MyAudioReader.h"
#include "PlayerTestFiles.h"
#include "UnwrittenFifo.h"

#include <gtest/gtest.h>

namespace
{
// Fixture that turns each sound-file alert into one "title|message" string in alerts, on top of
// the temp folder from TempFolderTest, so the tests can compare alerts as text.
class AudioFileCheckTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // Installed after the base SetUp so the folder already exists. The "|" join matches the
        // shape of every expected alert string below.
        setSoundFileAlert ([this] (const juce::String& title, const juce::String& message) {
            alerts.add (title + "|" + message);
        });
    }
    void TearDown() override
    {
        // The handler captures this, so it is removed before the fixture and its alerts array go
        // away, and only then does the base clean up the folder.
        setSoundFileAlert ({});
        TempFolderTest::TearDown();
    }

    juce::StringArray alerts;
};

// The extensible WAV (no channel mask) as a file.
juce::File extensibleWav (const juce::File& file, int channels)
{
    // The write can fail without stopping the test, because EXPECT_TRUE only records the failure;
    // the file is returned either way.
    const juce::MemoryBlock wav = extensibleWavBytes (channels);
    EXPECT_TRUE (file.replaceWithData (wav.getData(), wav.getSize()));
    return file;
}
} // namespace

TEST_F (AudioFileCheckTest, ChecksAndReportsEachKindOfFile)
{
    const auto text = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("hello"));
    struct Case
    {
        juce::File file;
        int check;
        const char* alert; // empty: no alert
    };
    // validateAudioFile is expected to give -1 for a missing or unreadable file, 0 for mono or
    // stereo, and the channel count for anything wider, e.g. 6 for six.wav and 300 for many.wav.
    const Case cases[] = {
        { folder.getChildFile ("missing.wav"), -1, "Error in reading missing.wav|missing.wav is not a valid sound file" },
        { text, -1, "Error in reading notes.wav|notes.wav is not a valid sound file" },
        { wavFile ("mono.wav", 44100.0, 1, 100), 0, "" },
        { wavFile ("stereo.wav", 44100.0, 2, 100), 0, "" },
        { wavFile ("six.wav", 44100.0, 6, 100), 6,
          "Error in reading six.wav|six.wav is a 6 channels audio file\n Vokt Tools can read only mono or stereo audio files" },
        // More channels than there are named speakers: the reader's layout runs past them.
        { extensibleWav (folder.getChildFile ("many.wav"), 300), 300,
          "Error in reading many.wav|many.wav is a 300 channels audio file\n Vokt Tools can read only mono or stereo audio files" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // Cleared for each case so that only this file's two calls are judged.
        alerts.clear();
        EXPECT_EQ (validateAudioFile (c.file), c.check);
        // The message variant folds every non-zero check into -1, so six.wav (6) and many.wav
        // (300) both expect -1 here.
        EXPECT_EQ (validateAudioFileAndMessage (c.file), c.check == 0 ? 0 : -1);
        // An empty alert means neither call may raise one. Otherwise the two calls together must
        // raise exactly this single alert.
        if (juce::String (c.alert).isEmpty())
            EXPECT_TRUE (alerts.isEmpty());
        else
            EXPECT_EQ (alerts, juce::StringArray (c.alert));
    }
}

TEST_F (AudioFileCheckTest, NamedPipesAndFoldersAreRefusedWithoutBeingOpened)
{
    // A named pipe that nothing writes to. wasOpened at the end shows whether anything opened it
    // during the checks.
    UnwrittenFifo fifo (folder.getChildFile ("pipe.wav"));
    ASSERT_TRUE (fifo.isReady());
    const auto dir = folder.getChildFile ("folder.wav");
    ASSERT_TRUE (dir.createDirectory());
    // Both names end in .wav, so the extension alone would not refuse them.
    for (const auto& file : { fifo.file, dir })
    {
        SCOPED_TRACE (file.getFileName());
        alerts.clear();
        EXPECT_EQ (validateAudioFile (file), -1);
        EXPECT_EQ (validateAudioFileAndMessage (file), -1);
        EXPECT_EQ (alerts, juce::StringArray ("Error in reading " + file.getFileName() + "|" + file.getFileName()
                                              + " is not a valid sound file"));
        // The streaming reader itself makes no reader for it.
        MyAudioReader reader (file, false, 1);
        // The streaming reader must refuse them as well, not only the check functions.
        EXPECT_FALSE (reader.isValid());
    }
    EXPECT_FALSE (fifo.wasOpened());
}

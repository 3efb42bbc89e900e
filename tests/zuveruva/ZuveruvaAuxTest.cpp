// The crunch engine's auxiliary source: cross-synthesis with a sound file
// and with the side chain, the unfed source, the "Load File" dialogs, the
// player's transport and the host synchronisation.
#include "ZuveruvaTestSupport.h"

#include "AudioFileCheck.h"
#include "MyAudioReader.h"

#include <gtest/gtest.h>

#include "TestFolders.h"
#include "UnwrittenFifo.h"

#include <cfloat>
#include <cstddef>
#include <cstring>
#include <limits>
#include <thread>

using namespace zuveruva_test;

namespace
{
// Power of a signal in a frequency band, from Hann-windowed DFTs of 2048
// samples (43 Hz bins) over a stretch.
double bandPower (const Signal& s, int from, int to, double loHz, double hiHz)
{
    // Stretches of n = 2048 samples start at from and step by n with no overlap, so a tail shorter
    // than n is skipped, and when to - from < n the result is 0. For example, from 4096 to 16384
    // gives six stretches, at 4096, 6144, and so on up to 14336.
    const int n = 2048;
    // The bins k run from floor(loHz / binHz) to ceil(hiHz / binHz), so the measured band is
    // widened out to whole bins on both sides.
    const double binHz = sampleRate / n;
    double power = 0.0;
    for (int start = from; start + n <= to; start += n)
        for (int k = (int) std::floor (loHz / binHz); k <= (int) std::ceil (hiHz / binHz); ++k)
        {
            double re = 0.0, im = 0.0;
            for (int i = 0; i < n; ++i)
            {
                // Hann window over the stretch: 0 at i = 0 and 1 at i = n / 2, which keeps a tone
                // that falls between bins from spreading far into the other band.
                const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / n);
                const double a = 2.0 * juce::MathConstants<double>::pi * k * i / n;
                re += w * s[(size_t) (start + i)] * std::cos (a);
                im += w * s[(size_t) (start + i)] * std::sin (a);
            }
            // Squared magnitude of bin k, summed over every bin of the band and every stretch;
            // callers only compare the results as ratios or against 0, so nothing is scaled.
            power += re * re + im * im;
        }
    return power;
}

using TempFolder = ScopedTestFolder;

// The input tone and the auxiliary tone; measure reads the bands 380–500 Hz and 900–1100 Hz around
// them.
constexpr double inputHz = 440.0, auxHz = 1000.0;

// Input band / auxiliary band power of the output after the start-up.
struct Bands
{
    double input, aux;
};

// Both bands run from `from` to the end of the output, so the caller skips the start-up by passing
// the first sample to count, 4096 in every test here.
Bands measure (const Signal& out, int from)
{
    return { bandPower (out, from, (int) out.size(), 380.0, 500.0),
             bandPower (out, from, (int) out.size(), 900.0, 1100.0) };
}

// Callers choose the source first; this sets the cross at the given depth with amplitudes from the
// auxiliary source. Bands 9/11 is index 9 of an 11-step scale, and the parameters test maps index
// 0 to a frame of 4 samples with each step doubling it, so index 9 is a frame of 2048.
void setCross (Zuveruva& fx, float depth)
{
    // Frames of 2048: the two tones lie far apart in bins, so each band's
    // frequencies come from its own bins.
    fx.setIndexedParameter (Zuveruva::kBands, 9.0f / 11.0f);
    fx.setIndexedParameter (Zuveruva::kBalance, 1.0f); // amplitudes from the auxiliary source
    fx.setIndexedParameter (Zuveruva::kAuxDepth, depth);
    fx.setIndexedParameter (Zuveruva::kAmplitude, 0.0f);
    fx.setIndexedParameter (Zuveruva::kFrequency, 0.0f);
}

TEST (ZuveruvaAux, CrossesWithASoundFileThroughTheReader)
{
    TempFolder folder ("zuveruva-aux-file");
    const auto wav = writeWav (folder / "tone.wav", 1, 44100, auxHz);

    // Depth 1 must leave mostly the auxiliary tone and depth 0 mostly the input tone, each by a
    // factor of 100 in band power.
    for (float depth : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (depth);
        Zuveruva fx;
        ASSERT_TRUE (prepare (fx, 2, 0, 512));
        fx.setNonRealtime (true); // the reader refills inside processBlock: deterministic
        fx.loadAuxFile (wav.getFullPathName());
        ASSERT_TRUE (fx.hasAuxReader());
        EXPECT_EQ (fx.getAuxFile(), wav);
        EXPECT_FALSE (fx.isAuxActive()); // loading alone does not switch the source on
        fx.setIndexedParameter (Zuveruva::kPlay, 1.0f); // "Play" makes the file the source
        EXPECT_TRUE (fx.isAuxActive());
        EXPECT_FALSE (fx.isAuxSideChain());
        // After Play, Aux On reads 1/3, the File step of its 0, 1/3, 2/3 scale.
        EXPECT_NEAR (fx.getIndexedParameter (Zuveruva::kAuxOn), 1.0f / 3.0f, 1e-6f);
        setCross (fx, depth);

        Render r;
        // 16384 samples of the 440 Hz input on both channels; measuring from 4096 leaves six
        // 2048-sample stretches per channel.
        r.in = { sine (16384, inputHz), sine (16384, inputHz) };
        const auto out = r.run (fx);
        EXPECT_TRUE (fx.getModPlaying());
        // The position is in seconds, as the bounce test below reads it, so 16384 samples must
        // move the file past 0.2.
        EXPECT_GT (fx.getAuxPosition(), 0.2f);
        for (const auto& channel : out)
        {
            const auto b = measure (channel, 4096);
            if (depth == 1.0f)
                EXPECT_GT (b.aux, 100.0 * b.input);
            else
                EXPECT_GT (b.input, 100.0 * b.aux);
        }
    }
}

// Samples no real signal has, as a valid float file or another track may
// hold them: each source, crossed at full gain, still gives finite output.
TEST (ZuveruvaAux, HugeAndNonFiniteSourceSamplesKeepTheOutputFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One source of bad samples: a file or a side chain, with a function giving the value of each
    // of the 16384 samples.
    struct Case
    {
        const char* name;
        bool sideChain;
        std::function<float (int)> sample;
    };
    const auto tone = [] (int i) { return (float) std::sin (0.14 * i); };
    // Most cases mix the bad values into a tone of 0.14 radians per sample, so ordinary and bad
    // samples meet in the same frames; the largest-floats case alternates +FLT_MAX and -FLT_MAX
    // only.
    const Case cases[] = {
        { "file of 1e18", false, [=] (int i) { return 1.0e18f * tone (i); } },
        { "file of NaN and infinities", false, [=] (int i) { return i % 7 == 0 ? nan : i % 7 == 3 ? (i % 2 ? inf : -inf) : tone (i); } },
        { "file of the largest floats", false, [=] (int i) { return i % 2 ? FLT_MAX : -FLT_MAX; } },
        { "side chain of 1e30", true, [=] (int i) { return 1.0e30f * tone (i); } },
        { "side chain of NaN and infinities", true, [=] (int i) { return i % 5 == 0 ? nan : i % 5 == 1 ? inf : tone (i); } },
    };

    TempFolder folder ("zuveruva-aux-hostile");
    constexpr int length = 16384;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Zuveruva fx;
        // Side-chain cases need a side-chain bus of two channels; file cases run with none.
        ASSERT_TRUE (prepare (fx, 2, c.sideChain ? 2 : 0, 512));
        fx.setNonRealtime (true);
        Signal source ((size_t) length);
        for (int i = 0; i < length; ++i)
            source[(size_t) i] = c.sample (i);

        Render r;
        r.in = { sine (length, inputHz), sine (length, inputHz) };
        if (c.sideChain)
        {
            r.sideChain = { source, source };
            // 2/3 on the Aux On scale selects the side chain as the source.
            fx.setIndexedParameter (Zuveruva::kAuxOn, 2.0f / 3.0f);
        }
        else
        {
            const auto file = folder / "hostile.wav";
            // A 32-bit WAV is written with writeFromFloatArrays; the writer takes the
            // FileOutputStream it is given.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                new juce::FileOutputStream (file), sampleRate, 1, 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            // writeFromFloatArrays takes a null-terminated list of channel pointers.
            const float* channels[] = { source.data(), nullptr };
            ASSERT_TRUE (writer->writeFromFloatArrays (channels, 1, length));
            // Deleting the writer finishes and closes the file before the effect opens it.
            writer.reset();
            fx.loadAuxFile (file.getFullPathName());
            ASSERT_TRUE (fx.hasAuxReader());
            fx.setIndexedParameter (Zuveruva::kPlay, 1.0f);
        }
        setCross (fx, 1.0f);
        // Auxiliary gain, output gain and mix are all at full, so no stage scales the bad values
        // down before the output.
        fx.setIndexedParameter (Zuveruva::kAuxGain, 1.0f);
        fx.setIndexedParameter (Zuveruva::kGain, 1.0f);
        fx.setIndexedParameter (Zuveruva::kMix, 1.0f);

        const auto out = r.run (fx);
        for (const auto& channel : out)
        {
            const auto bad = std::find_if (channel.begin(), channel.end(), [] (float x) { return ! std::isfinite (x); });
            // The message names the first non-finite sample, or the channel length when there is
            // none.
            EXPECT_EQ (bad, channel.end()) << "sample " << (bad - channel.begin());
        }
        if (! c.sideChain)
        {
            EXPECT_GT (fx.getAuxPosition(), 0.2f);   // the file did play
        }
    }
}

TEST (ZuveruvaAux, CrossesWithTheSideChainAndAMonoSideChainFeedsBothChannels)
{
    // Runs the same cross with a side chain of 1 or 2 channels, each a 1000 Hz tone, and returns
    // the output so the two runs can be compared.
    auto run = [] (int sideChainChannels) {
        Zuveruva fx;
        EXPECT_TRUE (prepare (fx, 2, sideChainChannels, 512));
        fx.setIndexedParameter (Zuveruva::kAuxOn, 2.0f / 3.0f);
        setCross (fx, 1.0f);
        Render r;
        // The right input differs from the left by sine's third argument, so each output channel
        // is checked against its own input.
        r.in = { sine (16384, inputHz), sine (16384, inputHz, 0.3f) };
        for (int c = 0; c < sideChainChannels; ++c)
            r.sideChain.push_back (sine (16384, auxHz));
        auto out = r.run (fx);
        // The effect must report the channel count the host actually gave.
        EXPECT_EQ (fx.getSideChainChannels(), sideChainChannels);
        return out;
    };

    const auto mono = run (1);
    for (const auto& channel : mono)
    {
        const auto b = measure (channel, 4096);
        EXPECT_GT (b.aux, 100.0 * b.input);
    }
    // A stereo side chain carrying the same signal twice gives the same output.
    const auto stereo = run (2);
    // EXPECT_EQ compares every sample exactly, so the mono side chain must feed the right channel
    // bit for bit.
    EXPECT_EQ (mono, stereo);
}

TEST (ZuveruvaAux, AnUnfedSideChainThatStartsLaterMatchesOneFedWithSilence)
{
    // Run A: the side chain is chosen but the host gives no channels until
    // `start`. Run B: the host feeds silence until `start`. Both then carry
    // the same tone, and the outputs must be the same throughout.
    const int length = 24576, start = 40 * 256;
    auto run = [&] (bool hiddenAtFirst) {
        Zuveruva fx;
        EXPECT_TRUE (prepare (fx, 2, 2, 256));
        fx.setIndexedParameter (Zuveruva::kAuxOn, 2.0f / 3.0f);
        fx.setIndexedParameter (Zuveruva::kBalance, 0.5f);
        Render r;
        r.block = 256;
        r.in = { noise (length, 1), noise (length, 2) };
        // In run A the host gives no side-chain channels for any block before offset start. Run B
        // zeroes those same samples instead, so the two runs differ only in whether the channels
        // exist.
        Signal aux = sine (length, auxHz);
        if (hiddenAtFirst)
            r.sideChainPresent = [start] (int offset) { return offset >= start; };
        else
            std::fill (aux.begin(), aux.begin() + start, 0.0f);
        r.sideChain = { aux, aux };
        auto out = r.run (fx);
        EXPECT_EQ (fx.getSideChainChannels(), 2);
        return out;
    };
    const auto a = run (true);
    const auto b = run (false);
    // Exact equality over the whole output. The band check then starts one 4096-sample stretch
    // after start, and a power above 0 shows the tone was not lost in both runs alike.
    EXPECT_EQ (a, b);
    // And the tone did reach the output.
    EXPECT_GT (bandPower (a[0], start + 4096, length, 900.0, 1100.0), 0.0);
}

TEST (ZuveruvaAux, AFileSourceWithoutAReaderThenLoadedMatchesOneLoadedFromTheStart)
{
    TempFolder folder ("zuveruva-aux-late");
    const auto wav = writeWav (folder / "tone.wav", 2, 44100, auxHz);
    // start is 24 blocks of 256, so beforeBlock sees that offset exactly once.
    const int length = 16384, start = 24 * 256;

    auto run = [&] (bool loadLate) {
        Zuveruva fx;
        EXPECT_TRUE (prepare (fx, 2, 0, 256));
        fx.setNonRealtime (true);
        // File is selected before any file is loaded; with loadLate, no reader exists until start.
        fx.setIndexedParameter (Zuveruva::kAuxOn, 1.0f / 3.0f);
        if (! loadLate)
            fx.loadAuxFile (wav.getFullPathName()); // loaded but stopped: it feeds silence
        Render r;
        r.block = 256;
        r.in = { noise (length, 3), noise (length, 4) };
        r.beforeBlock = [&] (int offset) {
            if (offset != start)
                return;
            if (loadLate)
                fx.loadAuxFile (wav.getFullPathName());
            // Play is pressed in the same block in both runs. Any difference must come from before
            // start, where one run has no reader and the other has a stopped one.
            fx.setIndexedParameter (Zuveruva::kPlay, 1.0f);
        };
        return r.run (fx);
    };
    // Every sample of both channels must match.
    EXPECT_EQ (run (true), run (false));
}

// Members are built in declaration order: dialogs exists before scoped installs it, and fx is made
// with the test dialogs in place and destroyed before they are removed.
struct ZuveruvaDialogs : testing::Test
{
    TempFolder folder { "zuveruva-dialogs" };
    TestDialogs dialogs;
    ScopedDialogs scoped { dialogs };
    Zuveruva fx;
    juce::StringArray playerAlerts;

    void SetUp() override
    {
        // Alerts from the sound file player are kept as "title|message" strings, separate from the
        // alerts recorded by dialogs.
        setSoundFileAlert ([this] (const juce::String& title, const juce::String& message) {
            playerAlerts.add (title + "|" + message);
        });
        ASSERT_TRUE (prepare (fx, 2, 2, 512));
    }
    // The hook captures this, so it is cleared before the fixture goes away.
    void TearDown() override { setSoundFileAlert ({}); }
};

TEST_F (ZuveruvaDialogs, CancelAndRefusedFilesLeaveAuxOnAsItWas)
{
    // Six channels, 4410 long; the effect accepts only mono or stereo.
    writeWav (folder / "x.wav", 6, 4410, auxHz);
    (folder / "text.wav").replaceWithText ("not a sound file");

    // The side chain is selected first, so each case can check that a refusal leaves it selected.
    fx.setIndexedParameter (Zuveruva::kAuxOn, 2.0f / 3.0f);
    struct Case { juce::File file; const char* title; const char* message; };
    // The empty file is the cancel case and expects no alert. The others are refused with one
    // alert each: for the channel count, and for a text file and a missing file alike as not a
    // valid sound file.
    const Case cases[] = {
        { {}, nullptr, nullptr },
        { folder / "x.wav", "Error in reading x.wav",
          "x.wav is a 6 channels audio file\n Vokt Tools can read only mono or stereo audio files" },
        { folder / "text.wav", "Error in reading text.wav", "text.wav is not a valid sound file" },
        { folder / "missing.wav", "Error in reading missing.wav", "missing.wav is not a valid sound file" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // dialogs records each chooser's title and patterns and every alert shown; the alert lists
        // are cleared so each case sees only its own.
        dialogs.chooserResult = c.file;
        dialogs.alertTitles.clear();
        dialogs.alertMessages.clear();
        const int before = dialogs.choosers;
        fx.runLoadFileCommand();
        EXPECT_EQ (dialogs.choosers, before + 1);
        EXPECT_EQ (dialogs.chooserTitle, "Select a sound file");
        EXPECT_EQ (dialogs.chooserPatterns, "*.wav;*.aif;*.aiff");
        if (c.title == nullptr)
            EXPECT_TRUE (dialogs.alertTitles.isEmpty());
        else
        {
            ASSERT_EQ (dialogs.alertTitles.size(), 1);
            EXPECT_EQ (dialogs.alertTitles[0], c.title);
            EXPECT_EQ (dialogs.alertMessages[0], c.message);
        }
        // Both the parameter and program 0's stored field must still hold the side chain.
        EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kAuxOn), 2.0f / 3.0f);
        EXPECT_FLOAT_EQ (fx.getProgram (0).auxOn, 2.0f / 3.0f);
        EXPECT_TRUE (fx.isAuxActive());
        EXPECT_TRUE (fx.isAuxSideChain());
        EXPECT_FALSE (fx.hasAuxReader());
    }

    // A program change after all this does not open the chooser again.
    const int before = dialogs.choosers;
    // Program 0 is reapplied with Aux On still on the side chain.
    fx.setCurrentProgram (0);
    EXPECT_EQ (dialogs.choosers, before);
}

TEST_F (ZuveruvaDialogs, AChosenFileShowsFileButCrossesOnlyOncePlayed)
{
    const auto wav = writeWav (folder / "tone.wav", 2, 44100, auxHz);
    dialogs.chooserResult = wav;
    // The chooser's result is loaded at once, with no alert for a valid stereo file.
    fx.runLoadFileCommand();
    EXPECT_TRUE (dialogs.alertTitles.isEmpty());
    EXPECT_TRUE (fx.hasAuxReader());
    EXPECT_EQ (fx.getAuxFile(), wav);
    // The command moves Aux On to the File step even though no source was selected before.
    EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kAuxOn), 1.0f / 3.0f);
    EXPECT_FALSE (fx.isAuxActive()); // "No Aux" before: still not crossed
    EXPECT_FALSE (fx.getModPlaying());
    EXPECT_FALSE (fx.getModLooping());

    // Loop can be changed while the player is stopped.
    fx.setIndexedParameter (Zuveruva::kLoop, 1.0f);
    EXPECT_TRUE (fx.getModLooping());

    // "Play" with the side chain selected makes the file the source.
    fx.setIndexedParameter (Zuveruva::kAuxOn, 2.0f / 3.0f);
    EXPECT_TRUE (fx.isAuxSideChain());
    fx.setIndexedParameter (Zuveruva::kPlay, 1.0f);
    // Play moves Aux On from the side chain to File.
    EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kAuxOn), 1.0f / 3.0f);
    EXPECT_TRUE (fx.isAuxActive());
    EXPECT_FALSE (fx.isAuxSideChain());
}

// The current program's saved state with its Aux On field set to v, restored.
void restoreStateWithAuxOn (Zuveruva& fx, float v)
{
    juce::MemoryBlock state;
    fx.getCurrentProgramStateInformation (state);
    // An ASSERT in a void helper returns only from the helper, so the caller's checks then run on
    // the unchanged effect.
    ASSERT_GE (state.getSize(), 20 + sizeof (ZuveruvaProgram));
    auto* bytes = static_cast<uint8_t*> (state.getData()) + 20;  // the record, after the chunk's header
    ZuveruvaProgram record;
    // The record is copied out and back with memcpy, because the bytes in the block need not be
    // aligned for the struct.
    std::memcpy (static_cast<void*> (&record), bytes, sizeof record);
    // The state holds the record in big-endian order: it is swapped to host order to write the
    // float, then back before it is copied in.
    record.SwapToHost();
    record.auxOn = v;
    record.SwapToBig();
    std::memcpy (bytes, &record, sizeof record);
    // The edited state goes back through the effect's normal restore call.
    fx.setCurrentProgramStateInformation (state.getData(), (int) state.getSize());
}

TEST_F (ZuveruvaDialogs, LoadFileAsAValueIsRefusedOnEveryThread)
{
    dialogs.chooserResult = writeWav (folder / "tone.wav", 2, 44100, auxHz);
    // Five ways a value can reach Aux On: directly, from another thread, through the host
    // notification, and through a restored state on this thread or on another.
    const std::function<void (float)> setters[] = {
        [this] (float v) { fx.setIndexedParameter (Zuveruva::kAuxOn, v); },
        [this] (float v) { std::thread other ([this, v] { fx.setIndexedParameter (Zuveruva::kAuxOn, v); }); other.join(); },
        [this] (float v) { fx.setParameterNotifyingHost (Zuveruva::kAuxOn, v); },
        [this] (float v) { restoreStateWithAuxOn (fx, v); },
        [this] (float v) { std::thread other ([this, v] { restoreStateWithAuxOn (fx, v); }); other.join(); },
    };
    // Each starting source, 0 (none), 1/3 (File) and 2/3 (side chain), is tried with each setter:
    // 15 rounds on one effect.
    for (float before : { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f })
        for (const auto& set : setters)
        {
            SCOPED_TRACE (before);
            fx.setIndexedParameter (Zuveruva::kAuxOn, before);
            pumpMessages (60);  // what the previous round set off runs
            // Two values above the side-chain step, 1.0 and 0.9; neither may open the chooser or
            // move Aux On.
            set (1.0f);
            set (0.9f);
            pumpMessages (120);  // a fixed time: no chooser may open, nothing may change
            EXPECT_EQ (dialogs.choosers, 0);
            EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kAuxOn), before);
            // No reader appears, even though the chooser result names a valid file.
            EXPECT_FLOAT_EQ (fx.getProgram (0).auxOn, before);
            EXPECT_FALSE (fx.hasAuxReader());
        }
}

TEST_F (ZuveruvaDialogs, LoadAuxFileRefusesBadFilesAndKeepsTheReader)
{
    const auto good = writeWav (folder / "good.wav", 1, 44100, auxHz);
    writeWav (folder / "six.wav", 6, 4410, auxHz);
    fx.loadAuxFile (good.getFullPathName());
    ASSERT_TRUE (fx.hasAuxReader());
    // Kept for a pointer check: the refused load must leave this same reader object in place.
    auto* reader = fx.getAuxReader();
    fx.loadAuxFile ((folder / "six.wav").getFullPathName());
    // loadAuxFile reports through the player's alert hook, not through dialogs.
    ASSERT_EQ (playerAlerts.size(), 1);
    EXPECT_EQ (playerAlerts[0], "Error in reading six.wav|six.wav is a 6 channels audio file\n Vokt Tools can read only mono or stereo audio files");
    EXPECT_EQ (fx.getAuxReader(), reader);
    EXPECT_EQ (fx.getAuxFile(), good);
}

// The current program's saved state naming file as its auxiliary file, restored.
void restoreStateWithAuxPath (Zuveruva& fx, const juce::File& file)
{
    juce::MemoryBlock state;
    fx.getCurrentProgramStateInformation (state);
    ASSERT_GE (state.getSize(), 20 + sizeof (ZuveruvaProgram));
    // auxPath holds characters, so unlike the float in restoreStateWithAuxOn it needs no byte
    // swap.
    auto* record = static_cast<uint8_t*> (state.getData()) + 20 + offsetof (ZuveruvaProgram, auxPath);
    const auto path = file.getFullPathName();
    // The field is zeroed and at most its size minus one bytes are copied, so the path stays
    // NUL-terminated; a longer path is cut short.
    std::memset (record, 0, sizeof (ZuveruvaProgram::auxPath));
    std::memcpy (record, path.toRawUTF8(), std::min (path.getNumBytesAsUTF8(), sizeof (ZuveruvaProgram::auxPath) - 1));
    fx.setCurrentProgramStateInformation (state.getData(), (int) state.getSize());
}

TEST_F (ZuveruvaDialogs, NamedPipesAreNeverOpenedAsTheAuxiliaryFile)
{
    // fifo.wasOpened at the end tells whether any of the three routes opened the pipe.
    UnwrittenFifo fifo (folder / "pipe.wav");
    ASSERT_TRUE (fifo.isReady());
    const auto good = writeWav (folder / "good.wav", 1, 44100, auxHz);
    fx.loadAuxFile (good.getFullPathName());
    ASSERT_TRUE (fx.hasAuxReader());
    auto* reader = fx.getAuxReader();
    const juce::String refusal = "pipe.wav is not a valid sound file";

    // The player's "Open " message.
    fx.loadAuxFile (fifo.file.getFullPathName());
    // The pipe is refused as not a valid sound file, the same message a missing or text file gets.
    EXPECT_EQ (playerAlerts, juce::StringArray ("Error in reading pipe.wav|" + refusal));
    // The "Load File" chooser.
    dialogs.chooserResult = fifo.file;
    fx.runLoadFileCommand();
    ASSERT_EQ (dialogs.alertMessages.size(), 1);
    EXPECT_EQ (dialogs.alertTitles[0], "Error in reading pipe.wav");
    EXPECT_EQ (dialogs.alertMessages[0], refusal);
    // A saved state whose program names it: the program is applied, and no
    // reader is made for it.
    restoreStateWithAuxPath (fx, fifo.file);
    // Lets any work the restore posted to the message thread run before the checks.
    pumpMessages (60);
    // The program's path is taken as given, while the reader stays the one made for good.wav.
    EXPECT_EQ (fx.getAuxFile(), fifo.file);
    EXPECT_EQ (fx.getAuxReader(), reader);
    EXPECT_FALSE (fifo.wasOpened());
}

// A play head whose transport the test drives.
struct TestPlayHead : juce::AudioPlayHead
{
    bool playing = false;
    // Each call returns a fresh position holding only the current playing flag and a fixed 120
    // bpm.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (120.0);
        return info;
    }
};

TEST (ZuveruvaAux, SyncFollowsTheHostTransport)
{
    TempFolder folder ("zuveruva-sync");
    const auto wav = writeWav (folder / "tone.wav", 2, 44100, auxHz);
    Zuveruva fx;
    TestPlayHead head;
    // The head is set before prepare. It is cleared at the end because head is destroyed before
    // fx.
    fx.setPlayHead (&head);
    ASSERT_TRUE (prepare (fx, 2, 0, 512));
    fx.setNonRealtime (true);
    fx.loadAuxFile (wav.getFullPathName());
    fx.setIndexedParameter (Zuveruva::kAuxOn, 1.0f / 3.0f);
    fx.setIndexedParameter (Zuveruva::kSync, 1.0f);

    Render r;
    r.in = { Signal (512, 0.0f), Signal (512, 0.0f) };
    head.playing = true;
    r.run (fx);
    // A block run while the host plays leaves request 1 pending. timerCallback handles it on this
    // thread and clears it.
    EXPECT_EQ (fx.getSyncRequest(), 1);
    fx.timerCallback();
    EXPECT_EQ (fx.getSyncRequest(), 0);
    // Handling the request sets Play, and the player starts on the next block.
    EXPECT_EQ (fx.getIndexedParameter (Zuveruva::kPlay), 1.0f);
    r.run (fx);
    EXPECT_TRUE (fx.getModPlaying());

    head.playing = false;
    r.run (fx);
    // The host stopping leaves request 2, which timerCallback turns into Play 0.
    EXPECT_EQ (fx.getSyncRequest(), 2);
    fx.timerCallback();
    EXPECT_EQ (fx.getIndexedParameter (Zuveruva::kPlay), 0.0f);
    r.run (fx);
    EXPECT_FALSE (fx.getModPlaying());

    // "Sync" off with the file selected and the player idle: no source.
    fx.setIndexedParameter (Zuveruva::kSync, 0.0f);
    // Sync going from on to off, with File selected and the player idle, sets Aux On back to No
    // Aux.
    EXPECT_EQ (fx.getIndexedParameter (Zuveruva::kAuxOn), 0.0f);
    EXPECT_FALSE (fx.isAuxActive());
    fx.setPlayHead (nullptr);
}

TEST (ZuveruvaAux, SyncOffWhilePlayingKeepsTheSource)
{
    TempFolder folder ("zuveruva-sync-playing");
    const auto wav = writeWav (folder / "tone.wav", 2, 44100, auxHz);
    Zuveruva fx;
    ASSERT_TRUE (prepare (fx, 2, 0, 512));
    fx.setNonRealtime (true);
    fx.loadAuxFile (wav.getFullPathName());
    fx.setIndexedParameter (Zuveruva::kSync, 1.0f);
    fx.setIndexedParameter (Zuveruva::kPlay, 1.0f);
    Render r;
    r.in = { Signal (1024, 0.0f), Signal (1024, 0.0f) };
    r.run (fx);
    ASSERT_TRUE (fx.getModPlaying());
    // The same change as at the end of the sync test, but with the player playing: Aux On stays on
    // File.
    fx.setIndexedParameter (Zuveruva::kSync, 0.0f);
    EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kAuxOn), 1.0f / 3.0f);
    EXPECT_TRUE (fx.isAuxActive());
}

TEST (ZuveruvaAux, BeginningRewindsAPausedPlayerWithoutPlayingOrWaiting)
{
    TempFolder folder ("zuveruva-beginning");
    const auto wav = writeWav (folder / "tone.wav", 2, 44100, auxHz);
    Zuveruva fx;
    ASSERT_TRUE (prepare (fx, 2, 0, 512));
    fx.setNonRealtime (true);
    fx.loadAuxFile (wav.getFullPathName());
    fx.setIndexedParameter (Zuveruva::kPlay, 1.0f);
    Render r;
    r.in = { Signal (8192, 0.0f), Signal (8192, 0.0f) };
    r.run (fx);
    // 8192 samples of playback put the file past 0.1.
    const float playedTo = fx.getAuxPosition();
    EXPECT_GT (playedTo, 0.1f);
    // The pause takes effect in a block, hence the run before the check.
    fx.setIndexedParameter (Zuveruva::kPlay, 0.0f);
    r.run (fx);
    ASSERT_FALSE (fx.getModPlaying());

    // Only a playing file waits for a block to fade it out, and it plays on
    // afterwards: still paused, it took the path that does not wait.
    fx.setIndexedParameter (Zuveruva::kBeginning, 1.0f);
    EXPECT_FALSE (fx.getModPlaying());
    EXPECT_EQ (fx.getIndexedParameterText (Zuveruva::kBeginning), "pause");

    fx.setIndexedParameter (Zuveruva::kPlay, 1.0f);
    r.in = { Signal (1024, 0.0f), Signal (1024, 0.0f) };
    r.run (fx);
    // 1024 samples after Play, a position under 0.05 shows that Beginning rewound the file while
    // it was paused.
    EXPECT_LT (fx.getAuxPosition(), 0.05f); // from the start again
}
TEST (ZuveruvaAux, OnlyTheEndOfSyncSwitchesAnIdleFileOff)
{
    TempFolder folder ("zuveruva-sync-stays-off");
    const auto wav = writeWav (folder / "tone.wav", 2, 44100, auxHz);
    Zuveruva fx;
    ASSERT_TRUE (prepare (fx, 2, 0, 512));
    fx.setNonRealtime (true);
    fx.loadAuxFile (wav.getFullPathName());
    // File is selected without Play, so only Sync could switch it off.
    fx.setIndexedParameter (Zuveruva::kAuxOn, 1.0f / 3.0f);

    // Sync already off (a recall or a super-slider move sets it again): the
    // paused file stays the source.
    fx.setIndexedParameter (Zuveruva::kSync, 0.0f);
    EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kAuxOn), 1.0f / 3.0f);
    EXPECT_TRUE (fx.isAuxActive());
}

TEST (ZuveruvaAux, TransportPressesOffTheMessageThreadAreLatchedUntilHandled)
{
    TempFolder folder ("zuveruva-latched");
    const auto wav = writeWav (folder / "tone.wav", 2, 44100, auxHz);
    Zuveruva fx;
    ASSERT_TRUE (prepare (fx, 2, 0, 512));
    fx.setNonRealtime (true);
    fx.loadAuxFile (wav.getFullPathName());
    Render r;
    r.in = { Signal (8192, 0.0f), Signal (8192, 0.0f) };

    // A button pressed and released on another thread (OSC, a MIDI binding)
    // before the timer runs.
    auto pressAndRelease = [&fx] (int parameter) {
        // The press and the release both happen on another thread before timerCallback runs here.
        // The last value the timer could see is 0, so the press must have been kept.
        std::thread other ([&fx, parameter] {
            fx.setIndexedParameter (parameter, 1.0f);
            fx.setIndexedParameter (parameter, 0.0f);
        });
        other.join();
        fx.timerCallback();
    };

    pressAndRelease (Zuveruva::kPlay);
    r.run (fx);
    EXPECT_TRUE (fx.getModPlaying());
    // After being handled, the latched press leaves Play at 1 even though the parameter was last
    // set to 0.
    EXPECT_EQ (fx.getIndexedParameter (Zuveruva::kPlay), 1.0f);
    EXPECT_GT (fx.getAuxPosition(), 0.1f);

    fx.setIndexedParameter (Zuveruva::kPlay, 0.0f);
    r.run (fx);
    ASSERT_FALSE (fx.getModPlaying());
    // Beginning is latched the same way and rewinds the paused player before Play is set.
    pressAndRelease (Zuveruva::kBeginning);
    fx.setIndexedParameter (Zuveruva::kPlay, 1.0f);
    r.in = { Signal (1024, 0.0f), Signal (1024, 0.0f) };
    r.run (fx);
    EXPECT_LT (fx.getAuxPosition(), 0.05f); // rewound
}

TEST (ZuveruvaAux, AReaderMadeInRealTimeFollowsAnOfflineBounceAndBack)
{
    TempFolder folder ("zuveruva-bounce");
    const auto wav = writeWav (folder / "tone.wav", 2, 44100 * 6, auxHz);
    Zuveruva fx;
    ASSERT_TRUE (prepare (fx, 2, 0, 512));
    // The effect is still in real time here, so the reader is made in that mode.
    fx.loadAuxFile (wav.getFullPathName()); // made in real time
    fx.setIndexedParameter (Zuveruva::kPlay, 1.0f);

    // A bounce of 4 s, rendered as fast as the machine goes.
    fx.setNonRealtime (true);
    Render r;
    r.in = { Signal (44100 * 4, 0.0f), Signal (44100 * 4, 0.0f) };
    r.run (fx);
    EXPECT_NEAR (fx.getAuxPosition(), 4.0f, 0.1f);

    fx.setNonRealtime (false);
    r.in = { Signal (512, 0.0f), Signal (512, 0.0f) };
    r.run (fx);
    // After one real-time block, the reader's own nonRealTime flag has followed back to false.
    EXPECT_FALSE (fx.getAuxReader()->nonRealTime.load());
}
} // namespace

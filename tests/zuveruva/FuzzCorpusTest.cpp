// The seed corpora of the sound-file, control and value-text fuzz targets, replayed
// through the targets' own entry points; and the writers of those seeds
// (disabled tests, run by hand when the inputs' layout changes:
//   vokt_zuveruva_tests --gtest_also_run_disabled_tests --gtest_filter='*Corpus.DISABLED_WriteSeeds').
#include "control_fuzz.h"
#include "soundfile_fuzz.h"
#include "value_text_fuzz.h"

#include "ExtensibleWav.h"
#include "FuzzSeeds.h"
#include "RariZuz.h"
#include "Zuveruva.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// The corpus directories come from build-time definitions; the replay tests read them and the
// disabled writers below fill them.
const juce::File soundFileCorpus (VOKT_SOUNDFILE_CORPUS);
const juce::File controlCorpus (VOKT_CONTROL_CORPUS);
const juce::File valueTextCorpus (VOKT_VALUE_TEXT_CORPUS);

// Writes bytes as the file called name inside corpus, replacing any file of that name; a failed
// write is reported without ending the test, so the other seeds are still written.
void writeSeed (const juce::File& corpus, const char* name, const std::string& bytes)
{
    EXPECT_TRUE (corpus.getChildFile (name).replaceWithData (bytes.data(), bytes.size()));
}

// A short sound file of `format` in memory: a tone, or hostile samples.
std::string soundFile (juce::AudioFormat& format, int channels, int bits, bool hostile)
{
    // The file is built in memory: a MemoryOutputStream given false starts writing at the start of
    // block instead of appending to it.
    juce::MemoryBlock block;
    {
        auto* stream = new juce::MemoryOutputStream (block, false);
        // When createWriterFor succeeds, the writer takes the stream and deletes it along with
        // itself; when it returns null, the stream is still ours, hence the delete below. The
        // empty result then makes the seed lambda's ASSERT_FALSE fail for that seed.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, 22050.0, (unsigned) channels, bits, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        // 700 frames per channel at 22050 Hz, about 32 ms of sound.
        juce::AudioBuffer<float> data (channels, 700);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 700; ++i)
            {
                // Each channel carries the same sine, shifted by c radians, with a peak of 0.8 so
                // the integer formats do not clip.
                float v = 0.8f * (float) std::sin (0.07 * i + c);
                // Hostile samples cycle over five frames: i % 5 of 0 gives NaN, 1 gives +infinity,
                // 2 gives -1e18, and 3 and 4 keep the sine; frame 7, for example, becomes -1e18.
                if (hostile)
                    v = i % 5 == 0 ? std::numeric_limits<float>::quiet_NaN()
                        : i % 5 == 1 ? std::numeric_limits<float>::infinity()
                        : i % 5 == 2 ? -1.0e18f : v;
                data.setSample (c, i, v);
            }
        // The writer is destroyed at the end of this block, which completes the file in block
        // before its bytes are copied out.
        writer->writeFromAudioSampleBuffer (data, 0, 700);
    }
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

// The extensible WAV as a seed.
std::string extensibleWav (int channels)
{
    const juce::MemoryBlock wav = extensibleWavBytes (channels);
    return { static_cast<const char*> (wav.getData()), wav.getSize() };
}

// A command is one kind byte, one length byte, then the payload cut to 255 bytes. A 300-byte
// payload gives length 255 and its first 255 bytes; an empty one gives just the two header bytes.
std::string command (ControlFuzzCommand kind, const std::string& payload)
{
    std::string out;
    out += (char) kind;
    out += (char) juce::jmin<size_t> (255, payload.size());
    out += payload.substr (0, 255);
    return out;
}

// Each int becomes one char, in order; the lists below pass byte values.
std::string bytes (std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out += (char) b;
    return out;
}

// Writes the most significant byte first, so 0x01020304 gives bytes 1, 2, 3, 4; the OSC seeds use
// it for their int and float arguments.
std::string be32 (uint32_t v)
{
    return bytes ({ (int) (v >> 24), (int) ((v >> 16) & 255), (int) ((v >> 8) & 255), (int) (v & 255) });
}

// Four commands with empty payloads, two bytes each: every control seed ends with the same eight
// bytes, so its other commands are followed by a render, a render elsewhere, a timer and another
// render.
std::string renders()
{
    return command (cmdRender, "") + command (cmdRenderElsewhere, "") + command (cmdTimer, "") + command (cmdRender, "");
}
} // namespace

TEST (SoundFileCorpus, SeedsReplayCleanly)
{
    expectSeedsReplayCleanly (soundFileCorpus, 6, soundFileFuzzInput);
}

TEST (ControlCorpus, SeedsReplayCleanly)
{
    expectSeedsReplayCleanly (controlCorpus, 6, controlFuzzInput);
}

TEST (ValueTextCorpus, SeedsReplayCleanly)
{
    expectSeedsReplayCleanly (valueTextCorpus, 20, valueTextFuzzInput);
}

TEST (SoundFileCorpus, DISABLED_WriteSeeds)
{
    // createDirectory also succeeds when the directory already exists, so a second run rewrites
    // the seeds in place.
    ASSERT_TRUE (soundFileCorpus.createDirectory());
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    // An ASSERT_FALSE inside the lambda returns from the lambda only: a format that cannot be
    // written fails the test and skips its own seed, while the remaining seeds are still written.
    const auto seed = [] (const char* name, int format, int speed, bool loop, bool multi, bool aux, int seek,
                          const std::string& file) {
        ASSERT_FALSE (file.empty()) << name;
        writeSeed (soundFileCorpus, name, soundFileFuzzSeed (format, speed, loop, multi, aux, seek, file.data(), file.size()));
    };
    // The format numbers follow the writers passed with them: 0 with WAV, 1 with AIFF, 2 with
    // FLAC, 3 with Ogg Vorbis.
    seed ("wav16-stereo-aux", 0, 0, false, false, true, 64, soundFile (wav, 2, 16, false));
    seed ("wav-float-hostile-aux", 0, 2, true, false, true, 200, soundFile (wav, 1, 32, true));
    seed ("wav24-six-multichannel", 0, 2, true, true, false, 10, soundFile (wav, 6, 24, false));
    seed ("wav-300-channels-extensible", 0, 3, true, true, false, 100, extensibleWav (300));
    seed ("aiff16-mono-slow", 1, 3, false, false, true, 128, soundFile (aiff, 1, 16, false));
    seed ("flac24-stereo-reverse", 2, 2, true, false, true, 90, soundFile (flac, 2, 24, false));
    seed ("ogg-stereo-fast", 3, 6, false, false, true, 30, soundFile (ogg, 2, 16, false));
    seed ("not-a-file", 0, 0, false, false, true, 0, "RIFF\x10\x00\x00\x00WAVEfmt ");
}

TEST (ControlCorpus, DISABLED_WriteSeeds)
{
    ASSERT_TRUE (controlCorpus.createDirectory());
    RariZuz delay;
    Zuveruva crunch;
    crunch.stopThreads();
    // The index k into these two arrays is also written as each seed's first byte (head), paired
    // with the matching name prefix.
    MyEffect* effects[] = { &delay, &crunch };
    const char* names[] = { "delay", "crunch" };
    for (int k = 0; k < 2; ++k)
    {
        MyEffect& e = *effects[k];
        const std::string head (1, (char) k);
        const auto name = [&] (const char* what) { return juce::String (names[k]) + "-" + what; };

        // A preset text as the effect copies it, and the same with a byte 0xff.
        const std::string text = e.getPresetString (2).toStdString();
        std::string broken = text;
        // The byte 0xff never occurs in valid UTF-8, so the copy becomes invalid in its middle
        // while keeping the same length.
        broken[broken.size() / 2] = (char) 0xff;
        // The leading 0x05 plus at most 254 text bytes makes 255, so command never cuts the text
        // any further.
        writeSeed (controlCorpus, name ("preset-text").toRawUTF8(),
                   head + command (cmdPresetText, "\x05" + text.substr (0, 254)) + renders());
        writeSeed (controlCorpus, name ("preset-text-invalid-utf8").toRawUTF8(),
                   head + command (cmdPresetText, "\x05" + broken.substr (0, 254)) + renders());

        // A program file as the effect saves it (cut to one command's payload).
        const juce::File file = juce::File::createTempFile ("program");
        {
            juce::FileOutputStream out (file);
            // The stream is closed at the end of this block, before the file is read back.
            ASSERT_TRUE (e.saveSelf (&out));
        }
        juce::MemoryBlock program;
        // The program is read back into memory and the temporary file deleted, so only the seed
        // keeps its bytes.
        ASSERT_TRUE (file.loadFileAsData (program));
        file.deleteFile();
        writeSeed (controlCorpus, name ("program-file").toRawUTF8(),
                   head + command (cmdProgramFile, std::string (static_cast<const char*> (program.getData()),
                                                               juce::jmin<size_t> (255, program.getSize())))
                       + renders());

        // OSC: a value update, a text query, a wildcard.
        writeSeed (controlCorpus, name ("osc").toRawUTF8(),
                   head + command (cmdOscMessage, std::string ("/VoktTools/updateParameterValue") + '\0' + "i" + be32 (7) + "f" + be32 (0x3f000000))
                       + command (cmdOscMessage, std::string ("/VoktTools/getParameterText") + '\0' + "i" + be32 (3))
                       + command (cmdOscMessage, std::string ("/VoktTools/update*") + '\0' + "s" + "Gain" + '\0' + "f" + be32 (0x7fc00000))
                       + renders());

        // MIDI: a binding learned for parameter 5 and 21, then messages.
        writeSeed (controlCorpus, name ("midi").toRawUTF8(),
                   head + command (cmdMidiBinding, bytes ({ 0, 5, 1, 1, 7, 60 }))
                       + command (cmdMidiBinding, bytes ({ 0, 21, 2, 3, 0, 64 }))
                       + command (cmdMidiBytes, bytes ({ 0xb0, 7, 127, 0x92, 64, 100, 0xe0, 0, 64, 0xc0, 9 }))
                       + renders());

        // Value texts, one of them on a synced parameter.
        writeSeed (controlCorpus, name ("value-texts").toRawUTF8(),
                   head + command (cmdValueText, bytes ({ 0, 5 }) + "0.25") + command (cmdValueText, bytes ({ 0, 21 }) + "1/16")
                       + command (cmdValueText, bytes ({ 0, 2 }) + "nan") + renders());
    }
}

TEST (ValueTextCorpus, DISABLED_WriteSeeds)
{
    ASSERT_TRUE (valueTextCorpus.createDirectory());
    // A value-text seed starts with three bytes, the flags and then the parameter index as high
    // and low byte, followed by the raw text; index 300, for example, gives 1 and 44.
    const auto seed = [] (const char* name, int flags, int index, const std::string& text) {
        writeSeed (valueTextCorpus, name, bytes ({ flags, index >> 8, index & 255 }) + text);
    };
    // Each effect's value labels, with what is typed into them: numbers with
    // and without their unit, commas of other locales, tempo lengths in sync
    // mode, nothing, garbage, bytes that are not UTF-8, numbers out of range.
    const int delay = 0, crunch = valueTextCrunch, synced = valueTextSynced;
    seed ("delay-gain-db", delay, RariZuz::pGain, "-96 dB");
    seed ("delay-gain-bare", delay, RariZuz::pGain, "12");
    seed ("delay-mix-percent", delay, RariZuz::pMix, "100.0 %");
    seed ("delay-mix-comma", delay, RariZuz::pMix, "0,5");
    seed ("delay-interpolation-seconds", delay, RariZuz::pInterSpeed, "1.00 s");
    seed ("delay-interpolation-comma", delay, RariZuz::pInterSpeed, "1,00 s");
    seed ("delay-interpolation-synced", delay | synced, RariZuz::pInterSpeed, "1/16");
    seed ("delay-bar-delay", delay, RariZuz::pDelay + 2, "0.50 s");
    seed ("delay-bar-frequency", delay, RariZuz::pFrequency, "440 Hz");
    seed ("delay-bar-pan", delay, RariZuz::pPan + 7, "-0.5");
    seed ("delay-preset", delay, RariZuz::pPreset, "3");
    seed ("delay-agitation-depth", delay, RariZuz::pAgitation1Ampl, "50");
    seed ("delay-agitation-speed-synced", delay | synced, RariZuz::pAgitation2Speed, "1/4");
    seed ("delay-empty", delay, RariZuz::pAmplitude, "");
    seed ("delay-garbage", delay, RariZuz::pGain, "dB-.-..--3x");
    seed ("delay-not-utf8", delay, RariZuz::pGain, "\xff\xfe\x80\xc3(1");
    // 1e39 lies above the largest float (about 3.4e38); the next seed's long run of nines goes
    // beyond it on the negative side.
    seed ("delay-huge", delay, RariZuz::pMix, "1e39");
    seed ("delay-huge-negative", delay, RariZuz::pMix, "-99999999999999999999999999999999999999999");
    seed ("delay-nan", delay, RariZuz::pGain, "nan");
    seed ("crunch-gain-db", crunch, Zuveruva::kGain, "-96 dB");
    seed ("crunch-mix-percent", crunch, Zuveruva::kMix, "100.0 %");
    seed ("crunch-amplitude-bare", crunch, Zuveruva::kAmplitude, "12");
    seed ("crunch-frequency-huge", crunch, Zuveruva::kFrequency, "1e39");
    seed ("crunch-balance", crunch, Zuveruva::kBalance, "-50 %");
    seed ("crunch-aux-gain-comma", crunch, Zuveruva::kAuxGain, "0,5");
    seed ("crunch-aux-source", crunch, Zuveruva::kAuxOn, "Off");
    seed ("crunch-interpolation-seconds", crunch, Zuveruva::kInterSpeed, "1.00 s");
    seed ("crunch-interpolation-synced", crunch | synced, Zuveruva::kInterSpeed, "1/8");
    seed ("crunch-agitation-speed-synced", crunch | synced, Zuveruva::kAgitation1Speed, "2");
    seed ("crunch-preset", crunch, Zuveruva::kPreset, "16");
    seed ("crunch-empty", crunch, Zuveruva::kSuperSlider, "");
    seed ("crunch-not-utf8", crunch, Zuveruva::kAuxDepth, "\xc0\xaf\xed\xa0\x80%");
    seed ("crunch-inf", crunch, Zuveruva::kGain, "-inf");
}

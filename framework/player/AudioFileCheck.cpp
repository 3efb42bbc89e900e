/*
 * Checks a file for playback by opening it with the basic audio formats and counting its channels.
 * Failures are reported through an alert handler held in one function-local static, which
 * setSoundFileAlert replaces. While that handler is empty, an asynchronous warning box is shown
 * instead.
 */
#include "AudioFileCheck.h"

#include "OutsideFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
SoundFileAlert& alertHandler()
{
    static SoundFileAlert handler;
    return handler;
}

void showAlert (const juce::String& title, const juce::String& message)
{
    // An empty std::function converts to false, so the warning box is the fallback.
    if (auto& handler = alertHandler())
    {
        handler (title, message);
        return;
    }
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}
} // namespace

int validateAudioFile (juce::File file)
{
    // Not a folder, a named pipe or a device: opening one may wait for ever.
    if (! isRegularFile (file))
        return -1;

    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));
    if (reader == nullptr)
        return -1;

    const int channels = (int) reader->numChannels;
    // Mono and stereo both map to 0. For example, a 6-channel file returns 6, which
    // validateAudioFileAndMessage turns into an alert and -1.
    return channels < 3 ? 0 : channels;
}

int validateAudioFileAndMessage (juce::File file)
{
    const int result = validateAudioFile (file);
    if (result == 0)
        return 0;

    const juce::String name = file.getFileName();
    const juce::String title = "Error in reading " + name;
    const juce::String message = result < 0
                                     ? name + " is not a valid sound file"
                                     : name + " is a " + juce::String (result)
                                           + " channels audio file\n Vokt Tools can read only mono or stereo audio files";
    showAlert (title, message);
    return -1;
}

void setSoundFileAlert (SoundFileAlert alert)
{
    alertHandler() = std::move (alert);
}

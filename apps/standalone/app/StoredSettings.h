#pragma once
// The application's settings: one juce::PropertiesFile, "<name>.settings" in
// the folder "Vokt" of the user's configuration folder (~/.config on Linux,
// so HOME moves it). On the first start after a move of the settings the keys
// of the older file ("<name>.settings" directly in the configuration folder)
// are copied over; the older file is left alone.
// The file is checked before JUCE reads it (a regular file, bounded, UTF-8,
// well-formed; see OutsideFiles.h). A missing file gives an empty set; a
// damaged one is kept beside, renamed "<name>.settings.damaged", and the set
// starts empty; the person is told once (Dialogs and stderr). Every key then
// takes its default. A save that fails is reported the same way, once until
// a save succeeds again.
// Threads: message thread only (the holder's lock guards creation and deletion).
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace selvo
{
class StoredSettings
{
public:
    StoredSettings() = default;
    ~StoredSettings();

    // Opens the settings file of applicationName, migrating the older one.
    void init (juce::String applicationName);
    // Null before init.
    juce::PropertySet* getProps() const noexcept { return props.get(); }
    // The file behind the settings (empty before init, and when a damaged
    // file could not be put aside: the settings then live in memory only).
    juce::File getFile() const { return props != nullptr ? props->getFile() : juce::File(); }

    // Writes pending changes now. A failure is reported, once until a save
    // succeeds again. True when nothing was left unsaved.
    bool save();

    // The options of the current and of the older location.
    static juce::PropertiesFile::Options currentOptions (const juce::String& applicationName);
    static juce::PropertiesFile::Options olderOptions (const juce::String& applicationName);
    // ~/.config/Vokt/<name>.settings and ~/.config/<name>.settings (XDG).
    static juce::File currentFile (const juce::String& applicationName);
    static juce::File olderFile (const juce::String& applicationName);
    // Where a damaged settings file is kept: "<file name>.damaged" beside it
    // (with a number when that name is taken).
    static juce::File damagedFile (const juce::File& settingsFile);

    // Why the bytes at file cannot be read as settings; empty when they can
    // (or when nothing is there). Checked before JUCE parses them.
    static juce::String problemWith (const juce::File& file);

    JUCE_DECLARE_SINGLETON (StoredSettings, false)

private:
    class SettingsFile;

    // Tells the person (Dialogs) and stderr.
    static void report (const juce::String& title, const juce::String& message);

    std::unique_ptr<juce::PropertiesFile> props;  // a SettingsFile
    bool saveFailureReported = false;

    JUCE_DECLARE_NON_COPYABLE (StoredSettings)
};
} // namespace selvo

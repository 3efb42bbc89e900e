/*
 * Keeps the application's settings in one properties file and guards that file. Before JUCE reads
 * it, init checks it and moves a damaged one aside. When the move fails, settings live in memory
 * with saving turned off. On a first start, settings from the older file location are copied in.
 * Every save goes through save: timed ones through SettingsFile's timer, the final one through the
 * destructor. save reports only the first failure of a run, both to standard error and in an
 * alert; init must run before props is used.
 */
#include "StoredSettings.h"

#include "Dialogs.h"
#include "OutsideFiles.h"

#include <cstring>
#include <iostream>

namespace selvo
{
// The properties file whose timed saves go through the store, so that a
// failed one is reported.
class StoredSettings::SettingsFile : public juce::PropertiesFile
{
public:
    SettingsFile (StoredSettings& s, const juce::File& file, const juce::PropertiesFile::Options& options)
        : juce::PropertiesFile (file, options), store (s)
    {
    }

private:
    // Replaces the properties file's own timed save, so a timed failure is reported like any
    // other.
    void timerCallback() override { store.save(); }

    StoredSettings& store;
};

JUCE_IMPLEMENT_SINGLETON (StoredSettings)

StoredSettings::~StoredSettings()
{
    // Pending changes are written while props still exists, so a failure can still be reported;
    // the singleton pointer is cleared last.
    save();
    props.reset();
    clearSingletonInstance();
}

juce::PropertiesFile::Options StoredSettings::currentOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options o;
    o.applicationName = applicationName;
    o.folderName = "Vokt";
    o.filenameSuffix = "settings";
    o.osxLibrarySubFolder = "Application Support";
    return o;
}

juce::PropertiesFile::Options StoredSettings::olderOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options o;
    o.applicationName = applicationName;
    o.filenameSuffix = "settings";
    o.osxLibrarySubFolder = "Preferences";
    return o;
}

juce::File StoredSettings::currentFile (const juce::String& applicationName)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Vokt").getChildFile (applicationName + ".settings");
}

juce::File StoredSettings::olderFile (const juce::String& applicationName)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (applicationName + ".settings");
}

juce::File StoredSettings::damagedFile (const juce::File& settingsFile)
{
    // A name not yet taken is chosen beside the settings file, so an earlier damaged copy is never
    // overwritten.
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".damaged").getNonexistentSibling (false);
}

juce::String StoredSettings::problemWith (const juce::File& file)
{
    // A missing file is no problem, since it is a first start; the empty result means the file may
    // be read.
    if (! file.exists())
        return {};
    const auto checked = readCheckedXmlFile (file, "PROPERTIES");
    if (checked.xml == nullptr)
        return checked.problem;
    // JUCE parses every value again when it saves: a value holding XML must
    // pass the same checks.
    for (auto* value : checked.xml->getChildIterator())
    {
        const auto text = value->getStringAttribute ("val");
        // Only values whose text begins with '<' after leading spaces are checked as XML; other
        // values pass unchecked.
        if (text.trimStart().startsWithChar ('<'))
        {
            const char* utf8 = text.toRawUTF8();
            if (! isPlainXmlWithin (utf8, std::strlen (utf8), maxCheckedXmlDepth))
                return "the value of " + value->getStringAttribute ("name").quoted()
                       + " holds a document type, elements nested too deep or too many references";
        }
    }
    return {};
}

void StoredSettings::report (const juce::String& title, const juce::String& message)
{
    std::cerr << title << ": " << message << std::endl;
    Dialogs::get().showAlert (title, message);
}

void StoredSettings::init (juce::String applicationName)
{
    // init may run again: the previous store is dropped and the report flag cleared, so a later
    // failure is reported anew.
    props.reset();
    saveFailureReported = false;

    const auto file = currentFile (applicationName);
    const auto problem = problemWith (file);
    if (problem.isNotEmpty())
    {
        const auto kept = damagedFile (file);
        const juce::String head = "The settings file\n" + file.getFullPathName() + "\nis damaged (" + problem + ").";
        // The damaged file is kept for inspection rather than deleted; a fresh file is then
        // created at the usual path.
        if (file.moveFileTo (kept))
        {
            report ("Damaged settings", head + "\nIt was kept beside as " + kept.getFileName()
                                            + "; the application starts with default settings.");
        }
        else
        {
            // JUCE must not read it: the settings live in memory only.
            report ("Damaged settings", head + "\nIt could not be put aside; the application starts with default "
                                               "settings and will not save them.");
            auto options = currentOptions (applicationName);
            options.doNotSave = true;
            // An empty file with doNotSave keeps the damaged file out of JUCE's hands; save then
            // skips the report for a store with no file.
            props = std::make_unique<SettingsFile> (*this, juce::File(), options);
            return;
        }
    }

    props = std::make_unique<SettingsFile> (*this, file, currentOptions (applicationName));

    // The older file is copied only on a first start, not in place of a damaged one.
    if (problem.isEmpty() && ! file.exists())
    {
        const auto oldFile = olderFile (applicationName);
        if (oldFile.exists())
        {
            // The older file passes the same checks before JUCE reads it, and a damaged one is
            // skipped without being moved.
            const auto oldProblem = problemWith (oldFile);
            if (oldProblem.isEmpty())
            {
                juce::PropertiesFile older (oldFile, olderOptions (applicationName));
                props->addAllPropertiesFrom (older);
            }
            else
            {
                report ("Damaged settings", "The older settings file\n" + oldFile.getFullPathName() + "\nis damaged ("
                                                + oldProblem + ") and was not read.");
            }
        }
    }
}

bool StoredSettings::save()
{
    // Nothing pending counts as success, so an unchanged session never touches the disk.
    if (props == nullptr || ! props->needsToBeSaved())
        return true;
    if (props->save())
    {
        // A success re-arms the report, so the next failure after a good save alerts again.
        saveFailureReported = false;
        return true;
    }
    if (! saveFailureReported)
    {
        saveFailureReported = true;
        const auto file = props->getFile();
        // A store kept in memory only, with no file, is never reported as failing.
        if (file != juce::File())
            report ("Settings not saved",
                    "The settings could not be written to\n" + file.getFullPathName()
                        + "\nWhat changed in this session (window position, sound file, gain, effect state) "
                          "will be lost when the application quits.");
    }
    return false;
}
} // namespace selvo

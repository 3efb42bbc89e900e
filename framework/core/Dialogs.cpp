/*
 * Hands out the dialogs in force and gives them JUCE windows. install() swaps an atomic pointer
 * that get() reads; while it is null, get() returns one JuceDialogs built on first use. The base
 * class answers each asynchronous request through its blocking form before returning, so a double
 * that implements only the blocking calls also serves asynchronous callers. JuceDialogs calls
 * displayAvailable() before each window and answers as cancelled when it fails. Its asynchronous
 * chooser keeps each FileChooser in asyncChoosers under a fresh number until it answers or its
 * PendingDialog erases it.
 */
#include "Dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>

#if ! JUCE_MODAL_LOOPS_PERMITTED
 #error "The dialogs need JUCE_MODAL_LOOPS_PERMITTED=1"
#endif

namespace
{
// Null makes get() fall back to the JUCE implementation; the acquire and release orders pair
// install() with get().
std::atomic<Dialogs*> installedDialogs { nullptr };

Dialogs& juceDialogs()
{
    // A function-local static, built by the first get() that finds nothing installed, so a test
    // that installs its double first never builds it.
    static JuceDialogs dialogs;
    return dialogs;
}
}

Dialogs& Dialogs::get()
{
    if (auto* d = installedDialogs.load (std::memory_order_acquire))
        return *d;
    return juceDialogs();
}

Dialogs* Dialogs::install (Dialogs* d)
{
    // The previous pointer is handed back so that ScopedDialogs can put it back when its scope
    // ends.
    return installedDialogs.exchange (d, std::memory_order_acq_rel);
}

void Dialogs::showAlertAsync (const juce::String& title, const juce::String& message)
{
    // Goes through the virtual blocking form, so a double's showAlert sees the request and it is
    // over before this returns.
    showAlert (title, message);
}

PendingDialog Dialogs::chooseFileToOpenAsync (const juce::String& title, const juce::File& initial,
                                              const juce::String& patterns,
                                              std::function<void (bool, const juce::File&)> done)
{
    juce::File result;
    // When the blocking form declines, `result` stays a default File; `done` then gets false and
    // that empty file.
    const bool chosen = chooseFileToOpen (title, initial, patterns, result);
    if (done)
        done (chosen, result);
    // An empty PendingDialog: by the time it is returned the answer has been given, and its
    // cancel() has nothing to run.
    return {};
}

void Dialogs::askOkCancelAsync (const juce::String& title, const juce::String& message,
                                const juce::String& okText, const juce::String& cancelText,
                                std::function<void (bool)> done)
{
    const bool ok = askOkCancel (title, message, okText, cancelText);
    if (done)
        done (ok);
}

// Ignores every argument and returns at once.
void Dialogs::showModalComponent (const juce::String&, juce::Component&, juce::Component*, const juce::Colour&, bool)
{
}

void Dialogs::showInformation (const juce::String& title, const juce::String& message)
{
    showAlert (title, message);
}

bool Dialogs::displayAvailable()
{
    // JUCE's X11 layer opens the display named by DISPLAY; without one every
    // window would fail (and some hosts crash on it).
    const char* display = std::getenv ("DISPLAY");
    // An unset DISPLAY and an empty one both count as no display.
    if (display == nullptr || *display == 0)
        return false;
    // Asked without creating a MessageManager: with none in existence no window can run, and this
    // check does not start one.
    if (! juce::MessageManager::getInstanceWithoutCreating())
        return false;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

JuceDialogs::~JuceDialogs() = default;

void JuceDialogs::showAlertAsync (const juce::String& title, const juce::String& message)
{
    if (! displayAvailable())
        return;
    // No wait and no answer, and nothing at all without a display.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}

PendingDialog JuceDialogs::chooseFileToOpenAsync (const juce::String& title, const juce::File& initial,
                                                  const juce::String& patterns,
                                                  std::function<void (bool, const juce::File&)> done)
{
    if (! displayAvailable())
    {
        // Without a display the caller is answered as cancelled before this returns, and gets an
        // empty PendingDialog.
        if (done)
            done (false, {});
        return {};
    }
    // Each chooser its own: a second one must not close the first unanswered.
    const int id = ++lastChooser;
    // operator[] makes the empty slot that the next line fills; the map owns the chooser from here
    // on.
    auto& chooser = asyncChoosers[id];
    chooser = std::make_unique<juce::FileChooser> (title, initial, patterns);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, id, done = std::move (done)] (const juce::FileChooser& fc)
                          {
                              // The chooser has handed this call over and touches
                              // nothing of itself after it: it may go first.
                              const auto result = fc.getResult();
                              // `done` is copied out first: erasing the entry destroys the
                              // FileChooser that holds this lambda, and the captured `done` with
                              // it.
                              const auto answer = done;
                              asyncChoosers.erase (id);
                              if (answer)
                                  answer (result != juce::File(), result);
                          });
    // Erases the same number; after an answer the entry is already gone and the erase finds
    // nothing. Both lambdas capture `this`.
    return PendingDialog ([this, id] { asyncChoosers.erase (id); });
}

void JuceDialogs::askOkCancelAsync (const juce::String& title, const juce::String& message,
                                    const juce::String& okText, const juce::String& cancelText,
                                    std::function<void (bool)> done)
{
    if (! displayAvailable())
    {
        if (done)
            done (false);
        return;
    }
    // Non-blocking because a callback is given; the callback gets 0 for Cancel, so any other
    // result counts as OK.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, okText, cancelText,
                                        nullptr,
                                        juce::ModalCallbackFunction::create ([done = std::move (done)] (int result)
                                                                             {
                                                                                 if (done)
                                                                                     done (result != 0);
                                                                             }));
}

void JuceDialogs::showAlert (const juce::String& title, const juce::String& message)
{
    if (! displayAvailable())
        return;
    // Runs a modal loop until dismissed, which needs the JUCE_MODAL_LOOPS_PERMITTED setting
    // checked at the top of this file.
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}

void JuceDialogs::showInformation (const juce::String& title, const juce::String& message)
{
    if (! displayAvailable())
        return;
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
}

bool JuceDialogs::askOkCancel (const juce::String& title, const juce::String& message,
                               const juce::String& okText, const juce::String& cancelText)
{
    if (! displayAvailable())
        return false;
    // With no callback the box blocks and returns true for OK.
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message,
                                               okText, cancelText, nullptr, nullptr);
}

bool JuceDialogs::chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                    const juce::String& patterns, juce::File& result)
{
    if (! displayAvailable())
        return false;
    juce::FileChooser chooser (title, initial, patterns);
    // A cancelled chooser returns false before `result` is touched, so the caller's file stays as
    // it was.
    if (! chooser.browseForFileToOpen())
        return false;
    result = chooser.getResult();
    return true;
}

bool JuceDialogs::chooseFileToSave (const juce::String& title, const juce::File& initial,
                                    const juce::String& patterns, juce::File& result)
{
    if (! displayAvailable())
        return false;
    juce::FileChooser chooser (title, initial, patterns);
    // The true asks the chooser to warn before overwriting an existing file.
    if (! chooser.browseForFileToSave (true))
        return false;
    result = chooser.getResult();
    return true;
}

void JuceDialogs::showModalComponent (const juce::String& title, juce::Component& content,
                                      juce::Component* centreAround, const juce::Colour& background,
                                      bool resizable)
{
    if (! displayAvailable())
        return;
    // Escape triggers the close button; the dialog is given the caller's component by address, and
    // the last false keeps the corner resizer off.
    juce::DialogWindow::showModalDialog (title, &content, centreAround, background, true, resizable, false);
}

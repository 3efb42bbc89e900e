// The MIDI-learn panel and the binding table: cell texts and menu edits as
// functions of one record, the panel's refresh and buttons, the Reset All
// question, and the table window opened by View and closed again.
#include "GuiTestSupport.h"
#include "MidiBindComponent.h"
#include "SpyEditor.h"

#include "Dialogs.h"

using namespace guitest;

namespace
{
using Texts = std::vector<juce::String>;

// Dialogs whose OK/Cancel question answers `answer`; every question is kept.
class AnsweringDialogs : public Dialogs
{
public:
    // Every askOkCancel call returns this value, so a test sets it before it presses Reset All to
    // choose between OK and Cancel.
    bool answer = false;
    // Each question is stored as "title | message | ok | cancel", so one string comparison checks
    // all four texts, and the count shows how many times the panel asked.
    juce::StringArray questions;

    // Alerts are dropped and both file choosers report that nothing was chosen; the tests here
    // only need the OK/Cancel question.
    void showAlert (const juce::String&, const juce::String&) override {}
    bool askOkCancel (const juce::String& title, const juce::String& message, const juce::String& ok,
                      const juce::String& cancel) override
    {
        questions.add (title + " | " + message + " | " + ok + " | " + cancel);
        return answer;
    }
    bool chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, juce::File&) override { return false; }
    bool chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, juce::File&) override { return false; }
};

// "id text" per item, with "*" for a ticked one.
Texts describe (juce::PopupMenu& menu)
{
    Texts t;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        // For example, a ticked item with id 3 and text "Pitch Wheel" becomes "3 Pitch Wheel*", so
        // the ids, texts and tick of a whole menu compare as one vector.
        t.push_back (juce::String (i.itemID) + " " + i.text + (i.isTicked ? "*" : ""));
    }
    return t;
}

bool sameRecord (const MidiBindingRecord& a, const MidiBindingRecord& b)
{
    // Only type, channel, controller and note are compared; the fifth value in the tests' brace
    // lists is never checked.
    return a.type == b.type && a.channel == b.channel && a.controller == b.controller && a.note == b.note;
}

std::string show (const MidiBindingRecord& r)
{
    // Gives text such as "{1, 3, 7, 60}" for SCOPED_TRACE and failure messages, since the record
    // has no printer of its own.
    return "{" + std::to_string (r.type) + ", " + std::to_string (r.channel) + ", " + std::to_string (r.controller)
         + ", " + std::to_string (r.note) + "}";
}

class MidiPanelTest : public KitTest
{
protected:
    MidiPanelTest()
    {
        // Each test starts with the panel inside the editor at (60, 240).
        editor.addAndMakeVisible (panel);
        panel.setTopLeftPosition (60, 240);
    }

    // A press and then a release at the same point; several tests rely on the press doing the work
    // and the release doing nothing.
    void pressAndRelease (juce::Button& b)
    {
        press (b, 5.0f, 5.0f);
        release (b, 5.0f, 5.0f);
    }

    // Members are built in this order: the effect, then the editor that refers to it, then the
    // panel that takes the editor's address. They are destroyed in reverse, so the panel goes
    // first.
    SpyEffect effect;
    SpyEditor editor { effect };
    MidiBindComponent panel { &editor };
};
} // namespace

TEST (MidiBindingTable, CellTexts)
{
    struct Row
    {
        MidiBindingRecord r;
        // In order, the channel, type and value columns; a type-0 record shows "-" in all three.
        Texts columns;  // columns 2, 3 and 4
    };
    const Row rows[] = {
        { { 0, 5, 7, 60, 0 }, { "-", "-", "-" } },  // no controller: nothing but the name
        { { 1, 3, 7, 60, 0 }, { "3", "Control Change", "7" } },
        { { 2, 16, 0, 64, 0 }, { "16", "Keyboard", "64" } },
        { { 3, 1, 0, 60, 0 }, { "1", "Pitch Wheel", "-" } },
        { { 4, 2, 0, 60, 0 }, { "2", "Program Change", "-" } },
        { { 9, 2, 0, 60, 0 }, { "2", "-", "-" } },  // a type the table does not know
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (show (row.r));
        // The name column returns the name passed in unchanged, whatever the record holds.
        EXPECT_EQ (MidiBindingCellText (row.r, midiColumnParameter, "Gain"), "Gain");
        const Texts got { MidiBindingCellText (row.r, midiColumnChannel, {}), MidiBindingCellText (row.r, midiColumnType, {}),
                          MidiBindingCellText (row.r, midiColumnValue, {}) };
        EXPECT_EQ (got, row.columns);
    }
}

TEST (MidiBindingTable, MenusOfACell)
{
    juce::PopupMenu menu;
    int shown = -1;

    // Type: "No Controler" first, the current type ticked.
    ASSERT_TRUE (MakeMidiBindingMenu ({ 3, 4, 0, 60, 0 }, midiColumnType, menu, shown));
    // The ids follow the type numbers, except "No Controler", which has id 5 rather than 0 because
    // a choice of 0 means the menu was dismissed.
    EXPECT_EQ (describe (menu), (Texts { "5 No Controler", "1 Control Change", "2 Keyboard", "3 Pitch Wheel*", "4 Program Change" }));

    // Channel: 16 items opening on the channel, none ticked without a binding.
    menu = {};
    ASSERT_TRUE (MakeMidiBindingMenu ({ 1, 4, 7, 60, 0 }, midiColumnChannel, menu, shown));
    const auto channels = describe (menu);
    ASSERT_EQ (channels.size(), 16u);
    // Channel 4 is item id 4 and is ticked. The menu opens on it, so `shown` is 4.
    EXPECT_EQ (channels[3], "4 4*");
    EXPECT_EQ (shown, 4);
    menu = {};
    ASSERT_TRUE (MakeMidiBindingMenu ({ 0, 4, 7, 60, 0 }, midiColumnChannel, menu, shown));
    // With type 0 (no binding) the same channel is not ticked and `shown` is 0.
    EXPECT_EQ (describe (menu)[3], "4 4");
    EXPECT_EQ (shown, 0);

    // Value: items 1..128 for the numbers 0..127, the controller or note ticked.
    menu = {};
    ASSERT_TRUE (MakeMidiBindingMenu ({ 2, 1, 0, 61, 0 }, midiColumnValue, menu, shown));
    const auto notes = describe (menu);
    ASSERT_EQ (notes.size(), 128u);
    EXPECT_EQ (notes.front(), "1 0");
    // Item ids are the value plus one: note 61 is id 62, ticked, and the menu opens on it.
    EXPECT_EQ (notes[61], "62 61*");
    EXPECT_EQ (shown, 62);

    // No menu: the name, and the value of a pitch wheel or program change.
    for (auto [r, column] : { std::pair<MidiBindingRecord, int> { { 1, 1, 7, 60, 0 }, midiColumnParameter },
                              { { 3, 1, 0, 60, 0 }, midiColumnValue },
                              { { 4, 1, 0, 60, 0 }, midiColumnValue },
                              { { 0, 1, 0, 60, 0 }, midiColumnValue } })
    {
        menu = {};
        // A false result comes with an empty menu, so a caller can use either one to tell that
        // there is nothing to show.
        EXPECT_FALSE (MakeMidiBindingMenu (r, column, menu, shown)) << show (r) << " column " << column;
        EXPECT_EQ (menu.getNumItems(), 0);
    }
}

TEST (MidiBindingTable, MenuChoicesEditOneField)
{
    struct Row
    {
        MidiBindingRecord before;
        int column, choice;
        MidiBindingRecord after;
        bool applied;
    };
    // Each row gives a record, a column and the chosen id. Valid choices change one field: channel
    // 12, id 5 for type 0, id 65 for controller 64, id 1 for note 0. An id of 0, ids past the menu
    // (17, 6, 129), and any choice on a pitch wheel's value or on the name column leave the record
    // as it was and report false.
    const Row rows[] = {
        { { 1, 3, 7, 60, 0 }, midiColumnChannel, 12, { 1, 12, 7, 60, 0 }, true },
        { { 1, 3, 7, 60, 0 }, midiColumnType, 5, { 0, 3, 7, 60, 0 }, true },  // "No Controler"
        { { 0, 3, 7, 60, 0 }, midiColumnType, 2, { 2, 3, 7, 60, 0 }, true },
        { { 1, 3, 7, 60, 0 }, midiColumnValue, 65, { 1, 3, 64, 60, 0 }, true },  // the item "64"
        { { 2, 3, 0, 60, 0 }, midiColumnValue, 1, { 2, 3, 0, 0, 0 }, true },     // note 0
        { { 3, 3, 0, 60, 0 }, midiColumnValue, 65, { 3, 3, 0, 60, 0 }, false },  // pitch wheel: no value
        { { 1, 3, 7, 60, 0 }, midiColumnChannel, 0, { 1, 3, 7, 60, 0 }, false }, // dismissed
        { { 1, 3, 7, 60, 0 }, midiColumnChannel, 17, { 1, 3, 7, 60, 0 }, false },
        { { 1, 3, 7, 60, 0 }, midiColumnType, 6, { 1, 3, 7, 60, 0 }, false },
        { { 1, 3, 7, 60, 0 }, midiColumnValue, 129, { 1, 3, 7, 60, 0 }, false },
        { { 1, 3, 7, 60, 0 }, midiColumnParameter, 1, { 1, 3, 7, 60, 0 }, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (show (row.before) + " column " + std::to_string (row.column) + " choice " + std::to_string (row.choice));
        // Each row gets a fresh binding, so no row's result depends on an earlier row.
        MidiBinding b;
        b.store (row.before);
        EXPECT_EQ (ApplyMidiBindingChoice (b, row.column, row.choice), row.applied);
        EXPECT_TRUE (sameRecord (b.load(), row.after)) << show (b.load());
    }
}

TEST_F (MidiPanelTest, TableClicksEditTheLiveRecord)
{
    MidiViewComponent table (&effect);
    table.setSize (418, 600);
    // The table has one row per parameter of the effect.
    EXPECT_EQ (table.getNumRows(), effect.getMyNumParameters());

    AnsweringMenus menus;
    ScopedPopupMenus scope (menus);
    effect.getMidiBinding (1)->store ({ 1, 3, 7, 60, 0 });

    menus.answer = 65;  // "64"
    table.cellClicked (1, midiColumnValue, mouseAt (table, 10, 10));
    EXPECT_EQ (menus.shown, 1);
    // The menu opens on item 8, which is controller 7 plus one.
    EXPECT_EQ (menus.itemToShow, 8);
    // The chosen id 65 is stored as controller 64 in the effect's live binding, not in a copy.
    EXPECT_EQ (effect.getMidiBinding (1)->controller.load(), 64);

    // While the menu is open MIDI learn binds the row to a keyboard note: the
    // channel chosen is stored into that binding, which stays whole.
    menus.whileShown = [this] { effect.getMidiBinding (1)->store ({ 2, 9, 0, 72, 0 }); };
    // whileShown replaces the binding after the menu has shown but before it answers. Then id 5
    // sets channel 5 on the new keyboard binding {2, 9, 0, 72}, and its type and note stay, so the
    // choice is applied to the record as it stands when the answer comes.
    menus.answer = 5;
    table.cellClicked (1, midiColumnChannel, mouseAt (table, 10, 10));
    EXPECT_TRUE (sameRecord (effect.getMidiBinding (1)->load(), { 2, 5, 0, 72, 0 })) << show (effect.getMidiBinding (1)->load());
    menus.whileShown = nullptr;

    // A pitch-wheel row has no menu in its fourth column; rows past the table
    // and the name column do nothing.
    effect.getMidiBinding (2)->store ({ 3, 1, 0, 60, 0 });
    const int before = menus.shown;
    table.cellClicked (2, midiColumnValue, mouseAt (table, 10, 10));
    table.cellClicked (1, midiColumnParameter, mouseAt (table, 10, 10));
    // getMyNumParameters() is one past the last row.
    table.cellClicked (effect.getMyNumParameters(), midiColumnChannel, mouseAt (table, 10, 10));
    // None of the three clicks opened a menu.
    EXPECT_EQ (menus.shown, before);
    EXPECT_TRUE (sameRecord (effect.getMidiBinding (2)->load(), { 3, 1, 0, 60, 0 }));
}

TEST_F (MidiPanelTest, LearnModeRefreshShowsTheParameterAndItsMessage)
{
    // The panel has a fixed size of 274 by 50, and it starts out showing the name "Gain".
    EXPECT_EQ (panel.getWidth(), 274);
    EXPECT_EQ (panel.getHeight(), 50);
    EXPECT_EQ (panel.messageValue->getText(), "Gain");

    // Outside learn mode the refresh changes nothing.
    effect.setParameterNotifyingHost (1, 0.25f);
    // Without learn mode, a parameter change followed by a refresh leaves both texts as they were.
    panel.updateParametersFromFilter();
    EXPECT_EQ (panel.parameterValue->getText(), "");
    EXPECT_EQ (panel.messageValue->getText(), "Gain");

    effect.setMidiBind (true);
    effect.setParameterNotifyingHost (1, 0.25f);
    // Status byte 0xb2 is a MIDI control change on channel 3 (0xb0 plus channel index 2),
    // controller 7, value 100; the panel names controller 7 "Main Volume".
    const uint8_t volumeOnChannel3[] = { 0xb2, 7, 100 };
    effect.applyMidiMessage (volumeOnChannel3, 3);
    panel.updateParametersFromFilter();
    // Parameter 1 is shown as "Mix".
    EXPECT_EQ (panel.parameterValue->getText(), "Mix");
    EXPECT_EQ (panel.messageValue->getText(), "3 : Main Volume");
}

TEST_F (MidiPanelTest, UnBindActsAtThePressAndOnlyInLearnMode)
{
    effect.getMidiBinding (1)->store ({ 1, 3, 7, 60, 0 });

    effect.setParameterNotifyingHost (1, 0.25f);
    pressAndRelease (*panel.unbindButton);
    // Outside learn mode the unbind button leaves the control-change binding (type 1) in place.
    EXPECT_EQ (effect.getMidiBinding (1)->type.load(), 1);

    effect.setMidiBind (true);
    effect.setParameterNotifyingHost (1, 0.25f);
    press (*panel.unbindButton, 5.0f, 5.0f);
    // In learn mode the press alone clears the binding of the last-touched parameter, which is 1.
    EXPECT_EQ (effect.getMidiBinding (1)->type.load(), 0);

    // The release click does nothing: a binding learnt in between stays.
    effect.getMidiBinding (1)->type.store (1);
    release (*panel.unbindButton, 5.0f, 5.0f);
    EXPECT_EQ (effect.getMidiBinding (1)->type.load(), 1);
}

TEST_F (MidiPanelTest, ResetAllAsksFirst)
{
    AnsweringDialogs dialogs;
    ScopedDialogs scope (dialogs);
    // Every parameter is bound (type 1, channel 1, controller i), so the check below covers every
    // row.
    for (int i = 0; i < effect.getMyNumParameters(); ++i)
        effect.getMidiBinding (i)->store ({ 1, 1, i, 60, 0 });

    dialogs.answer = false;
    pressAndRelease (*panel.resetAllButton);
    // Only the press asks the question; the release adds none.
    ASSERT_EQ (dialogs.questions.size(), 1);  // the release asks nothing
    EXPECT_EQ (dialogs.questions[0], "Reset All MIDI Bindings | Press 'OK' to reset all MIDI Bindings | OK | Cancel");
    for (int i = 0; i < effect.getMyNumParameters(); ++i)
        EXPECT_EQ (effect.getMidiBinding (i)->type.load(), 1) << i;

    dialogs.answer = true;
    pressAndRelease (*panel.resetAllButton);
    for (int i = 0; i < effect.getMyNumParameters(); ++i)
        EXPECT_EQ (effect.getMidiBinding (i)->type.load(), 0) << i;
}

TEST_F (MidiPanelTest, CloseHidesThePanelAndEndsLearnMode)
{
    effect.setMidiBind (true);
    pressAndRelease (*panel.closeButton);
    EXPECT_FALSE (panel.isVisible());
    // Closing also turns learn mode off in the effect.
    EXPECT_FALSE (effect.isMidiBind());
}

TEST_F (MidiPanelTest, ViewOpensTheTableWindowUntilItIsClosed)
{
    ignoreXErrorsLikeAnApplication();
    effect.setMidiBind (true);
    effect.getMidiBinding (0)->store ({ 1, 3, 7, 60, 0 });
    effect.getMidiBinding (1)->store ({ 2, 16, 0, 64, 0 });
    effect.getMidiBinding (2)->store ({ 3, 1, 0, 60, 0 });
    effect.getMidiBinding (3)->store ({ 4, 2, 0, 60, 0 });

    press (*panel.viewButton, 5.0f, 5.0f);
    // The press opens the table window, hides the panel and ends learn mode, all before the
    // release.
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (effect.isMidiBind());

    // The SafePointer becomes null when the window is deleted, which is how the wait below can see
    // it go.
    juce::Component::SafePointer<MidiView> view (panel.getBindingView());
    ASSERT_NE (view, nullptr);
    EXPECT_TRUE (view->isOnDesktop());
    // The window is modal, so the editor beneath takes no input until it closes.
    EXPECT_TRUE (view->isCurrentlyModal (false));
    EXPECT_TRUE (view->isAlwaysOnTop());
    EXPECT_EQ (view->getName(), "MIDI Binding");
    auto* table = view->getTableComponent();
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->getBounds().getWidth(), 418);
    EXPECT_EQ (table->getNumRows(), effect.getMyNumParameters());
    // The value column's header reads "Parameter".
    EXPECT_EQ (table->getTable().getHeader().getColumnName (midiColumnValue), "Parameter");

    // While it is open the editor takes no input.
    EXPECT_TRUE (panel.viewButton->isCurrentlyBlockedByAnotherModalComponent());
    release (*panel.viewButton, 5.0f, 5.0f);  // the release click does nothing
    // The release did not open a second window; the panel still holds the same one.
    EXPECT_EQ (panel.getBindingView(), view.getComponent());

    // Runs the message loop for 50 ms before the window's table is written to a PNG.
    pumpMessages (50);
    writeSnapshot (*table, "midi-binding-table");

    view->closeButtonPressed();
    // The window is deleted later from the message loop, not inside closeButtonPressed, so the
    // test waits until the pointer is null.
    EXPECT_TRUE (pumpUntil ([&] { return view == nullptr; }));
    // After the window has gone, the panel no longer points to it, and the view button is no
    // longer blocked.
    EXPECT_EQ (panel.getBindingView(), nullptr);
    EXPECT_FALSE (panel.viewButton->isCurrentlyBlockedByAnotherModalComponent());
}

TEST_F (MidiPanelTest, Snapshot)
{
    effect.setMidiBind (true);
    effect.setParameterNotifyingHost (1, 0.25f);
    const uint8_t volumeOnChannel3[] = { 0xb2, 7, 100 };
    effect.applyMidiMessage (volumeOnChannel3, 3);
    panel.updateParametersFromFilter();
    writeSnapshot (panel, "midi-learn-panel");
}

TEST_F (MidiPanelTest, ResetAllWithoutADisplayAsksNothingAndChangesNothing)
{
    // The system's own dialogs: with no display the question answers Cancel
    // at once, and no window is opened.
    const juce::String display (std::getenv ("DISPLAY"));
    ::unsetenv ("DISPLAY");
    effect.getMidiBinding (0)->store ({ 1, 1, 7, 60, 0 });
    pressAndRelease (*panel.resetAllButton);
    // DISPLAY is set again only if it had a value; if it was unset, it stays unset.
    if (display.isNotEmpty())
        ::setenv ("DISPLAY", display.toRawUTF8(), 1);
    // No display means Cancel: the binding keeps type 1.
    EXPECT_EQ (effect.getMidiBinding (0)->type.load(), 1);
    // The question left no modal component open.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (MidiBindPanel, DeletedWithItsTableWindowOpenOrClosing)
{
    ignoreXErrorsLikeAnApplication();
    // This test uses no fixture, so it holds the shared look-and-feel itself for as long as the
    // editor lives.
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> lookAndFeel;
    SpyEffect effect;
    SpyEditor editor (effect);

    // The same steps run twice: once deleting the panel while its window is open, and once while
    // the window's deletion is still pending.
    for (const bool closing : { false, true })
    {
        SCOPED_TRACE (closing ? "closing" : "open");
        // The panel is held in a unique_ptr so that it can be destroyed in the middle of the loop,
        // while its window exists.
        auto panel = std::make_unique<MidiBindComponent> (&editor);
        editor.addAndMakeVisible (*panel);
        press (*panel->viewButton, 5.0f, 5.0f);
        juce::Component::SafePointer<MidiView> view (panel->getBindingView());
        ASSERT_NE (view, nullptr);
        if (closing)
            view->closeButtonPressed();  // its deletion is still pending
        panel.reset();
        // Deleting the panel deletes its window at once, in both cases.
        EXPECT_EQ (view, nullptr);
        // The modal count reaches zero only later, so the check waits on the message loop.
        EXPECT_EVENTUALLY (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0);
    }
}

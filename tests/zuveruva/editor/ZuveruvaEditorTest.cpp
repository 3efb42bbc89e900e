// The crunch editor shell and the panel's layout and refresh, over a real
// crunch effect.
#include "CrunchEditorTestSupport.h"

#include "Highlight.h"
#include "TextFit.h"
#include "Utilities.h"

using namespace crunchtest;
using namespace guitest;

TEST_F (CrunchEditorTest, StoredSizeIsBoundedAndRaisedToTheDefault)
{
    // Closes the fixture's editor, so only the editors made here read and write the stored size.
    closeEditor();
    struct Row { int64_t w, h; int openW, openH; };
    // Expected opening sizes for each stored pair. A width of 300 is raised to the 520 minimum and
    // the height 1000 is kept. A width outside 1 to 4000, such as 4001, -1 or INT64_MIN, drops
    // both dimensions to 520 x 380. A height outside that range, such as 0, -7 or 4001, falls back
    // to 380 on its own and leaves the width at 800. 4000 x 4000 is the largest size kept.
    const Row rows[] = {
        { 0, 0, 520, 380 },          { 300, 1000, 520, 1000 },     { 4001, 500, 520, 380 },
        { 800, 600, 800, 600 },      { 800, 0, 800, 380 },         { 800, -7, 800, 380 },
        { 800, 4001, 800, 380 },     { 800, INT64_MAX, 800, 380 }, { -1, 500, 520, 380 },
        { INT64_MIN, 500, 520, 380 }, { 4000, 4000, 4000, 4000 },
    };
    for (const auto& r : rows)
    {
        fx.savedEditorWidth = r.w;
        fx.savedEditorHeight = r.h;
        ZuveruvaEditor e (&fx);
        EXPECT_EQ (e.getWidth(), r.openW) << r.w << " x " << r.h;
        EXPECT_EQ (e.getHeight(), r.openH) << r.w << " x " << r.h;
        // The corrected size is written back, so afterwards the stored values match what opened
        // rather than what was stored.
        EXPECT_EQ (fx.savedEditorWidth.load(), r.openW);
        EXPECT_EQ (fx.savedEditorHeight.load(), r.openH);
        // The panel fills the whole editor at every size.
        EXPECT_EQ (e.panel.getBounds(), e.getLocalBounds());
    }
}

TEST_F (CrunchEditorTest, ResizeStoresTheLogicalSizeWhateverTheScale)
{
    // The desktop's scale magnifies the window, not the editor's logical size.
    editor->scale = 1.5f;
    // With scale 1.5 the stored size is still the 780 x 570 passed to setSize, not 1170 x 855.
    editor->setSize (780, 570);
    EXPECT_EQ (fx.savedEditorWidth.load(), 780);
    EXPECT_EQ (fx.savedEditorHeight.load(), 570);
    // Going larger and then back checks that each resize overwrites the stored size.
    editor->setSize (1040, 760);
    editor->setSize (780, 570);
    EXPECT_EQ (fx.savedEditorWidth.load(), 780);
    EXPECT_EQ (fx.savedEditorHeight.load(), 570);
    EXPECT_EQ (editor->panel.getWidth(), 780);
    // The 12 x 12 resizer sits in the bottom-right corner: 780 - 12 = 768 and 570 - 12 = 558.
    EXPECT_EQ (editor->resizer->getBounds(), juce::Rectangle<int> (768, 558, 12, 12));

    // Hosts see the limits and that the editor may be resized.
    EXPECT_TRUE (editor->isResizable());
    // Calls the base-class getConstrainer explicitly, so the check is that the host-facing
    // accessor returns the editor's own constrainer member, whose minimum is the 520 x 380
    // default.
    EXPECT_EQ (editor->juce::AudioProcessorEditor::getConstrainer(), &editor->constrainer);
    EXPECT_EQ (editor->constrainer.getMinimumWidth(), 520);
    EXPECT_EQ (editor->constrainer.getMinimumHeight(), 380);
}

TEST_F (CrunchEditorTest, SizesFromAStateAreBoundedWithTheEditorOpenOrNot)
{
    // What a chunk's record holds, the size an editor opened afterwards
    // takes, and the size an editor open at 700 x 500 takes when the chunk
    // is loaded. A chunk's record clears sizes beyond its range (an open
    // editor keeps its size); what is left is bounded, each dimension on
    // its own, and raised to the minimum.
    struct Row { int32_t w, h; int beforeW, beforeH, openW, openH; };
    // Sizes the record clears, such as 0, 100000, 90000 and -5, leave a newly opened editor at the
    // default and an open one at 700 x 500; a cleared width also drops the height to 380 on
    // opening, as in the -5 x 500 row. Sizes the record keeps are bounded per dimension: 1 or 519
    // becomes 520 x 380, and 4001 or 16384 becomes 520 for a width and 380 for a height. 3000 x
    // 3999 and 4000 x 4000 pass through.
    const Row rows[] = {
        { 0, 0, 520, 380, 700, 500 },          { 1, 1, 520, 380, 520, 380 },
        { 519, 379, 520, 380, 520, 380 },      { 4001, 4001, 520, 380, 520, 380 },
        { 16384, 16384, 520, 380, 520, 380 },  { 100000, 500, 520, 380, 700, 500 },
        { -5, 500, 520, 380, 700, 500 },       { 700, -5, 700, 380, 700, 500 },
        { 700, 4001, 700, 380, 700, 380 },     { 700, 16384, 700, 380, 700, 380 },
        { 700, 90000, 700, 380, 700, 500 },    { 3000, 3999, 3000, 3999, 3000, 3999 },
        { 4000, 4000, 4000, 4000, 4000, 4000 },
    };
    Zuveruva other;
    for (const auto& r : rows)
    {
        // Names the row in every failure from both chunk kinds below.
        SCOPED_TRACE (juce::String (r.w) + " x " + juce::String (r.h));
        other.savedEditorWidth = r.w;
        other.savedEditorHeight = r.h;
        juce::MemoryBlock current, whole;
        // Both the current program's chunk and the whole state carry the size, and each is loaded
        // the same way in the loop below.
        other.getCurrentProgramStateInformation (current);
        other.getStateInformation (whole);
        for (const auto* chunk : { &current, &whole })
        {
            auto load = [&] {
                if (chunk == &current)
                    fx.setCurrentProgramStateInformation (chunk->getData(), (int) chunk->getSize());
                else
                    fx.setStateInformation (chunk->getData(), (int) chunk->getSize());
            };
            // The editor is closed before loading, so the new editor opens from the loaded size;
            // these are the before columns.
            closeEditor();
            load();
            editor.reset (dynamic_cast<ZuveruvaEditor*> (fx.createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (editor->getWidth(), r.beforeW);
            EXPECT_EQ (editor->getHeight(), r.beforeH);

            // With an editor open at 700 x 500 the same chunk is loaded again. The open editor's
            // size changes through deferred work, so the test waits for that work before it checks
            // the open columns.
            editor->setSize (700, 500);
            load();
            EXPECT_EVENTUALLY (! fx.isDeferredWorkPending (Zuveruva::workEditorSize));
            EXPECT_EQ (editor->getWidth(), r.openW);
            EXPECT_EQ (editor->getHeight(), r.openH);
        }
    }
}

TEST_F (CrunchEditorTest, ValueLabelStepsFollowTheParameterFamilies)
{
    // Computes the step the editor should take. The parameter's text is cut to 17 characters in an
    // 18-byte buffer that is always terminated, stepped by IncGain24 and parsed back. v starts at
    // -1, so a failed parse cannot match a real value.
    auto expectedStep = [this] (int i, bool big)
    {
        char text[18];
        std::strncpy (text, fx.getIndexedParameterText (i).toRawUTF8(), 17);
        text[17] = 0;
        IncGain24 (text, big);
        float v = -1.0f;
        Gain24StrToFloat (text, &v);
        return v;
    };

    fx.setIndexedParameter (Zuveruva::kGain, 0.5f);
    const float small = expectedStep (Zuveruva::kGain, false);
    const float big = expectedStep (Zuveruva::kGain, true);
    // The two steps must differ, or the modifier check below would pass without telling them
    // apart.
    ASSERT_NE (small, big);

    // With the command key held the editor takes the big step. The modifiers are cleared straight
    // after, so later steps and tests see no key held.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    editor->IncrParametre (Zuveruva::kGain);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kGain), big);

    fx.setIndexedParameter (Zuveruva::kGain, 0.5f);
    editor->IncrParametre (Zuveruva::kGain);
    EXPECT_FLOAT_EQ (fx.getIndexedParameter (Zuveruva::kGain), small);

    // A tempo-synced agitation speed steps through the sync table.
    Zuveruva reference;
    // A reference effect in the same sync mode, stepped with IncSync, gives the value the editor's
    // step must reach.
    ASSERT_TRUE (fx.SetSyncMode (Zuveruva::kAgitation1Speed, true));
    ASSERT_TRUE (reference.SetSyncMode (Zuveruva::kAgitation1Speed, true));
    reference.IncSync (Zuveruva::kAgitation1Speed);
    editor->IncrParametre (Zuveruva::kAgitation1Speed);
    EXPECT_EQ (fx.getIndexedParameter (Zuveruva::kAgitation1Speed), reference.getIndexedParameter (Zuveruva::kAgitation1Speed));
    // The text must also differ from a fresh effect's text, which shows that the step really moved
    // the value.
    EXPECT_NE (fx.getIndexedParameterText (Zuveruva::kAgitation1Speed), Zuveruva().getIndexedParameterText (Zuveruva::kAgitation1Speed));

    // Bands (and any index outside the table) steps nothing.
    fx.recording = true;
    // Index 4 is Bands, as the comment above says, and 0, -1, 37 and 1000 lie outside the table.
    // With recording on, any set or gesture would show up in the log.
    for (long i : { 4L, 0L, -1L, 37L, 1000L })
    {
        editor->IncrParametre (i);
        editor->DecrParametre (i);
    }
    EXPECT_TRUE (fx.takeLog().empty());
}

TEST_F (CrunchEditorTest, LayoutFollowsThePanelSize)
{
    struct Row { int W, H; juce::Component* c; juce::Rectangle<int> r; };
    auto& p = panel();
    // Expected bounds at the default 520 x 380 and at double size. Growing widths take the whole
    // extra 520: the view goes from 346 to 866, the balance slider from 129 to 649 and the sample
    // button from 78 to 598. The view's height takes the extra 380, going from 164 to 544. The
    // bands pop-up moves right by 520, from 314 to 834. The bottom panels stay 52 high and sit on
    // the bottom edge (380 - 52 = 328, 760 - 52 = 708). The amplitude value does not move.
    const Row rows[] = {
        { 520, 380, p.zuveruvaView.get(), { 8, 114, 346, 164 } },
        { 520, 380, p.auxPlayer.get(), { 9, 23, 346, 65 } },
        { 520, 380, p.balanceSlider.get(), { 185, 6, 129, 16 } },
        { 520, 380, p.sampleButton.get(), { 197, 94, 78, 14 } },
        { 520, 380, p.bandsPopup.get(), { 314, 94, 40, 14 } },
        { 520, 380, p.gainSlider.get(), { 368, 120, 12, 138 } },
        { 520, 380, p.mixSlider.get(), { 402, 120, 12, 138 } },
        { 520, 380, p.presets.get(), { 439, 6, 50, 144 } },
        { 520, 380, p.presetInterpolationSlider.get(), { 10, 307, 501, 16 } },
        { 520, 380, p.midiBindPanel.get(), { 124, 328, 274, 52 } },
        { 520, 380, p.amplitudeValue.get(), { 57, 94, 31, 14 } },
        { 520, 380, p.logoButton.get(), { 471, 332, 47, 46 } },
        { 1040, 760, p.zuveruvaView.get(), { 8, 114, 866, 544 } },
        { 1040, 760, p.balanceSlider.get(), { 185, 6, 649, 16 } },
        { 1040, 760, p.sampleButton.get(), { 197, 94, 598, 14 } },
        { 1040, 760, p.midiBindPanel.get(), { 384, 708, 274, 52 } },
        { 1040, 760, p.amplitudeValue.get(), { 57, 94, 31, 14 } },
        { 1040, 760, p.frequencyAgitButton.get(), { 180, 94, 8, 14 } },
        { 1040, 760, p.bandsPopup.get(), { 834, 94, 40, 14 } },
        { 1040, 760, p.oscConfigPanel.get(), { 384, 708, 274, 52 } },
    };
    for (const auto& r : rows)
    {
        editor->setSize (r.W, r.H);
        // Each row resizes first, so rows of either size may come in any order.
        EXPECT_EQ (r.c->getBounds(), r.r) << r.W << " x " << r.H << " " << r.c->getName();
    }

    // Hidden from the start and never shown by the panel.
    EXPECT_FALSE (p.midiBindPanel->isVisible());
    EXPECT_FALSE (p.oscConfigPanel->isVisible());
    EXPECT_FALSE (p.oscButton->isVisible());
    // Undo starts disabled; the buttons test shows it enabled only after a gesture and a refresh.
    EXPECT_FALSE (p.undoButton->isEnabled());
}

TEST_F (CrunchEditorTest, FirstRefreshFillsEveryControl)
{
    auto& p = panel();
    EXPECT_EQ (p.gainValue->getText(), fx.getIndexedParameterText (Zuveruva::kGain));
    // Both the value text and the slider position come from the effect, and the pad's X and Y are
    // Amplitude and Frequency.
    EXPECT_EQ (p.gainSlider->getValue(), (double) fx.getIndexedParameter (Zuveruva::kGain));
    EXPECT_EQ (p.amplitudeValue->getText(), fx.getIndexedParameterText (Zuveruva::kAmplitude));
    EXPECT_FLOAT_EQ ((float) p.zuveruvaView->valueX, fx.getIndexedParameter (Zuveruva::kAmplitude));
    EXPECT_FLOAT_EQ ((float) p.zuveruvaView->valueY, fx.getIndexedParameter (Zuveruva::kFrequency));
    // The bands pop-up shows half the frame size, for example 128 for a frame of 256.
    EXPECT_EQ (p.bandsPopup->getText(), juce::String (fx.getFrameSize() / 2));
    EXPECT_EQ (p.agitationPopup->getText(), "Agitation 1");
    EXPECT_EQ (p.auxPopup->getText(), "No Aux");
    // The controls' defaults are the effect's default values.
    EXPECT_FLOAT_EQ (p.zuveruvaView->defaultX, fx.getIndexedDefaultValue (Zuveruva::kAmplitude));
    EXPECT_FLOAT_EQ (p.gainSlider->defaultValue, fx.getIndexedDefaultValue (Zuveruva::kGain));
}

TEST_F (CrunchEditorTest, SelectedAgitationPicksTheKnobsParameters)
{
    auto& p = panel();
    // The four agitations' depth and speed parameter indices, in agitation order. Each gets a
    // distinct value (0.1, 0.3, 0.5, 0.7 for depth and 0.15, 0.35, 0.55, 0.75 for speed), so a
    // knob showing another agitation's parameter fails.
    const int depth[] = { 20, 30, 31, 32 }, speed[] = { 21, 33, 34, 35 };
    for (int s = 0; s < 4; ++s)
    {
        fx.setIndexedParameter (depth[s], 0.1f + 0.2f * (float) s);
        fx.setIndexedParameter (speed[s], 0.15f + 0.2f * (float) s);
    }
    for (int s = 0; s < 4; ++s)
    {
        // Settling first means that only the agitation change marked below drives this refresh.
        settle();
        fx.currentAgitationGroup = s;
        // Marking the agitation controls as changed makes the refresh rewrite the knobs even
        // though no parameter value moved.
        fx.setAgitationControlsChanged (true);
        p.updateParametersFromFilter();
        EXPECT_FLOAT_EQ ((float) p.agitationDepthKnob->getValue(), fx.getIndexedParameter (depth[s])) << s;
        EXPECT_FLOAT_EQ ((float) p.agitationSpeedKnob->getValue(), fx.getIndexedParameter (speed[s])) << s;
        EXPECT_EQ (p.agitationDepthValue->getText(), fx.getIndexedParameterText (depth[s])) << s;
        EXPECT_EQ (p.agitationSpeedValue->getText(), fx.getIndexedParameterText (speed[s])) << s;
        EXPECT_EQ (p.agitationPopup->getText(), "Agitation " + juce::String (s + 1));
        // The control map follows the selection too, so lookups on the knob and the label return
        // the selected agitation's parameters.
        EXPECT_EQ (p.getControlParameterIndex (*p.agitationSpeedKnob), speed[s]);
        EXPECT_EQ (p.getControlParameterIndex (*p.agitationDepthValue), depth[s]);
    }
}

TEST_F (CrunchEditorTest, RefreshShowsOnlyWhatChanged)
{
    auto& p = panel();
    settle();
    // A stale text that a refresh would overwrite only if gain had changed.
    p.gainValue->setText ("stale", false);
    fx.setIndexedParameter (Zuveruva::kMix, 0.25f);
    fx.setIndexedParameter (Zuveruva::kSample, 1.0f);
    p.updateParametersFromFilter();
    EXPECT_EQ (p.gainValue->getText(), "stale");  // gain did not change
    EXPECT_EQ (p.mixValue->getText(), fx.getIndexedParameterText (Zuveruva::kMix));
    // Sample at 1 shows as a held-down button.
    EXPECT_EQ (p.sampleButton->getState(), juce::Button::buttonDown);

    fx.setIndexedParameter (Zuveruva::kSample, 0.0f);
    fx.setIndexedParameter (Zuveruva::kAgitation, 1.0f);
    // The mix agitation value carries both an on state and agitation 2, built by
    // AgitationIDValueFromStateAndID, and the button must show that exact value.
    fx.setIndexedParameter (Zuveruva::kMixAgit, AgitationIDValueFromStateAndID (true, 2));
    p.updateParametersFromFilter();
    EXPECT_EQ (p.sampleButton->getState(), juce::Button::buttonNormal);
    EXPECT_TRUE (p.agitationButton->getToggleState());
    EXPECT_TRUE (p.mixAgitButton->getToggleState());
    EXPECT_FLOAT_EQ (p.mixAgitButton->getAgitationID(), fx.getIndexedParameter (Zuveruva::kMixAgit));
}

TEST_F (CrunchEditorTest, SourcePopupOffersWhatTheEffectCanUse)
{
    using namespace zuveruva_test;
    auto& p = panel();
    AnsweringMenus menus;
    ScopedPopupMenus scope (menus);
    // Refreshes the view, opens the source pop-up and returns the enabled flag of each item that
    // is not a separator, in menu order.
    auto offered = [&]
    {
        p.updateZuveruvaView();
        press (*p.auxPopup, 5, 5);
        std::vector<bool> on;
        for (auto& i : menus.items)
            if (! i.separator)
                on.push_back (i.enabled);
        return on;
    };

    ASSERT_TRUE (prepare (fx, 2, 0, 512));
    // Prepared with 0 as the third count and with no file loaded, only the first and last of the
    // four items are enabled.
    EXPECT_EQ (offered(), (std::vector<bool> { true, false, false, true }));

    // A side chain fed by the host; then a file that exists.
    ASSERT_TRUE (prepare (fx, 2, 2, 512));
    // A block rendered with a side-chain signal, plus a file that loads, enables all four items.
    Render r;
    r.in = { sine (2048, 440.0), sine (2048, 440.0) };
    r.sideChain = { sine (2048, 330.0), sine (2048, 330.0) };
    r.run (fx);
    const auto file = writeWav (juce::File::createTempFile (".wav"), 1, 4410, 440.0);
    fx.loadAuxFile (file.getFullPathName());
    EXPECT_EQ (offered(), (std::vector<bool> { true, true, true, true }));

    file.deleteFile();
    // Once the file is deleted from disk the second item is disabled again, so the offer depends
    // on the file still existing, not only on what was loaded.
    EXPECT_EQ (offered()[1], false);
}

// The pop-up names the source in force whatever chose it: the host's three
// choices (the effect's values 0, 1/3 and 2/3) and the panel's own items.
TEST_F (CrunchEditorTest, SourcePopupShowsTheSourceWhateverSetIt)
{
    auto& p = panel();
    // The host writes the parameter's normalised value, where 1.0 is Side-Chain and 0.5 is File.
    // The panel's setIndexedParameter uses 0.5 for Side-Chain and 0.25 for File. Both paths must
    // show the same text.
    auto* auxOn = fx.getParameters()[Zuveruva::kAuxOn];
    const struct
    {
        float value;
        bool fromHost;
        const char* text;
    } rows[] = {
        { 1.0f, true, "Side-Chain" }, { 0.5f, true, "File" }, { 0.0f, true, "No Aux" },
        { 0.5f, false, "Side-Chain" }, { 0.25f, false, "File" }, { 0.0f, false, "No Aux" },
    };
    for (const auto& r : rows)
    {
        if (r.fromHost)
            auxOn->setValueNotifyingHost (r.value);
        else
            fx.setIndexedParameter (Zuveruva::kAuxOn, r.value);
        p.updateParametersFromFilter();
        EXPECT_EQ (p.auxPopup->getText(), r.text) << r.value << (r.fromHost ? " from the host" : " from the panel");
    }
}

TEST_F (CrunchEditorTest, ANewAuxiliaryFileOpensOnceInThePlayer)
{
    using namespace zuveruva_test;
    auto& p = panel();
    // With no file on either side the refresh opens nothing.
    p.updateParametersFromFilter();
    EXPECT_EQ (p.auxFileOpens, 0);  // no file on either side

    const auto a = writeWav (juce::File::createTempFile (".wav"), 2, 4410, 440.0);
    const auto b = writeWav (juce::File::createTempFile (".wav"), 1, 4410, 220.0);
    fx.loadAuxFile (a.getFullPathName());
    // Two refreshes after one load still open the file only once, because a refresh opens a file
    // only when it differs from the one the player holds.
    p.updateParametersFromFilter();
    p.updateParametersFromFilter();
    EXPECT_EQ (p.auxFileOpens, 1);
    EXPECT_EQ (p.auxPlayer->getCurrentFile(), a);

    // The Open message takes the same path as a drop on the player and is applied later, so the
    // refresh is repeated until the player holds b.
    p.actionListenerCallback ("Open " + b.getFullPathName());  // as a drop on the player
    EXPECT_TRUE (guitest::pumpUntil ([&] {
        p.updateParametersFromFilter();
        return p.auxPlayer->getCurrentFile() == b;
    }));
    // The counter reaches only 2, so later refreshes do not reopen b.
    EXPECT_EQ (p.auxFileOpens, 2);
    EXPECT_EQ (p.auxPlayer->getCurrentFile(), b);
    a.deleteFile();
    b.deleteFile();
}

TEST_F (CrunchEditorTest, HighlightAndControlMapFollowTheirTables)
{
    auto& p = panel();
    using Lit = std::vector<juce::Component*>;
    struct Row { long index; Lit lit; };
    // Maps each parameter index to the controls it lights. Both agitation depth indices light the
    // shared depth label in either selected agitation. Index 2 lights the slider and its value.
    // Indices with no control (4, 29, 11, 36, -3) light nothing.
    const Row rows[] = {
        { 31, { p.agitationDepthValue.get() } }, { 20, { p.agitationDepthValue.get() } },
        { 34, { p.agitationSpeedValue.get() } },
        { 2, { p.interpolationTimeSlider.get(), p.interpolationTimeValue.get() } },
        { 8, { p.gainSlider.get(), p.gainValue.get() } }, { 14, { p.sampleButton.get() } },
        { 28, { p.auxDepthAgitButton.get() } }, { 0, { p.presets.get() } }, { 5, { p.amplitudeValue.get() } },
        { 4, {} }, { 29, {} }, { 11, {} }, { 36, {} }, { -3, {} },
    };
    // Reads the highlight colour from whichever of the panel's control types the child is; any
    // other child counts as unlit.
    auto colourOf = [] (juce::Component* c)
    {
        if (auto* l = dynamic_cast<MyJuceLabel*> (c)) return l->getHighlightColour();
        if (auto* s = dynamic_cast<MyJuceSlider*> (c)) return s->getHighlightColour();
        if (auto* b = dynamic_cast<MyJuceSimpleTextButton*> (c)) return b->getHighlightColour();
        if (auto* a = dynamic_cast<MySelectAgitButton*> (c)) return a->getHighlightColour();
        if (auto* q = dynamic_cast<MyJucePopup*> (c)) return q->getHighlightColour();
        if (auto* r = dynamic_cast<MyJucePresets*> (c)) return r->getHighlightColour();
        return juce::Colours::transparentBlack;
    };
    auto litControls = [&]
    {
        std::vector<juce::Component*> lit;
        for (auto* c : p.getChildren())
            if (IsHighlightVisible (colourOf (c)))
                lit.push_back (c);
        return lit;
    };
    // Agitations 0 and 2 must give the same expectations, so the table is checked under each.
    for (int s : { 0, 2 })
    {
        fx.currentAgitationGroup = s;
        for (const auto& r : rows)
        {
            // Switching the highlight on returns 0 and lights exactly the row's controls, in child
            // order. Switching it off must leave nothing lit before the next row.
            EXPECT_EQ (editor->SetControlHighliteInfo (r.index, 1, 2), 0);
            EXPECT_EQ (litControls(), r.lit) << r.index;
            editor->SetControlHighliteInfo (r.index, 0, 2);
            EXPECT_TRUE (litControls().empty());
        }
    }

    // The host's highlight colours: blue, green, yellow, and red for anything else.
    editor->setControlHighlight ({ 8, true, juce::Colours::yellow });
    EXPECT_EQ (p.gainValue->getHighlightColour(), juce::Colours::yellow);
    // Pink is not one of the host's three colours, so it shows as red.
    editor->setControlHighlight ({ 8, true, juce::Colours::pink });
    EXPECT_EQ (p.gainValue->getHighlightColour(), juce::Colours::red);

    // With agitation 2 selected the knobs map to that agitation's indices, and controls with no
    // parameter map to -1.
    fx.currentAgitationGroup = 2;
    struct MapRow { juce::Component* c; int index; };
    const MapRow map[] = {
        { p.agitationSpeedKnob.get(), 34 }, { p.agitationDepthKnob.get(), 31 }, { p.zuveruvaView.get(), 5 },
        { p.interpolationTimeValue.get(), -1 }, { p.amplitudeValue.get(), -1 }, { p.balanceAgitButton.get(), -1 },
        { p.auxPopup.get(), -1 }, { p.bandsPopup.get(), 4 }, { p.presets.get(), 0 }, { p.mixAgitButton.get(), 25 },
        { p.auxDepthValue.get(), 13 }, { p.superPreset.get(), -1 }, { p.auxPlayer.get(), -1 },
    };
    for (const auto& m : map)
        EXPECT_EQ (editor->getControlParameterIndex (*m.c), m.index) << m.c->getName();
}

TEST_F (CrunchEditorTest, OscIdentifyHighlightClearsLaterEvenWithoutThePanel)
{
    auto& p = panel();
    const auto unlit = p.oscButton->getHighlightColour();
    // The refresh consumes the flag: it lights the OSC button red and clears the flag. The colour
    // goes back to its unlit value later without another refresh.
    fx.oscHighlight = true;
    p.updateParametersFromFilter();
    EXPECT_EQ (p.oscButton->getHighlightColour(), juce::Colours::red);
    EXPECT_FALSE (fx.oscHighlight.load());
    EXPECT_TRUE (guitest::pumpUntil ([&] { return p.oscButton->getHighlightColour() == unlit; }));

    // Closed while lit: the clear goes with the panel, nothing is left to run.
    fx.oscHighlight = true;
    p.updateParametersFromFilter();
    // The editor closes while the button is still lit.
    closeEditor();
    guitest::pumpMessages (2200);  // a fixed time: past the clear's delay, nothing runs
}

TEST_F (CrunchEditorTest, MemoryButtonFollowsItsParameter)
{
    // The panel is fetched on each use because the last step replaces the editor.
    auto memory = [&] { return panel().memoryButton.get(); };
    const struct
    {
        const char* how;
        std::function<void()> change;
        bool on;
    } steps[] = {
        { "a click", [&] {
              press (*memory(), 5, 5);
              release (*memory(), 5, 5);
          }, true },
        { "undo", [&] { ASSERT_TRUE (fx.undo()); }, false },
        { "redo", [&] { ASSERT_TRUE (fx.redo()); }, true },
        { "the host", [&] { fx.getParameters()[Zuveruva::kLoadSpeed]->setValue (0.0f); }, false },
        { "MIDI or OSC", [&] { fx.setParameterNotifyingHost (Zuveruva::kLoadSpeed, 1.0f); }, true },
        { "a new editor", [&] {
              closeEditor();
              editor.reset (dynamic_cast<ZuveruvaEditor*> (fx.createEditorIfNeeded()));
          }, true },
    };
    // Steps run in order, and each expected state follows from the one before: undo clears the
    // click, redo restores it, and a new editor shows the state the effect holds.
    for (const auto& step : steps)
    {
        step.change();
        panel().updateParametersFromFilter();
        EXPECT_EQ (memory()->getToggleState(), step.on) << step.how;
    }
}

// Every value label shows its whole text at both ends of its range, at the
// default size and at the smallest one.
TEST_F (CrunchEditorTest, ValueLabelsShowTheirWholeTextAtTheirRangeEnds)
{
    auto& p = panel();
    const std::pair<MyJuceLabel*, int> labels[] = {
        { p.interpolationTimeValue.get(), Zuveruva::kInterSpeed }, { p.mixValue.get(), Zuveruva::kMix },
        { p.gainValue.get(), Zuveruva::kGain },                   { p.balanceValue.get(), Zuveruva::kBalance },
        { p.auxGainValue.get(), Zuveruva::kAuxGain },             { p.auxDepthValue.get(), Zuveruva::kAuxDepth },
        { p.amplitudeValue.get(), Zuveruva::kAmplitude },         { p.frequencyValue.get(), Zuveruva::kFrequency },
        { p.agitationDepthValue.get(), Zuveruva::kAgitation1Ampl }, { p.agitationSpeedValue.get(), Zuveruva::kAgitation1Speed },
    };
    // Each label is given the text for both ends of its range and must show all of it, trimmed and
    // not cut off. The snapshot records the panel after the last label is set.
    for (const auto& [label, index] : labels)
        for (const float v : { 0.0f, 1.0f })
        {
            label->setText (fx.getIndexedParameterTextFromValue (index, v, 100), false);
            EXPECT_EQ (guitest::shownText (*label), label->getText().trim()) << index << " at " << v;
        }
    guitest::writeSnapshot (p, "crunch-panel-range-ends");
}

// Checks on outside files and bytes: regular files only, strict UTF-8, and
// XML parsed only after its bytes, its depth and its lack of a document type
// are checked.
#include "OutsideFiles.h"

#include "Deadline.h"
#include "TestFolders.h"
#include "UnwrittenFifo.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// Each symlink is expected to count as its target does: the one to the plain file passes, and the
// one to the FIFO fails. A folder, a missing path, /dev/zero and a default-constructed File all
// fail as well.
TEST (OutsideFiles, OnlyRegularFilesAreRegular)
{
    ScopedTestFolder folder ("outside-files");
    const auto plain = folder / "plain.wav";
    ASSERT_TRUE (plain.replaceWithText ("x"));
    // The pipe is never written. The wasOpened check at the end requires isRegularFile, including
    // through the symlink to it, to reach its answer without opening the pipe.
    UnwrittenFifo fifo (folder / "pipe.wav");
    ASSERT_TRUE (fifo.isReady());
    ASSERT_EQ (::symlink (plain.getFullPathName().toRawUTF8(), (folder / "to-plain.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (fifo.file.getFullPathName().toRawUTF8(), (folder / "to-pipe.wav").getFullPathName().toRawUTF8()), 0);

    const struct { juce::File file; bool regular; } cases[] = {
        { plain, true },
        { folder / "to-plain.wav", true },
        { folder / "missing.wav", false },
        { folder.dir, false },
        { fifo.file, false },
        { folder / "to-pipe.wav", false },
        { juce::File ("/dev/zero"), false },
        { juce::File(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isRegularFile (c.file), c.regular) << c.file.getFullPathName();
    EXPECT_FALSE (fifo.wasOpened());
}

TEST (OutsideFiles, Utf8IsCheckedStrictly)
{
    // Valid text here is expected to be empty, ASCII or well-formed multi-byte sequences.
    // Truncated sequences, a lone continuation byte, overlong forms, a surrogate and code points
    // above U+10FFFF are rejected, and so is an embedded NUL.
    const struct { std::string bytes; bool valid; } cases[] = {
        { "", true },
        { "plain <xml/>", true },
        { "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", true },
        { "cut short \xe2\x82", false },
        { "lead at the end \xf0", false },
        { "lone continuation \x80", false },
        { "overlong \xc0\xaf", false },
        { "overlong \xe0\x80\xaf", false },
        { "surrogate \xed\xa0\x80", false },
        { "beyond U+10FFFF \xf4\x90\x80\x80", false },
        { std::string ("nul \0 inside", 12), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
}

TEST (OutsideFiles, CheckedXmlRefusesWhatJuceMustNotParse)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // The outer r plus maxCheckedXmlDepth - 1 nested a elements make exactly maxCheckedXmlDepth
    // levels. That document must be accepted, so the depth limit includes that level, while deep's
    // 100000 levels exceed it.
    std::string nearlyDeep = "<r>";
    for (int i = 1; i < maxCheckedXmlDepth; ++i)
        nearlyDeep += "<a>";
    for (int i = 1; i < maxCheckedXmlDepth; ++i)
        nearlyDeep += "</a>";
    nearlyDeep += "</r>";

    // An empty root is expected to accept any root element, as the case with root r shows. A named
    // root must match, which is why PROPERTIES is refused when SOMETHING is asked for.
    const struct { std::string text; const char* root; bool accepted; } cases[] = {
        { "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"a\" val=\"&lt;b/&gt;\"/></PROPERTIES>", "PROPERTIES", true },
        { nearlyDeep, "r", true },
        // Comments, CDATA and quoted values hold markup that is not nesting.
        { "<r a=\"<<<<\"><!-- <a><a><a> --><![CDATA[<a><a>]]></r>", "", true },
        { "<PROPERTIES/>", "SOMETHING", false },
        { "<r><unclosed></r>", "", false },
        { "", "", false },
        { "<r>\xe2\x82</r>", "", false },
        { deep, "", false },
        // Elements still open at the end: JUCE's parser takes minutes over a few dozen.
        { "<r>" + [] { std::string v; for (int i = 0; i < 30; ++i) v += "<a x=\"1\">t"; return v; }(), "", false },
        // A document type may name a file to read or entities that never end.
        { "<!DOCTYPE r [<!ENTITY a \"&a;&a;\">]><r>&a;</r>", "", false },
        { "<!DOCTYPE r SYSTEM \"/dev/zero\"><r/>", "", false },
        // A processing instruction inside an element, then text: JUCE's parser loops for ever.
        { "<?xml version=\"1.0\"?><r><?pi x?> text</r>", "", false },
        { std::string (maxCheckedXmlBytes + 1, ' '), "", false },
        // JUCE copies an attribute value whole at each reference in it.
        { "<r a=\"" + [] { std::string v; for (int i = 0; i < 100000; ++i) v += "&amp;x"; return v; }() + "\"/>", "", false },
    };
    for (const auto& c : cases)
    {
        // Acceptance is checked two ways that must agree on every case: a non-null xml, and an
        // empty problem.
        const auto checked = parseCheckedXml (c.text.data(), c.text.size(), c.root);
        EXPECT_EQ (checked.xml != nullptr, c.accepted) << c.text.substr (0, 80) << " " << checked.problem;
        EXPECT_EQ (checked.problem.isEmpty(), c.accepted) << c.text.substr (0, 80);
    }
}

TEST (OutsideFiles, CheckedXmlFilesAreBoundedAndNeverBlock)
{
    ScopedTestFolder folder ("outside-xml");
    UnwrittenFifo fifo (folder / "pipe.settings");
    ASSERT_TRUE (fifo.isReady());
    const auto good = folder / "good.settings";
    ASSERT_TRUE (good.replaceWithText ("<PROPERTIES><VALUE name=\"Gain\" val=\"0.5\"/></PROPERTIES>"));
    // VOKT_SETTINGS_CORPUS is a macro naming the folder that holds this damaged sample file.
    const auto damaged = juce::File (VOKT_SETTINGS_CORPUS).getChildFile ("damaged-utf8-hangs-parser");
    ASSERT_TRUE (damaged.existsAsFile());

    const struct { juce::File file; bool accepted; } cases[] = {
        { good, true }, { damaged, false }, { fifo.file, false }, { folder.dir, false }, { folder / "missing", false },
    };
    for (const auto& c : cases)
    {
        // If the read is still running after 10 seconds, the result has no value. A hang then
        // fails the test through the has_value check instead of stalling the run. The lambda holds
        // its own copy of the file.
        const auto accepted = runWithDeadline<bool> (
            [f = c.file] { return readCheckedXmlFile (f, "PROPERTIES").xml != nullptr; }, std::chrono::seconds (10));
        ASSERT_TRUE (accepted.has_value()) << "hangs on " << c.file.getFullPathName();
        EXPECT_EQ (*accepted, c.accepted) << c.file.getFullPathName();
    }
    // As in the regular-file test, the unwritten pipe must never have been opened.
    EXPECT_FALSE (fifo.wasOpened());
}

#pragma once
// Checks on files and bytes that come from outside the process (a path a
// person or a saved file names, a settings file) before JUCE opens or parses
// them.
//
// A path may name a named pipe, a device or a socket: opening one for
// reading can wait for ever for a writer, so anything that opens a named
// path asks isRegularFile first. JUCE's XML parser walks past the end of text
// that is not valid UTF-8 (it may loop for ever) and recurses once per level
// of nesting, so outside bytes reach it only through parseCheckedXml.
// Threads: all functions are reentrant.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// True when file names a regular file (symbolic links followed). False for a
// missing file, a folder, a named pipe, a device or a socket.
bool isRegularFile (const juce::File& file);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF) without a NUL byte.
bool isValidUtf8 (const void* data, std::size_t size);

// True when the XML text declares no document type (a DTD may name files to
// read and entities that expand without end), no element lies deeper than
// maxDepth (comments, CDATA sections, processing instructions and quoted
// attribute values are skipped), no processing instruction comes after the
// start (JUCE's parser loops for ever on one inside an element followed by
// text), and its
// attribute values hold few enough
// character references: JUCE copies a value whole at each one, so a long
// value full of them takes quadratic time.
bool isPlainXmlWithin (const char* text, std::size_t size, int maxDepth);

// Limits of parseCheckedXml.
constexpr std::size_t maxCheckedXmlBytes = 8u * 1024u * 1024u;
constexpr int maxCheckedXmlDepth = 64;

// An XML document parsed from outside bytes: the document element, or null
// with the reason in `problem`.
struct CheckedXml
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::String problem;
};

// Parses size bytes as an XML document whose element is named rootTag (any
// name when rootTag is empty), after checking that they are at most
// maxCheckedXmlBytes, valid UTF-8 and plain (isPlainXmlWithin, at most
// maxCheckedXmlDepth deep); a document with a parse error is refused.
CheckedXml parseCheckedXml (const void* data, std::size_t size, const juce::String& rootTag = {});
// The same on a text (a JUCE string is UTF-8 inside).
CheckedXml parseCheckedXml (const juce::String& text, const juce::String& rootTag = {});
// The same on a whole file, which must be a regular file of at most
// maxCheckedXmlBytes.
CheckedXml readCheckedXmlFile (const juce::File& file, const juce::String& rootTag = {});

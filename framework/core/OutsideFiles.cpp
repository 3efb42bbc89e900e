#include "OutsideFiles.h"

#include <cstring>
#include <sys/stat.h>

bool isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;
    struct stat info;
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool isValidUtf8 (const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*> (data);
    const auto* const end = p + size;
    while (p < end)
    {
        const unsigned c = *p;
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++p;
            continue;
        }
        int extra;
        unsigned code;
        if (c >= 0xc2 && c <= 0xdf)
        {
            extra = 1;
            code = c & 0x1f;
        }
        else if (c >= 0xe0 && c <= 0xef)
        {
            extra = 2;
            code = c & 0x0f;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            extra = 3;
            code = c & 0x07;
        }
        else
            return false; // a continuation byte, an overlong two-byte lead, or above U+10FFFF
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i)
        {
            const unsigned next = p[i];
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10ffff))
            || (code >= 0xd800 && code <= 0xdfff))
            return false;
        p += extra + 1;
    }
    return true;
}

namespace
{
bool startsWith (const char* p, const char* end, const char* prefix)
{
    const std::size_t n = std::strlen (prefix);
    return (std::size_t) (end - p) >= n && std::memcmp (p, prefix, n) == 0;
}

// The position after the first `marker` at or after p, or end when there is none.
const char* after (const char* p, const char* end, const char* marker)
{
    const std::size_t n = std::strlen (marker);
    for (; (std::size_t) (end - p) >= n; ++p)
        if (std::memcmp (p, marker, n) == 0)
            return p + n;
    return end;
}
} // namespace

bool isPlainXmlWithin (const char* text, std::size_t size, int maxDepth)
{
    const char* p = text;
    const char* const end = text + size;
    int depth = 0;
    // Bytes JUCE's parser would copy growing attribute values.
    constexpr std::size_t maxCopiedBytes = 64u * 1024u * 1024u;
    std::size_t copied = 0;

    // A processing instruction anywhere but at the start (the XML
    // declaration): inside an element JUCE's parser skips one as blank space,
    // then steps back before it to read the text after it, for ever.
    const char* start = text;
    if (startsWith (start, end, "\xef\xbb\xbf"))
        start += 3;
    while (start < end && (*start == ' ' || *start == '\t' || *start == '\r' || *start == '\n'))
        ++start;
    for (const char* q = start + 1; q + 1 < end; ++q)
        if (q[0] == '<' && q[1] == '?')
            return false;
    while (p < end)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (startsWith (p, end, "<!--"))
            p = after (p + 4, end, "-->");
        else if (startsWith (p, end, "<![CDATA["))
            p = after (p + 9, end, "]]>");
        else if (startsWith (p, end, "<!"))
            return false; // a document type or a declaration of its own
        else if (startsWith (p, end, "<?"))
        {
            // Inside an element JUCE's parser skips a processing instruction
            // as blank space, then steps back before it as text: for ever.
            if (depth > 0)
                return false;
            p = after (p + 2, end, "?>");
        }
        else if (startsWith (p, end, "</"))
        {
            depth = depth > 0 ? depth - 1 : 0;
            p = after (p + 2, end, ">");
        }
        else
        {
            // An element's start tag: to its '>', past quoted attribute values.
            ++p;
            char quote = 0;
            char last = 0;
            std::size_t valueBytes = 0;
            while (p < end)
            {
                const char c = *p++;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                    else if (c == '&')
                    {
                        // JUCE grows an attribute value by exactly what each
                        // reference adds: it copies the value so far.
                        copied += valueBytes;
                        if (copied > maxCopiedBytes)
                            return false;
                    }
                    ++valueBytes;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                    valueBytes = 0;
                }
                else if (c == '>')
                    break;
                last = c;
            }
            if (last != '/' && ++depth > maxDepth)
                return false;
        }
    }
    // Elements left open at the end: JUCE's parser takes time that grows
    // steeply with their number before it says so (30 took over a minute).
    return depth == 0;
}

CheckedXml parseCheckedXml (const void* data, std::size_t size, const juce::String& rootTag)
{
    CheckedXml result;
    if (size > maxCheckedXmlBytes)
        result.problem = "larger than " + juce::String ((juce::int64) maxCheckedXmlBytes) + " bytes";
    else if (! isValidUtf8 (data, size))
        result.problem = "not valid UTF-8 text";
    else if (! isPlainXmlWithin (static_cast<const char*> (data), size, maxCheckedXmlDepth))
        result.problem = "a document type, elements nested too deep or too many references";
    if (result.problem.isNotEmpty())
        return result;

    juce::XmlDocument document (juce::String::fromUTF8 (static_cast<const char*> (data), (int) size));
    auto xml = document.getDocumentElement();
    if (document.getLastParseError().isNotEmpty())
        result.problem = "not well-formed XML (" + document.getLastParseError() + ")";
    else if (xml == nullptr)
        result.problem = "no XML document";
    else if (rootTag.isNotEmpty() && ! xml->hasTagName (rootTag))
        result.problem = "not a " + rootTag + " document";
    else
        result.xml = std::move (xml);
    return result;
}

CheckedXml parseCheckedXml (const juce::String& text, const juce::String& rootTag)
{
    const char* utf8 = text.toRawUTF8();
    return parseCheckedXml (utf8, std::strlen (utf8), rootTag);
}

CheckedXml readCheckedXmlFile (const juce::File& file, const juce::String& rootTag)
{
    CheckedXml result;
    if (! isRegularFile (file))
    {
        result.problem = "not a regular file";
        return result;
    }
    if (file.getSize() > (juce::int64) maxCheckedXmlBytes)
    {
        result.problem = "larger than " + juce::String ((juce::int64) maxCheckedXmlBytes) + " bytes";
        return result;
    }
    juce::MemoryBlock bytes;
    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        result.problem = "unreadable (" + in.getStatus().getErrorMessage() + ")";
        return result;
    }
    // Bounded even when the file grows while it is read.
    in.readIntoMemoryBlock (bytes, (ssize_t) maxCheckedXmlBytes + 1);
    return parseCheckedXml (bytes.getData(), bytes.getSize(), rootTag);
}

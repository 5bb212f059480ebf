/*
 * Finds, extracts and removes the delimited sections of a line's text, and reads a number hidden
 * in one. FindBracketedRanges does the scan, and extraction, stripping and the hidden id build on
 * its inclusive ranges. StripBracketedText and its two siblings edit in place through
 * String::RemoveDelimited instead. Nothing is kept between calls.
 */
#include "dlg/text/LineText.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <climits>

#include "core/console/ConsoleBase.h"

namespace dialog_text {
namespace {

bool StartsAtNoCase(const String& text, size_t at, const String& part)
{
    // The length test comes first, so a delimiter cut off by the end of the text is no match.
    return at + part.size() <= text.size() && strncasecmp(text.c_str() + at, part.c_str(), part.size()) == 0;
}

// An optional sign and the digits after it, whatever the locale; with
// `whole`, nothing may follow them. 0 when the text starts with neither,
// when something follows in a whole reading, or when the number does not fit
// an int.
int ReadNumber(const String& text, bool whole)
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    // std::from_chars accepts a minus sign but no plus, so the plus is skipped by hand.
    if (begin != end && *begin == '+')
        ++begin;
    // Wider than int, so that 3000000000 is read and then refused by the range test; a number too
    // long even for this sets the error.
    long long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, 10);
    if (error != std::errc() || value < INT_MIN || value > INT_MAX || (whole && stop != end))
        return 0;
    return int(value);
}

} // namespace

void FindBracketedRanges(const String& text, DCArray<Range>& ranges, const String& open, const String& close)
{
    ranges.Clear();
    if (open.empty() || close.empty())
        return;
    // One pass with two states: outside a section it looks for the open delimiter alone, inside
    // for the close one alone, which is why sections cannot nest. A section still open at the end
    // adds no range.
    bool inside = false;
    int first = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!inside) {
            if (StartsAtNoCase(text, i, open)) {
                inside = true;
                first = int(i);
            }
        } else if (StartsAtNoCase(text, i, close)) {
            // In "<<id:7>>" the close delimiter starts at 6 and is 2 long, so the range is 0 to 7.
            ranges.Add(Range{first, int(i + close.size()) - 1});
            inside = false;
        }
    }
}

void ExtractBracketedText(const String& text, DCArray<String>& out, const String& open, const String& close,
                          DCArray<Range>* ranges)
{
    DCArray<Range> found;
    FindBracketedRanges(text, found, open, close);
    out.Clear();
    for (const Range& range : found) {
        const int start = range.first + int(open.size());
        // For "<<id:7>>" this is 7 - 0 - 2 - 2 + 1 = 4, the length of "id:7". With "<!--" and
        // "-->", the text "<!-->" gives -2.
        const int length = range.last - range.first - int(close.size()) - int(open.size()) + 1;
        // A close delimiter found inside a longer open one leaves nothing.
        out.Add(length > 0 ? String(text.substr(size_t(start), size_t(length))) : String());
    }
    if (ranges)
        *ranges = found;
}

String RemoveRanges(const String& text, const DCArray<Range>& ranges)
{
    String out;
    // The first character not yet copied or cut. For "ab[c]d" and the range 2 to 4, "ab" is
    // copied, this moves to 5, and the tail "d" follows.
    size_t at = 0;
    for (const Range& range : ranges) {
        if (range.first < 0 || range.last < range.first || size_t(range.first) < at ||
            size_t(range.first) >= text.size())
            continue;
        out += text.substr(at, size_t(range.first) - at);
        // Widened before the addition, so a last index of INT_MAX cannot overflow; a range running
        // past the end is cut back to it.
        at = std::min(size_t(range.last) + 1, text.size());
    }
    if (at < text.size())
        out += text.substr(at);
    return out;
}

String StripBracketedSections(const String& text, const String& open, const String& close)
{
    if (open.empty() || close.empty())
        return text;
    DCArray<Range> ranges;
    FindBracketedRanges(text, ranges, open, close);
    return RemoveRanges(text, ranges);
}

void StripBracketedText(String& text)
{
    text.RemoveDelimited("[", "]", true);
    text.RemoveDelimited("{", "}", true);
    text.Trim();
}

void StripCommentText(String& text)
{
    text.RemoveDelimited("[", "]", true);
    text.Trim();
}

void StripDirectionText(String& text)
{
    text.RemoveDelimited("{", "}", true);
    text.Trim();
}

bool SplitAtColon(const String& text, String& name, String& value)
{
    // Both outputs are emptied before the text is read, so neither may be the same object as the
    // text.
    name.clear();
    value.clear();
    const size_t colon = text.find(':');
    if (colon == String::npos)
        return false;
    if (colon > 0)
        name = String(text.substr(0, colon));
    if (colon + 1 < text.size())
        value = String(text.substr(colon + 1));
    // Taken before the trim, so a part made of spaces counts as text here although it comes out
    // empty. "a:b:c" gives "a" and "b:c".
    const bool both = !name.empty() && !value.empty();
    name.Trim();
    value.Trim();
    return both;
}

String JoinWithColon(const String& name, const String& value)
{
    return name + ":" + value;
}

int ExtractHiddenID(const String& text, const String& key, const String& open, const String& close,
                    const HiddenIDRules& rules)
{
    if (open.empty() || close.empty() || key.empty())
        return rules.none;
    DCArray<String> sections;
    ExtractBracketedText(text, sections, open, close);
    // Also serves as the mark that an id was read. With none at -1, "[id:0][id:3]" is a repeat, as
    // 0 differs from -1; with none at 0 the second section is read and the answer is 3.
    int result = rules.none;
    for (const String& section : sections) {
        String name, value;
        // The result is not needed: without a colon the name is empty and cannot equal the key,
        // and an empty value fails as a number below.
        SplitAtColon(section, name, value);
        if (!name.IsEqualNoCase(key))
            continue;
        // A repeat counts once an id was read: a section whose number is
        // the answer for none ("[id:0]" where none is 0) leaves room for one.
        if (result != rules.none) {
            ConsolePrintf(0, rules.channel, "Error, line text \"%s\" has more than one hidden ID\n", text.c_str());
            return rules.none;
        }
        value.Trim();
        result = ReadNumber(value, rules.wholeValue);
        // ReadNumber answers 0 for a failure too, so the text tells them apart: "0" is an id,
        // while "abc" and "+0" end here.
        if (result == 0 && value != "0") {
            ConsolePrintf(0, rules.channel, "Error, cannot convert id from line text \"%s\" to a valid integer\n",
                          text.c_str());
            return rules.none;
        }
    }
    return result;
}

} // namespace dialog_text

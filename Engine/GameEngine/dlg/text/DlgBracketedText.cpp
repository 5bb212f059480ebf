#include "dlg/text/DlgBracketedText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/console/ConsoleBase.h"

void DlgFindBracketedRanges(const String& text, DCArray<TRange<int>>& ranges, char open, char close)
{
    ranges.Clear();
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find(open, at);
        if (start == String::npos)
            break;
        const size_t end = text.find(close, start + 1);
        if (end == String::npos)
            break;
        ranges.Add(TRange<int>{int(start), int(end)});
        at = end + 1;
    }
}

void ExtractBracketedTextForwarder(const String& text, DCArray<String>& out, char open, char close,
                                   DCArray<TRange<int>>& ranges)
{
    out.Clear();
    DlgFindBracketedRanges(text, ranges, open, close);
    for (int i = 0; i < ranges.GetSize(); ++i)
        out.Add(String(text.substr(size_t(ranges[i].min) + 1, size_t(ranges[i].max - ranges[i].min - 1))));
}

bool DlgSplitAtColon(const String& text, String& left, String& right)
{
    const size_t colon = text.find(':');
    if (colon == String::npos) {
        left = text;
        left.Trim();
        right.clear();
        return false;
    }
    left = String(text.substr(0, colon));
    right = String(text.substr(colon + 1));
    left.Trim();
    right.Trim();
    return !left.empty() && !right.empty();
}

String DlgRemoveRanges(const String& text, const DCArray<TRange<int>>& ranges)
{
    String out;
    size_t at = 0;
    for (int i = 0; i < ranges.GetSize(); ++i) {
        const size_t start = size_t(ranges[i].min), end = size_t(ranges[i].max);
        if (start < at || start >= text.size())
            continue;
        out += text.substr(at, start - at);
        at = end + 1 < text.size() ? end + 1 : text.size();
    }
    if (at < text.size())
        out += text.substr(at);
    return out;
}

String DlgStripDelimited(const String& text, char open, char close)
{
    DCArray<TRange<int>> ranges;
    DlgFindBracketedRanges(text, ranges, open, close);
    return DlgRemoveRanges(text, ranges);
}

void DlgStripSquareBrackets(String& text)
{
    text = DlgStripDelimited(text, '[', ']');
    text.Trim();
}

void DlgStripCurlyBraces(String& text)
{
    text = DlgStripDelimited(text, '{', '}');
    text.Trim();
}

void DlgStripBracketedText(String& text)
{
    text = DlgStripDelimited(DlgStripDelimited(text, '[', ']'), '{', '}');
    text.Trim();
}

String DlgJoinWithColon(const String& left, const String& right)
{
    return left + ":" + right;
}

int DlgExtractHiddenID(const String& lineText, const String& key, char& open, char& close)
{
    if (!open || !close || key.empty())
        return 0;
    DCArray<String> sections;
    DCArray<TRange<int>> ranges;
    ExtractBracketedTextForwarder(lineText, sections, open, close, ranges);
    int result = 0;
    for (int i = 0; i < sections.GetSize(); ++i) {
        String left, right;
        DlgSplitAtColon(sections[i], left, right);
        if (!left.IsEqualNoCase(key))
            continue;
        if (result != 0) {
            ConsolePrintf(0, nullptr, "Error, line text \"%s\" has more than one hidden ID\n", lineText.c_str());
            return 0;
        }
        right.Trim();
        // Checked: text, trailing characters or a value out of an int's range
        // read as no id.
        errno = 0;
        char* end = nullptr;
        const long value = right.empty() ? 0 : std::strtol(right.c_str(), &end, 10);
        const bool read = !right.empty() && end && *end == '\0' && errno == 0 && value >= INT_MIN && value <= INT_MAX;
        result = read ? int(value) : 0;
        if (result == 0 && right != "0") {
            ConsolePrintf(0, nullptr, "Error, cannot convert id from line text \"%s\" to a valid integer\n",
                          lineText.c_str());
            return 0;
        }
    }
    return result;
}

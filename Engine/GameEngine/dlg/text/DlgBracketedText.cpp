/*
 * Adapts the shared dialog_text functions to callers that hold single-character delimiters and
 * TRange ranges. Calls turn the characters into strings, let dialog_text do the work and copy
 * found ranges back; no state is kept. The three in-place strips go through DlgStripDelimited and
 * trim afterwards.
 */
#include "dlg/text/DlgBracketedText.h"

#include "dlg/text/LineText.h"

// The node-graph dialogs' names for the shared line-text functions: single
// characters for delimiters, TRange for ranges.
namespace {

String Delimiter(char c)
{
    return String(1, c);
}

void ToTRanges(const DCArray<dialog_text::Range>& from, DCArray<TRange<int>>& to)
{
    to.Clear();
    for (const dialog_text::Range& range : from)
        to.Add(TRange<int>{range.first, range.last});
}

} // namespace

void DlgFindBracketedRanges(const String& text, DCArray<TRange<int>>& ranges, char open, char close)
{
    DCArray<dialog_text::Range> found;
    // A zero character must be stopped here: Delimiter would make a one-character string of it,
    // which passes the shared code's test for empty delimiters. The found list then stays empty,
    // and ToTRanges still clears the caller's old ranges.
    if (open && close)
        dialog_text::FindBracketedRanges(text, found, Delimiter(open), Delimiter(close));
    ToTRanges(found, ranges);
}

void ExtractBracketedTextForwarder(const String& text, DCArray<String>& out, char open, char close,
                                   DCArray<TRange<int>>& ranges)
{
    // Filled in the same pass as the texts, so out[i] is the content of ranges[i].
    DCArray<dialog_text::Range> found;
    if (open && close)
        dialog_text::ExtractBracketedText(text, out, Delimiter(open), Delimiter(close), &found);
    else
        out.Clear();
    ToTRanges(found, ranges);
}

bool DlgSplitAtColon(const String& text, String& left, String& right)
{
    return dialog_text::SplitAtColon(text, left, right);
}

String DlgRemoveRanges(const String& text, const DCArray<TRange<int>>& ranges)
{
    DCArray<dialog_text::Range> cut;
    // Both ends are included on either side, so no adjustment is needed: min 2 and max 5 cut four
    // characters.
    for (const TRange<int>& range : ranges)
        cut.Add(dialog_text::Range{range.min, range.max});
    return dialog_text::RemoveRanges(text, cut);
}

String DlgStripDelimited(const String& text, char open, char close)
{
    if (!open || !close)
        return text;
    return dialog_text::StripBracketedSections(text, Delimiter(open), Delimiter(close));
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
    // Braces are searched in what the square brackets left: "[a{b]c}" becomes "c}", which has no
    // opening brace any more and stays.
    text = DlgStripDelimited(DlgStripDelimited(text, '[', ']'), '{', '}');
    text.Trim();
}

String DlgJoinWithColon(const String& left, const String& right)
{
    return dialog_text::JoinWithColon(left, right);
}

int DlgExtractHiddenID(const String& lineText, const String& key, char& open, char& close)
{
    if (!open || !close)
        return 0;
    // Strict: "12x" is no id, and the lines go to no channel.
    const dialog_text::HiddenIDRules rules{0, nullptr, true};
    return dialog_text::ExtractHiddenID(lineText, key, Delimiter(open), Delimiter(close), rules);
}

#pragma once

#include "containers/DCArray.h"
#include "core/text/String.h"

// The bracketed sections of line texts, for both dialog systems, the
// subtitles and the language code: from an open delimiter to the next close
// one ("{look at bob}", "[aside]", "<<id:7>>"), delimiters of any length,
// compared ignoring case. Sections do not nest: an open delimiter inside a
// section is text, and a section never closed is no section.
namespace dialog_text {

// A section's first and last character indexes, both included: the open
// delimiter's first and the close delimiter's last.
struct Range {
    int first = 0;
    int last = 0;
    bool operator==(const Range& other) const { return first == other.first && last == other.last; }
};

void FindBracketedRanges(const String& text, DCArray<Range>& ranges, const String& open, const String& close);
// The contents of every section, delimiters left out, in text order; their
// ranges when asked.
void ExtractBracketedText(const String& text, DCArray<String>& out, const String& open, const String& close,
                          DCArray<Range>* ranges = nullptr);
// The text without its sections; unchanged when a delimiter is empty.
String StripBracketedSections(const String& text, const String& open, const String& close);
// The text without the ranges (in increasing order, not overlapping);
// ranges past the text, or starting inside an earlier one, are ignored.
String RemoveRanges(const String& text, const DCArray<Range>& ranges);
// In place: the sections go with the spaces they leave tidied (one space
// kept, none before "."), then the ends are trimmed. Brackets then braces;
// brackets only; braces only.
void StripBracketedText(String& text);
void StripCommentText(String& text);
void StripDirectionText(String& text);
// At the first ":": both parts trimmed; true only when both had text.
bool SplitAtColon(const String& text, String& name, String& value);
String JoinWithColon(const String& name, const String& value);

// How a hidden id is answered: the answer for none (and for every fault),
// the console channel of the two fault lines (null: none), and whether the
// whole value must be the number ("12x" is then no number) or only its
// start.
struct HiddenIDRules {
    int none = -1;
    const char* channel = "Dialog System";
    bool wholeValue = false;
};
// The number of the section named `key` (any case), as "<<id:7>>"; `none`
// when there is no such section, when a delimiter or the key is empty, when
// a section names the key after one whose number was not `none`, or when the
// value is not a number ("0" aside, a value that reads as 0 is none); the
// last two with a console line. The number is the value's sign and digits,
// read whatever the locale; one past the int range is no number.
int ExtractHiddenID(const String& text, const String& key, const String& open, const String& close,
                    const HiddenIDRules& rules);
// The classic dialogs' reading: -1 for none, the lines on "Dialog System",
// the value's leading number.
inline int ExtractLineHiddenID(const String& text, const String& key, const String& open, const String& close)
{
    return ExtractHiddenID(text, key, open, close, HiddenIDRules{});
}

} // namespace dialog_text

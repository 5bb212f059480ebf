#pragma once

#include "containers/DCArray.h"
#include "core/text/String.h"

// The bracketed sections of line texts: from an open delimiter to the next
// close one ("{look at bob}", "[aside]", "<<id:7>>"), delimiters of any
// length, compared ignoring case. Sections do not nest: an open delimiter
// inside a section is text, and a section never closed is no section.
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
// ranges past the text are ignored.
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
// The number of the section named `key` (any case), as "<<id:7>>"; -1 when
// none, when a delimiter or the key is empty, when two sections name the key
// or when the value does not start with a number other than 0 unless it is
// "0" (the last two with a "Dialog System" line). The number is the value's
// sign and leading digits, read whatever the locale.
int ExtractLineHiddenID(const String& text, const String& key, const String& open, const String& close);

} // namespace dialog_text

#pragma once

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "meta/TRange.h"

// The node-graph dialogs' entries to the line-text functions of
// dlg/text/LineText.h: sections from an opening character to the next
// closing one ("[id:12]", "{note}"). Each range spans a section's two
// delimiters, both included.

void DlgFindBracketedRanges(const String& text, DCArray<TRange<int>>& ranges, char open, char close);
// The contents of every section, and their ranges.
void ExtractBracketedTextForwarder(const String& text, DCArray<String>& out, char open, char close,
                                   DCArray<TRange<int>>& ranges);
// Splits at the first ":" into two trimmed parts (both empty without one);
// true when both had text.
bool DlgSplitAtColon(const String& text, String& left, String& right);
// Each removes its sections (the spaces around them stay), then trims.
void DlgStripSquareBrackets(String& text);
void DlgStripCurlyBraces(String& text);
void DlgStripBracketedText(String& text);
String DlgStripDelimited(const String& text, char open, char close);
String DlgRemoveRanges(const String& text, const DCArray<TRange<int>>& ranges);
String DlgJoinWithColon(const String& left, const String& right);

// The number under the key (any case) in the line's sections, as in
// "[id:12]"; 0 when there is none, when the key is given twice (a console
// line) or when the whole value does not read as an int (a console line); 0
// as well for an open or close of 0 or an empty key.
int DlgExtractHiddenID(const String& lineText, const String& key, char& open, char& close);

#pragma once

#include <string>

class PhonemeTable;

// The text form of a phoneme table, one phoneme a line; blanks separate the
// fields, a double-quoted field is taken whole, "#" starts a comment:
//     PHONEME SHAPE [PRIORITY]
// PHONEME is the phoneme's name (letter case ignored: "aa" is "AA"), SHAPE
// the animation ("NAME.anm") or chore ("NAME.chore") that shapes the mouth,
// or "-" for none, PRIORITY the entry's relative priority (a decimal int, 0
// unless given). A listed phoneme replaces the new table's entry of that
// name; the phonemes a table starts with and not listed stay without a
// shape. False, with the line and the reason in `error`, for anything else
// (a phoneme listed twice included).
bool BuildPhonemeTableFromText(const std::string& text, PhonemeTable& table, std::string& error);

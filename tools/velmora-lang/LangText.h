#pragma once

#include <string>

class LanguageDB;

// A node-graph language database from text, one statement a line ('#'
// starts a comment):
//   database N             its number (1..511; default -1, unassigned)
//   project N              its project number (default 0)
//   next N                 the next line number (default: one past the
//                          highest line number)
//   flags N                the database's flags
//   range PROJECT DB       an expanded id range it holds lines of
//   localization NAME      a localization name, at the lowest free index
//   line ID                a new line; ID is a number or PROJECT:DB:LINE
//   alias ID               the last line's alias
//   lineflags N            the last line's flags
//   length SECONDS         the last line's length override
//   anim NAME | voice NAME the last line's explicit animation or voice
//   text LANG[+LOC...] PREFIX|TEXT   a variant of the last line
//   resolved PREFIX|TEXT   the last line's pre-resolved variant
// Numbers are decimal or 0x hexadecimal. Texts are UTF-8 and are stored as
// the Latin-1 bytes the fonts draw; a letter beyond Latin-1 is refused.
bool BuildLanguageDBFromText(const std::string& text, LanguageDB& db, std::string& error);

// UTF-8 to Latin-1; false for bad UTF-8 or a letter beyond U+00FF.
bool Utf8ToLatin1(const std::string& in, std::string& out);
std::string Latin1ToUtf8(const std::string& in);

#pragma once

#include <string>

class LanguageDB;
class LanguageDatabase;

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

// A classic language database (".langdb") from text, one statement a line:
//   line ID                a new line (a signed 32-bit id)
//   prefix TEXT | text TEXT   the last line's speaker and text (UTF-8, stored
//                          as Latin-1; the text's line ends as SetText keeps them)
//   anim NAME | voice NAME the last line's explicit animation or voice
//   shared 0|1 | allowsharing 0|1 | noanim 0|1 | lineflags N
bool BuildLanguageDatabaseFromText(const std::string& text, LanguageDatabase& db, std::string& error);

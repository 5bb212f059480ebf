/*
 * Checks String, its text helpers and MatchWildcard, mostly through tables of small cases.
 * TextRows pairs a deferred operation with its expected text, and a parameterized test turns each
 * row into a separately named case. True or false helpers and wildcards run through loops that
 * print the failing row. The remaining tests cover searching, hashing, storage, ordering and
 * number text. The locale test changes a setting of the whole process and has to put it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <unistd.h>
#include <unordered_map>

#include "core/text/String.h"
#include "support/TempDir.h"

namespace {

// Runs an in-place helper on a fresh String and returns the result, so that a row can be a single
// expression. The text is a C string and ends at its first zero byte.
String Apply(const char* text, const std::function<void(String&)>& op)
{
    String s(text);
    op(s);
    return s;
}

// One case of the text table. The path rows rest on a few rules. A backslash takes precedence over
// a slash, so FileName of a\b/c is b/c. Directory keeps its trailing separator. The extension
// starts after the last dot of the whole text, even a dot in a folder name, so RemoveExtension
// turns d.x/file into d. ParentDirectoryName needs a backslash and otherwise returns the text
// unchanged.
struct TextRow {
    // Names the case in messages and, with other characters replaced, in the test's name.
    const char* what;
    // Deferred, so the String work happens inside the running test and not while the table is
    // built.
    std::function<String()> run;
    std::string expected; // not a String: the table outlives every test's region checks
};

// Each row runs one helper on one input; the row name says which.
const std::vector<TextRow>& TextRows()
{
    // Built once, on the first call. In the word rows just the character after a match is
    // examined, so cat in xcat is replaced but cat in catalog and cat_x is not; when the word
    // itself ends in a non-word character, as a+ does, the next character does not matter.
    // RemoveDelimited with true joins the spaces around a removed span into one, except after a
    // full stop or at the ends of the text. With a two-character close marker just one character
    // of it goes, so a {x}} b leaves a } b.
    static const std::vector<TextRow> rows = {
        // case
        {"ToLower ascii only", [] { return Apply("AbC\xC9z", [](String& s) { s.ToLower(); }); }, "abc\xC9z"},
        {"ToUpper ascii only", [] { return Apply("aBc\xE9z", [](String& s) { s.ToUpper(); }); }, "ABC\xE9Z"},
        // trimming
        {"Trim only white", [] { return Apply(" \t\r\n \n", [](String& s) { s.Trim(); }); }, ""},
        {"Trim keeps inner", [] { return Apply("a b", [](String& s) { s.Trim(); }); }, "a b"},
        {"Trim both ends", [] { return Apply("\t x y \r\n", [](String& s) { s.Trim(); }); }, "x y"},
        {"Trim empty", [] { return Apply("", [](String& s) { s.Trim(); }); }, ""},
        {"TrimEnd keeps space", [] { return Apply("a \r\n", [](String& s) { s.TrimEnd(); }); }, "a "},
        {"TrimEnd repeated", [] { return Apply("a\n\r\n\r", [](String& s) { s.TrimEnd(); }); }, "a"},
        {"TrimEnd keeps tab", [] { return Apply("a\t", [](String& s) { s.TrimEnd(); }); }, "a\t"},
        // removal and replacement
        {"RemoveSpaces", [] { return Apply(" a b  c ", [](String& s) { s.RemoveSpaces(); }); }, "abc"},
        {"RemoveChars", [] { return Apply("a-b_c-d", [](String& s) { s.RemoveChars("-_"); }); }, "abcd"},
        {"RemoveChars empty set", [] { return Apply("abc", [](String& s) { s.RemoveChars(""); }); }, "abc"},
        {"RemoveChars stops at zero byte",
         [] {
             // Starts from an empty text because Apply could not carry a zero byte through its C
             // string argument.
             return Apply("", [](String& s) {
                 // The length is given because the literal has a zero in the middle: a, -, b,
                 // zero, -, c make 6 bytes. Removal stops at the zero, so the first dash goes, the
                 // second stays and 5 bytes remain.
                 s.assign("a-b\0-c", 6);
                 s.RemoveChars("-");
             });
         },
         std::string("ab\0-c", 5)},
        {"SpacesToUnderscores", [] { return Apply("a b  c", [](String& s) { s.SpacesToUnderscores(); }); }, "a_b__c"},
        {"ReplaceInvalidFileNameChars",
         [] { return Apply("a:b\"c<d>e f*g?h/i\\j|k", [](String& s) { s.ReplaceInvalidFileNameChars(); }); },
         "a_b_c_d_e_f_g_h/i\\j|k"},
        {"ReplaceAll grows and ends", [] { return Apply("aa", [](String& s) { s.ReplaceAll("a", "aa"); }); }, "aaaa"},
        {"ReplaceAll shrinks", [] { return Apply("xabcabcx", [](String& s) { s.ReplaceAll("abc", "-"); }); }, "x--x"},
        {"ReplaceAll empty find", [] { return Apply("abc", [](String& s) { s.ReplaceAll("", "z"); }); }, "abc"},
        {"ReplaceAll no overlap rescan", [] { return Apply("aaa", [](String& s) { s.ReplaceAll("aa", "b"); }); }, "ba"},
        {"EscapeBackslashes", [] { return Apply("a\\b\\\\", [](String& s) { s.EscapeBackslashes(); }); },
         "a\\\\b\\\\\\\\"},
        {"EscapeQuotes", [] { return Apply("say \"hi\"", [](String& s) { s.EscapeQuotes(); }); }, "say \\\"hi\\\""},
        {"EncodeSpaces", [] { return Apply(" a b ", [](String& s) { s.EncodeSpaces(); }); }, "%20a%20b%20"},
        {"StripScopePrefix colon then bar", [] { return Apply("a:b|c:d|e", [](String& s) { s.StripScopePrefix(); }); },
         "e"},
        {"StripScopePrefix bar before colon", [] { return Apply("x|y:z", [](String& s) { s.StripScopePrefix(); }); },
         "z"},
        {"StripScopePrefix none", [] { return Apply("plain", [](String& s) { s.StripScopePrefix(); }); }, "plain"},
        // delimited spans
        {"RemoveDelimited collapses",
         [] { return Apply("Hello [x] world", [](String& s) { s.RemoveDelimited("[", "]", true); }); }, "Hello world"},
        {"RemoveDelimited after full stop",
         [] { return Apply("Hi. [x] There", [](String& s) { s.RemoveDelimited("[", "]", true); }); }, "Hi.  There"},
        {"RemoveDelimited close first",
         [] { return Apply("a] b [c]", [](String& s) { s.RemoveDelimited("[", "]", true); }); }, "a] b [c]"},
        {"RemoveDelimited no collapse",
         [] { return Apply("Hello [x] world", [](String& s) { s.RemoveDelimited("[", "]", false); }); },
         "Hello  world"},
        {"RemoveDelimited several",
         [] { return Apply("a [1] b [2] c", [](String& s) { s.RemoveDelimited("[", "]", true); }); }, "a b c"},
        {"RemoveDelimited many spaces",
         [] { return Apply("a   [x]   b", [](String& s) { s.RemoveDelimited("[", "]", true); }); }, "a b"},
        {"RemoveDelimited at start",
         [] { return Apply("[x] b", [](String& s) { s.RemoveDelimited("[", "]", true); }); }, " b"},
        {"RemoveDelimited at end", [] { return Apply("a [x]", [](String& s) { s.RemoveDelimited("[", "]", true); }); },
         "a "},
        {"RemoveDelimited long close keeps tail",
         [] { return Apply("a {x}} b", [](String& s) { s.RemoveDelimited("{", "}}", false); }); }, "a } b"},
        {"RemoveDelimited unclosed",
         [] { return Apply("a [x b", [](String& s) { s.RemoveDelimited("[", "]", true); }); }, "a [x b"},
        {"RemoveDelimited empty markers",
         [] { return Apply("abc", [](String& s) { s.RemoveDelimited("", "", true); }); }, "abc"},
        // words
        {"ReplaceWord whole words",
         [] { return Apply("cat catalog cat_x cat.", [](String& s) { s.ReplaceWord("cat", "dog"); }); },
         "dog catalog cat_x dog."},
        {"ReplaceWord prefix not examined",
         [] { return Apply("xcat cat", [](String& s) { s.ReplaceWord("cat", "dog"); }); }, "xdog dog"},
        {"ReplaceWord non-word end", [] { return Apply("a+b a+c", [](String& s) { s.ReplaceWord("a+", "z"); }); },
         "zb zc"},
        {"ReplaceWord extra chars",
         [] { return Apply("cat cat-x", [](String& s) { s.ReplaceWord("cat", "dog", "-"); }); }, "dog cat-x"},
        {"ReplaceWord empty word", [] { return Apply("abc", [](String& s) { s.ReplaceWord("", "x"); }); }, "abc"},
        {"ReplaceWord replacement not rescanned",
         [] { return Apply("a a", [](String& s) { s.ReplaceWord("a", "a a"); }); }, "a a a a"},
        // paths
        {"ToBackslashes", [] { return Apply("a/b\\c/", [](String& s) { s.ToBackslashes(); }); }, "a\\b\\c\\"},
        {"ToForwardSlashes", [] { return Apply("a\\b/c\\", [](String& s) { s.ToForwardSlashes(); }); }, "a/b/c/"},
        {"FileName backslash wins", [] { return String("a\\b/c").FileName(); }, "b/c"},
        {"FileName slash", [] { return String("a/b").FileName(); }, "b"},
        {"FileName none", [] { return String("abc").FileName(); }, "abc"},
        {"FileName trailing separator", [] { return String("a\\b\\").FileName(); }, ""},
        {"FileName empty", [] { return String("").FileName(); }, ""},
        {"Directory backslash wins", [] { return String("a/b\\c/d").Directory(); }, "a/b\\"},
        {"Directory slash", [] { return String("x/y/z.txt").Directory(); }, "x/y/"},
        {"Directory none", [] { return String("abc").Directory(); }, ""},
        {"FileNameWithoutExtension", [] { return String("dir.d\\name.a.b").FileNameWithoutExtension(); }, "name.a"},
        {"FileNameWithoutExtension dot in folder only", [] { return String("dir.d/name").FileNameWithoutExtension(); },
         "name"},
        {"ParentDirectoryName", [] { return String("a\\b\\c").ParentDirectoryName(); }, "b"},
        {"ParentDirectoryName no backslash", [] { return String("a/b/c").ParentDirectoryName(); }, "a/b/c"},
        {"ParentDirectoryName mixed", [] { return String("x/y\\c").ParentDirectoryName(); }, "y"},
        {"ParentDirectoryName single", [] { return String("a\\c").ParentDirectoryName(); }, "a"},
        {"ParentDirectoryName leading", [] { return String("\\c").ParentDirectoryName(); }, ""},
        {"Extension inside folder", [] { return String("dir.old\\file").Extension(); }, "old\\file"},
        {"Extension trailing dot", [] { return String("name.").Extension(); }, ""},
        {"Extension last", [] { return String("a.b.c").Extension(); }, "c"},
        {"Extension none", [] { return String("abc").Extension(); }, ""},
        {"Extension empty", [] { return String("").Extension(); }, ""},
        {"RemoveExtension", [] { return Apply("a.b.c", [](String& s) { s.RemoveExtension(); }); }, "a.b"},
        {"RemoveExtension folder dot", [] { return Apply("d.x/file", [](String& s) { s.RemoveExtension(); }); }, "d"},
        {"RemoveExtension none", [] { return Apply("abc", [](String& s) { s.RemoveExtension(); }); }, "abc"},
        {"KeepOneExtension", [] { return Apply("a.b.c.d", [](String& s) { s.KeepOneExtension(); }); }, "a.b"},
        {"KeepOneExtension one", [] { return Apply("a.b", [](String& s) { s.KeepOneExtension(); }); }, "a.b"},
        {"KeepOneExtension none", [] { return Apply("ab", [](String& s) { s.KeepOneExtension(); }); }, "ab"},
        {"SetExtension appends", [] { return Apply("name", [](String& s) { s.SetExtension("txt"); }); }, "name.txt"},
        {"SetExtension replaces last", [] { return Apply("a.b.c", [](String& s) { s.SetExtension("txt"); }); },
         "a.b.txt"},
        {"SetExtension null", [] { return Apply("a.b", [](String& s) { s.SetExtension(nullptr); }); }, "a."},
        {"SetExtension null no dot", [] { return Apply("ab", [](String& s) { s.SetExtension(nullptr); }); }, "ab."},
        {"SetExtension empty text", [] { return Apply("", [](String& s) { s.SetExtension("x"); }); }, ".x"},
        // numbers
        {"float negative", [] { return String(-0.25f); }, "-0.250000"},
        {"float one and a half", [] { return String(1.5f); }, "1.500000"},
        {"float rounds", [] { return String(0.1f); }, "0.100000"},
        {"float large", [] { return String(1e10f); }, "10000000000.000000"},
        {"float tiny", [] { return String(1e-7f); }, "0.000000"},
        {"float negative zero", [] { return String(-0.0f); }, "-0.000000"},
        {"float max", [] { return String(3.4028235e38f); }, "340282346638528859811704183484516925440.000000"},
        {"int negative", [] { return String(-42); }, "-42"},
        {"int min", [] { return String(static_cast<int>(0x80000000u)); }, "-2147483648"},
        {"unsigned max", [] { return String(0xFFFFFFFFu); }, "4294967295"},
        {"uint64 max", [] { return String(uint64_t(~0ull)); }, "18446744073709551615"},
        {"int64 min", [] { return String(int64_t(-9223372036854775807ll - 1)); }, "-9223372036854775808"},
        // concatenation
        {"String + text", [] { return String("ab") + "cd"; }, "abcd"},
        {"text + String", [] { return "ab" + String("cd"); }, "abcd"},
        {"text + temporary", [] { return "x" + (String("a") + "b"); }, "xab"},
        {"String + char", [] { return String("a") + 'b'; }, "ab"},
        {"char + String", [] { return 'a' + String("b"); }, "ab"},
        {"String + null text", [] { return String("a") + static_cast<const char*>(nullptr); }, "a"},
        {"Format", [] { return String::Format("%d-%s-%.2f", 7, "x", 1.25); }, "7-x-1.25"},
        {"Format long", [] { return String::Format("%0300d", 5).substr(295); }, "00005"},
    };
    // The table is static, so references to its rows stay valid after the call.
    return rows;
}

// The parameter is an index into TextRows, which keeps it cheap to copy and print.
class StringTextTest : public ::testing::TestWithParam<size_t> {};

TEST_P(StringTextTest, GivesExpectedText)
{
    const TextRow& row = TextRows()[GetParam()];
    // Compared as std::string, which includes the length and bytes after an embedded zero.
    EXPECT_EQ(row.run().ToStdString(), row.expected) << row.what;
}

// The range follows the size of the table, so a new row becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Rows, StringTextTest, ::testing::Range<size_t>(0, TextRows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // A gtest name may hold letters, digits and underscores, so the
                             // others are replaced: "ToLower ascii only" becomes
                             // ToLower_ascii_only. Names must be unique, so two rows must not
                             // differ in punctuation alone.
                             std::string name;
                             // The cast to unsigned char below is needed because std::isalnum is
                             // undefined for negative values other than EOF.
                             for (char c : std::string(TextRows()[info.param].what))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// One case for a helper that answers yes or no, deferred like the text rows.
struct TruthRow {
    const char* what;
    std::function<bool()> run;
    bool expected;
};

TEST(StringTest, PredicatesRowByRow)
{
    // Some answers are easy to get wrong. An empty text does not end with an empty text, though
    // "a" does, while StartsWith accepts an empty argument. ContainsWord looks at the character
    // after a match and not the one before it, so bobcat contains cat and catalog does not; it
    // goes on to later matches, so "catalog cat" does. Extra characters count as part of a word,
    // which makes cat-x fail with "-". In MatchesWildcard the String is the pattern and the
    // argument is the text.
    const TruthRow rows[] = {
        {"IsEqualNoCase", [] { return String("HeLLo").IsEqualNoCase("hello"); }, true},
        {"IsEqualNoCase length", [] { return String("Hello").IsEqualNoCase("Hello!"); }, false},
        {"IsEqualNoCase high bytes unfolded", [] { return String("\xC9").IsEqualNoCase("\xE9"); }, false},
        {"ContainsNoCase", [] { return String("SceneName").ContainsNoCase("ENEn"); }, true},
        {"ContainsNoCase missing", [] { return String("SceneName").ContainsNoCase("xyz"); }, false},
        {"StartsWith", [] { return String("abcdef").StartsWith("abc"); }, true},
        {"StartsWith later occurrence", [] { return String("xabc").StartsWith("abc"); }, false},
        {"StartsWith empty other", [] { return String("abc").StartsWith(""); }, true},
        {"StartsWith longer", [] { return String("ab").StartsWith("abc"); }, false},
        {"EndsWith", [] { return String("file.lua").EndsWith(".lua"); }, true},
        {"EndsWith repeated", [] { return String("aXaX").EndsWith("aX"); }, true},
        {"EndsWith empty text", [] { return String("").EndsWith(""); }, false},
        {"EndsWith empty other", [] { return String("a").EndsWith(""); }, true},
        {"EndsWith longer", [] { return String("a").EndsWith("ba"); }, false},
        {"Contains", [] { return String("abc").Contains("bc"); }, true},
        {"Contains case", [] { return String("abc").Contains("BC"); }, false},
        {"HasPathSeparator slash", [] { return String("a/b").HasPathSeparator(); }, true},
        {"HasPathSeparator backslash", [] { return String("a\\b").HasPathSeparator(); }, true},
        {"HasPathSeparator none", [] { return String("ab").HasPathSeparator(); }, false},
        {"ContainsWord", [] { return String("the cat sat").ContainsWord("cat"); }, true},
        {"ContainsWord followed by word char", [] { return String("catalog").ContainsWord("cat"); }, false},
        {"ContainsWord later occurrence", [] { return String("catalog cat").ContainsWord("cat"); }, true},
        {"ContainsWord at end", [] { return String("a cat").ContainsWord("cat"); }, true},
        {"ContainsWord before not examined", [] { return String("bobcat").ContainsWord("cat"); }, true},
        {"ContainsWord non-word end", [] { return String("a+b").ContainsWord("a+"); }, true},
        {"ContainsWord empty", [] { return String("x").ContainsWord(""); }, true},
        {"ContainsWord extra", [] { return String("cat-x").ContainsWord("cat", "-"); }, false},
        {"MatchesWildcard ext", [] { return String("*.PROP").MatchesWildcard("Scene.prop"); }, true},
        {"DoesNotMatchWildcard", [] { return String("*.PROP").DoesNotMatchWildcard("Scene.prp"); }, true},
        {"MatchesWildcard String text", [] { return String("a*").MatchesWildcard(String("abc")); }, true},
    };
    // EXPECT lets the remaining rows run after a failure, and the message names the row.
    for (const TruthRow& row : rows)
        EXPECT_EQ(row.run(), row.expected) << row.what;
}

TEST(StringTest, WildcardRowByRow)
{
    // Text first, then pattern, in the argument order of MatchWildcard.
    struct Row {
        const char* text;
        const char* pattern;
        bool expected;
    };
    // A star takes any run of characters, dots and the empty run included. A question mark takes
    // exactly one character but not a dot: a?c matches abc, a?b does not match a.b, and *?c fails
    // on a.b.c because a dot stands before the c. Letters compare without case in ASCII alone, so
    // the bytes C9 and E9 differ. The rows *abd on abcabd and *sip* on mississippi need the
    // matcher to go back and let the star take more after a partial match fails.
    const Row rows[] = {
        {"Scene.prop", "*.PROP", true},
        {"a.b", "a?b", false},
        {"ab", "a*b*", true},
        {"", "**", true},
        {"", "", true},
        {"x", "", false},
        {"", "?", false},
        {"abc", "a?c", true},
        {"abc", "a?", false},
        {"ab", "a??", false},
        {"abcabd", "*abd", true},
        {"aXbXc", "a*b*c", true},
        {"a.b.c", "*.c", true},
        {"a.b.c", "*?c", false},
        {"abc", "*", true},
        {"\xC9t\xE9", "\xC9T\xE9", true},
        {"\xC9", "\xE9", false},
        {"mississippi", "*sip*", true},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*x*", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MatchWildcard(r.text, r.pattern), r.expected) << '"' << r.text << "\" vs \"" << r.pattern << '"';
}

TEST(StringTest, FindCharAndHash)
{
    String s("a.b.c");
    EXPECT_EQ(s.FindChar('.'), 1);
    // The second argument is where the search starts. The dots are at 1 and 3, so starting at 2
    // finds 3 and starting at 4 finds nothing.
    EXPECT_EQ(s.FindChar('.', 2), 3);
    EXPECT_EQ(s.FindChar('.', 4), -1);
    EXPECT_EQ(s.FindChar('z'), -1);
    // A start past the end finds nothing, while a negative start is treated as 0.
    EXPECT_EQ(s.FindChar('.', 99), -1);
    EXPECT_EQ(s.FindChar('a', -5), 0);

    EXPECT_EQ(String().Hash(true), 0u);
    EXPECT_EQ(String().Hash(false), 0u);
    // The well-known CRC-32 check value for this text, which pins the algorithm and not just its
    // consistency.
    EXPECT_EQ(String("123456789").Hash(true), 0xCBF43926u);
    EXPECT_EQ(String("ABC").Hash(false), String("abc").Hash(false));
    EXPECT_NE(String("ABC").Hash(true), String("abc").Hash(true));
    // Hash(false) equals the case-sensitive hash of the lowercased text, so the two forms can be
    // compared for text already in lowercase.
    EXPECT_EQ(String("ABC").Hash(false), String("abc").Hash(true));
    // A text long enough for the wide path folds case the same way.
    String longUpper("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG \xC9\xC9 0123456789");
    String longLower("the quick brown fox jumps over the lazy dog \xC9\xC9 0123456789");
    // The C9 bytes are the same in both texts, as folding does not touch bytes outside ASCII.
    EXPECT_EQ(longUpper.Hash(false), longLower.Hash(true));
}

TEST(StringTest, InlineAndHeapTextsCopyAndCompare)
{
    // 15 characters are the most that fit inside the object; the next text, with 16, needs memory
    // of its own.
    String inlineText("123456789012345");
    String longText("1234567890123456");
    EXPECT_EQ(inlineText.capacity(), 15u);
    EXPECT_GE(longText.capacity(), 16u);
    String copy = longText;
    // Changing the copy must leave longText alone, which would fail if both shared one buffer.
    copy += "x";
    EXPECT_EQ(longText, "1234567890123456");
    EXPECT_EQ(copy, "1234567890123456x");

    // Byte-wise, case-sensitive, shorter first on an equal prefix.
    EXPECT_LT(String("ab"), String("abc"));
    // B is 0x42 and a is 0x61, so uppercase sorts first.
    EXPECT_LT(String("B"), String("a"));
    // Bytes compare as unsigned. As a signed char E9 would be negative and sort before a.
    EXPECT_LT(String("a"), String("\xE9"));

    // The ordered map relies on the less-than operator, and the unordered map below on a hash and
    // equality.
    std::map<String, int> ordered{{"b", 2}, {"a", 1}};
    EXPECT_EQ(ordered.begin()->first, "a");
    std::unordered_map<String, int> hashed{{"key", 3}};
    EXPECT_EQ(hashed.at(String("key")), 3);
    EXPECT_EQ(String::Empty(), "");
    // The same object each time, so a reference to it can be kept.
    EXPECT_EQ(&String::Empty(), &String::Empty());
    std::string fromStd("std");
    String converted = fromStd;
    EXPECT_EQ(converted.ToStdString(), "std");
    EXPECT_EQ(String("abcdef").substr(2, 2), "cd");
}

// Finds a locale whose decimal point is a comma; builds one into `dir` from the
// system's locale sources when none is installed.
const char* UseCommaLocale(const velmora_test::TempDir& dir)
{
    // Several spellings, since systems install the same locale under different names.
    static const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"};
    // A successful setlocale stays in force after the return, so the caller has to reset
    // LC_NUMERIC.
    for (const char* name : names)
        if (std::setlocale(LC_NUMERIC, name))
            return name;
    // Without the locale sources localedef has nothing to build from, and null tells the caller to
    // skip.
    if (access("/usr/share/i18n/locales/de_DE", R_OK) != 0)
        return nullptr;
    // The quotes keep a path with spaces in one piece, and the redirection keeps the tool's
    // messages out of the test output.
    std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return nullptr;
    // LOCPATH makes the C library look in dir, so it must be set before setlocale. It is removed
    // right after, so that later lookups use the system's own locales.
    setenv("LOCPATH", dir.path().c_str(), 1);
    // Returns a literal and not setlocale's result, whose storage later calls may change.
    const char* found = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ? "de_DE.UTF-8" : nullptr;
    unsetenv("LOCPATH");
    return found;
}

// Numbers must never pick up a comma from the process locale.
TEST(StringTest, NumberTextIgnoresProcessLocale)
{
    // Holds a locale built for this test, so it has to exist before UseCommaLocale runs.
    velmora_test::TempDir dir("velmora-locale");
    const char* found = UseCommaLocale(dir);
    if (!found)
        GTEST_SKIP() << "no comma-decimal locale available";
    char probe[16];
    // Proves that the C library really prints a comma now; without that, the checks below would
    // pass whether or not String ignores the locale.
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "locale " << found << " does not use a decimal comma";
    EXPECT_EQ(String(1.5f), "1.500000");
    EXPECT_EQ(String(-0.25f), "-0.250000");
    // Format has to hold to the same rule, also with several numbers in one text.
    EXPECT_EQ(String::Format("%f,%f", 1.5, -2.0), "1.500000,-2.000000");
    // The setting belongs to the whole process, so leaving the comma in place would reach tests
    // that run later.
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

/*
 * Implements the engine string's number formatting, printf-style building, ASCII case rules,
 * wildcard matching, trimming, replacement and path handling. The editing methods change the
 * string in place and return it, so calls can be chained, while the path getters return new
 * strings. Many methods are thin layers over a few workers such as ReplaceAll, ReplaceChar,
 * LastSeparator and MatchWildcard.
 */
#include "core/text/String.h"

#include <charconv>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "core/checksum/CRC32.h"
#include "core/text/AsciiCase.h"

namespace {

constexpr std::string_view kTrimSet = " \t\r\n";

template <class T>
String IntegerText(T value)
{
    char buf[32];
    // to_chars writes no terminating zero, so the length is taken from the end pointer it returns.
    auto res = std::to_chars(buf, buf + sizeof(buf), value);
    if (res.ec != std::errc())
        return String();
    return String(buf, static_cast<size_t>(res.ptr - buf));
}

String FixedText(double value)
{
    // Room for the largest double in fixed form (309 digits) and six decimals.
    char buf[400];
    // Always six decimals and no exponent: 0.5 becomes "0.500000".
    auto res = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, 6);
    if (res.ec != std::errc())
        return String();
    return String(buf, static_cast<size_t>(res.ptr - buf));
}

locale_t CLocale()
{
    // Made on the first call and kept for the life of the process, so Format does not build a
    // locale each time.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Lower-cased copy for the no-case comparisons.
String Lowered(std::string_view s)
{
    String r(s);
    r.ToLower();
    return r;
}

} // namespace

String::String(int value) : String(IntegerText(value)) {}
String::String(unsigned int value) : String(IntegerText(value)) {}
String::String(int64_t value) : String(IntegerText(value)) {}
String::String(uint64_t value) : String(IntegerText(value)) {}
String::String(float value) : String(FixedText(static_cast<double>(value))) {}
String::String(double value) : String(FixedText(value)) {}

String String::Format(const char* format, ...)
{
    if (!format)
        return String();
    // Switches the locale of the calling thread only, so the decimal point is a dot whatever the
    // program has set. Code added below must not return before the previous locale is restored.
    locale_t previous = uselocale(CLocale());
    char small[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    String result;
    // vsnprintf returns the full length even when it cuts the text. Up to 255 characters fit here
    // beside the terminating zero; a longer text is formatted again into a string of the exact
    // size.
    if (n >= 0 && static_cast<size_t>(n) < sizeof(small)) {
        result.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        result.resize(static_cast<size_t>(n));
        // The first pass used up the argument list, so it has to be started afresh.
        va_start(args, format);
        std::vsnprintf(result.data(), static_cast<size_t>(n) + 1, format, args);
        va_end(args);
    }
    uselocale(previous);
    return result;
}

const String& String::Empty()
{
    static const String empty;
    return empty;
}

String& String::ReplaceChar(char from, char to)
{
    for (char& c : *this)
        if (c == from)
            c = to;
    return *this;
}

// ---- case, comparison and search

String& String::ToLower()
{
    for (char& c : *this)
        c = LowerAscii(c);
    return *this;
}

String LowerCopy(const String& text)
{
    String lower(text);
    lower.ToLower();
    return lower;
}

String& String::ToUpper()
{
    for (char& c : *this)
        c = UpperAscii(c);
    return *this;
}

bool String::IsEqualNoCase(std::string_view other) const
{
    if (size() != other.size())
        return false;
    for (size_t i = 0; i < size(); ++i)
        if (LowerAscii((*this)[i]) != LowerAscii(other[i]))
            return false;
    return true;
}

bool String::ContainsNoCase(std::string_view other) const
{
    return Lowered(*this).find(Lowered(other)) != npos;
}

bool String::StartsWith(std::string_view other) const
{
    // substr stops at the end of the text, so a longer prefix simply compares unequal.
    return std::string_view(*this).substr(0, other.size()) == other;
}

bool String::EndsWith(std::string_view other) const
{
    // An empty string ends with nothing, not even "", although StartsWith("") is true for it.
    if (empty() || other.size() > size())
        return false;
    return std::string_view(*this).substr(size() - other.size()) == other;
}

bool String::Contains(std::string_view other) const
{
    return find(other) != npos;
}

int String::FindChar(char c, int start) const
{
    // A negative start would turn into a huge unsigned position and find nothing.
    if (start < 0)
        start = 0;
    size_type pos = find(c, static_cast<size_type>(start));
    return pos == npos ? -1 : static_cast<int>(pos);
}

// Matches greedily and, on a mismatch, goes back to the latest star only. With "abcbd" and "*bd",
// the "b" at 1 fails on the following "c", the star then takes more text, and the "bd" at 3
// completes the match.
bool MatchWildcard(std::string_view text, std::string_view pattern)
{
    size_t t = 0, p = 0;
    bool star = false;
    size_t resumeText = 0, resumePattern = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = true;
            while (p < pattern.size() && pattern[p] == '*')
                ++p;
            // A closing star accepts the rest of the text, dots included.
            if (p == pattern.size())
                return true;
            resumeText = t;
            resumePattern = p;
            continue;
        }
        // A question mark stands for one character other than a dot, so "a?b" does not match
        // "a.b". Letters compare without ASCII case.
        bool match;
        if (p >= pattern.size())
            match = false;
        else if (pattern[p] == '?')
            match = text[t] != '.';
        else
            match = UpperAscii(text[t]) == UpperAscii(pattern[p]);
        if (match) {
            ++t;
            ++p;
        } else {
            if (!star)
                return false;
            // The star swallows one more character and the pattern resumes just after it.
            t = ++resumeText;
            p = resumePattern;
        }
    }
    // With the text used up, only stars may be left, as they can match nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// This string is the pattern and the argument is the text to test.
bool String::MatchesWildcard(std::string_view text) const
{
    return MatchWildcard(text, *this);
}

bool String::MatchesWildcard(const char* text) const
{
    // Going through c_str() ends the pattern at its first zero byte; a null text counts as empty.
    return MatchWildcard(text ? std::string_view(text) : std::string_view(), std::string_view(c_str()));
}

uint32_t String::Hash(bool caseSensitive) const
{
    if (empty())
        return 0;
    return caseSensitive ? CRC32(0, data(), size()) : CRC32Lowered(0, data(), size());
}

// ---- trimming, removal and replacement

String& String::Trim()
{
    size_type first = find_first_not_of(kTrimSet.data(), 0, kTrimSet.size());
    if (first == npos) {
        clear();
        return *this;
    }
    size_type last = find_last_not_of(kTrimSet.data(), npos, kTrimSet.size());
    // The tail goes first, because erasing the front would shift the position held in last.
    erase(last + 1);
    erase(0, first);
    return *this;
}

String& String::TrimEnd()
{
    // Strips line ends only; blanks and tabs stay, unlike in Trim.
    while (!empty() && (back() == '\r' || back() == '\n'))
        pop_back();
    return *this;
}

String& String::RemoveSpaces()
{
    return RemoveChars(" ");
}

String& String::RemoveChars(std::string_view set)
{
    // Only the text before the first zero byte is scanned; what follows it is kept.
    size_type end = find('\0');
    if (end == npos)
        end = size();
    // The write position never passes the read position, so no character is overwritten before it
    // has been read.
    size_type w = 0;
    for (size_type r = 0; r < end; ++r) {
        char c = (*this)[r];
        if (set.find(c) == std::string_view::npos)
            (*this)[w++] = c;
    }
    // Closes the gap between the kept characters and whatever starts at the zero byte.
    erase(w, end - w);
    return *this;
}

String& String::SpacesToUnderscores()
{
    return ReplaceChar(' ', '_');
}

String& String::ReplaceInvalidFileNameChars()
{
    // strchr also finds the zero that ends the set, so zero bytes need their own test to stay
    // unchanged.
    for (char& c : *this)
        if (std::strchr(":\"<> *?", c) && c != '\0')
            c = '_';
    return *this;
}

String& String::ReplaceAll(std::string_view find_, std::string_view replacement)
{
    // An empty text would be found at every position and the loop would never end.
    if (find_.empty())
        return *this;
    size_type pos = 0;
    while ((pos = find(find_, pos)) != npos) {
        replace(pos, find_.size(), replacement);
        // Resumes after the inserted text. Otherwise doubling a backslash would find its own
        // output again and never finish.
        pos += replacement.size();
    }
    return *this;
}

String& String::EscapeBackslashes()
{
    return ReplaceAll("\\", "\\\\");
}
String& String::EscapeQuotes()
{
    return ReplaceAll("\"", "\\\"");
}
String& String::EncodeSpaces()
{
    return ReplaceAll(" ", "%20");
}

String& String::StripScopePrefix()
{
    // The colon is cut before the bar is looked for: "a|b:c|d" becomes "c|d" and then "d".
    size_type colon = rfind(':');
    if (colon != npos)
        erase(0, colon + 1);
    size_type bar = rfind('|');
    if (bar != npos)
        erase(0, bar + 1);
    return *this;
}

String& String::RemoveDelimited(const char* open, const char* close, bool collapseSpaces)
{
    if (!open || !close)
        return *this;
    for (;;) {
        size_type o = find(open);
        size_type c = find(close);
        // Stops when either mark is missing, or when the first close does not come after the first
        // open.
        if (o == npos || c == npos || o >= c)
            return *this;
        size_type spanEnd = c + 1;
        size_type from = o, to = spanEnd;
        if (collapseSpaces) {
            size_type before = 0;
            while (before < o && (*this)[o - 1 - before] == ' ')
                ++before;
            size_type after = 0;
            while (spanEnd + after < size() && (*this)[spanEnd + after] == ' ')
                ++after;
            bool fullStop = before < o && (*this)[o - 1 - before] == '.';
            // Leaves one space where the span stood, or two after a full stop. In "a (x) b" with
            // round brackets there is one space on each side, so extra is 1; it is taken from the
            // front, giving "a b".
            long extra = static_cast<long>(before + after) - (fullStop ? 2 : 1);
            if (extra > 0) {
                size_type fromBefore = std::min(before, static_cast<size_type>(extra));
                size_type fromAfter = std::min(after, static_cast<size_type>(extra) - fromBefore);
                from -= fromBefore;
                to += fromAfter;
            }
        }
        erase(from, to - from);
    }
}

bool IsWordChar(char c, std::string_view extra)
{
    // Letters outside ASCII count as word characters only when listed in extra.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
        return true;
    return extra.find(c) != std::string_view::npos;
}

bool String::ContainsWord(std::string_view word, std::string_view extra) const
{
    if (word.empty())
        return true;
    // Only the character after a match is tested, so "cat" is found in "bobcat" but not in "cats".
    // A word that itself ends in a non-word character matches wherever it occurs.
    bool anyOccurrence = !IsWordChar(word.back(), extra);
    size_type pos = 0;
    while ((pos = find(word, pos)) != npos) {
        size_type end = pos + word.size();
        if (anyOccurrence || end >= size() || !IsWordChar((*this)[end], extra))
            return true;
        pos = end;
    }
    return false;
}

String& String::ReplaceWord(std::string_view word, std::string_view replacement, std::string_view extra)
{
    if (word.empty())
        return *this;
    bool anyOccurrence = !IsWordChar(word.back(), extra);
    size_type pos = 0;
    while ((pos = find(word, pos)) != npos) {
        size_type end = pos + word.size();
        if (anyOccurrence || end >= size() || !IsWordChar((*this)[end], extra)) {
            replace(pos, word.size(), replacement);
            pos += replacement.size();
        } else {
            // Skips the rest of the longer word, so nothing inside it is replaced. "catcat"
            // therefore stays as it is for "cat", although ContainsWord accepts its second half.
            while (end < size() && IsWordChar((*this)[end], extra))
                ++end;
            pos = end;
        }
    }
    return *this;
}

// ---- paths and extensions

String& String::ToBackslashes()
{
    return ReplaceChar('/', '\\');
}

String& String::ToForwardSlashes()
{
    return ReplaceChar('\\', '/');
}

bool String::HasPathSeparator() const
{
    return find_first_of("\\/") != npos;
}

String::size_type String::LastSeparator() const
{
    // A backslash anywhere wins over a forward slash, so the file name of "a\b/c" is "b/c".
    size_type back = rfind('\\');
    return back != npos ? back : rfind('/');
}

String String::FileName() const
{
    size_type sep = LastSeparator();
    return sep == npos ? *this : substr(sep + 1);
}

String String::Directory() const
{
    size_type sep = LastSeparator();
    // The separator stays on the result, so a file name can be appended directly.
    return sep == npos ? String() : substr(0, sep + 1);
}

String String::FileNameWithoutExtension() const
{
    String name = FileName();
    size_type dot = name.rfind('.');
    // Cuts at the last dot only: "a.b.c" gives "a.b", and ".cfg" gives an empty name.
    if (dot != npos)
        name.erase(dot);
    return name;
}

String String::ParentDirectoryName() const
{
    // Looks for backslashes only: "C:\maps\city.bin" gives "maps", and a text without one comes
    // back whole.
    size_type back = rfind('\\');
    if (back == npos)
        return *this;
    return substr(0, back).FileName();
}

String String::Extension() const
{
    size_type dot = rfind('.');
    return dot == npos ? String() : substr(dot + 1);
}

String& String::RemoveExtension()
{
    size_type dot = rfind('.');
    if (dot != npos)
        erase(dot);
    return *this;
}

String& String::KeepOneExtension()
{
    size_type first = find('.');
    if (first != npos) {
        // "a.b.c" becomes "a.b"; a name with fewer than two dots is left alone.
        size_type second = find('.', first + 1);
        if (second != npos)
            erase(second);
    }
    return *this;
}

String& String::SetExtension(const char* extension)
{
    // The extension is given without its dot: "a.txt" with "bin" becomes "a.bin". Null acts as an
    // empty extension and leaves "a.".
    const char* ext = extension ? extension : "";
    size_type dot = rfind('.');
    if (dot == npos) {
        push_back('.');
        append(ext);
    } else {
        erase(dot + 1);
        append(ext);
    }
    return *this;
}

// ---- concatenation

String operator+(const String& a, const String& b)
{
    String r;
    // Reserving the full length avoids a second allocation during the appends.
    r.reserve(a.size() + b.size());
    r.append(a).append(b);
    return r;
}

String operator+(String&& a, const String& b)
{
    // Appends to the temporary itself, so a chain of + grows one string instead of copying it at
    // each step.
    a.append(b);
    return std::move(a);
}

String operator+(const String& a, const char* b)
{
    String r(a);
    if (b)
        r.append(b);
    return r;
}

String operator+(String&& a, const char* b)
{
    // A null pointer adds nothing, as in the other overloads that take a C string.
    if (b)
        a.append(b);
    return std::move(a);
}

String operator+(const char* a, const String& b)
{
    String r(a ? a : "");
    r.append(b);
    return r;
}

String operator+(const char* a, String&& b)
{
    // Inserting at the front shifts the text but still reuses the temporary's storage.
    if (a)
        b.insert(0, a);
    return std::move(b);
}

String operator+(const String& a, char b)
{
    String r(a);
    r.push_back(b);
    return r;
}

String operator+(String&& a, char b)
{
    a.push_back(b);
    return std::move(a);
}

String operator+(char a, const String& b)
{
    String r(1, a);
    r.append(b);
    return r;
}

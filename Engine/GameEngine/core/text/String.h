#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/memory/StringAllocator.h"

using StringBase = std::basic_string<char, std::char_traits<char>, StringAllocator>;

// True when `text` matches the wildcard `pattern`: "*" matches any run,
// "?" any one character except "."; ASCII letters match without regard to case.
bool MatchWildcard(std::string_view text, std::string_view pattern);

// A-Z, a-z, 0-9, "_" and the characters of `extra`.
bool IsWordChar(char c, std::string_view extra = {});

// The engine's text value: a standard string of bytes over StringAllocator,
// plus the engine's helpers. Bytes carry no encoding; case rules touch only
// the ASCII letters. Texts of up to 15 characters stay inline.
class String : public StringBase {
public:
    using StringBase::StringBase;
    using StringBase::operator=;

    String() noexcept = default;
    String(const String&) = default;
    String(String&&) noexcept = default;
    String& operator=(const String&) = default;
    String& operator=(String&&) noexcept = default;
    String(const StringBase& s) : StringBase(s) {}
    String(StringBase&& s) noexcept : StringBase(std::move(s)) {}
    String(const std::string& s) : StringBase(s.data(), s.size()) {}

    // Decimal text, locale-independent.
    explicit String(int value);
    explicit String(unsigned int value);
    explicit String(int64_t value);
    explicit String(uint64_t value);
    // "%f": six digits after the point, no exponent (1.5 gives "1.500000").
    explicit String(float value);
    explicit String(double value);
    explicit String(char) = delete;
    explicit String(bool) = delete;

    // printf-style formatting in the "C" locale whatever the process locale is.
    static String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The shared empty String, for operations that hand out a reference.
    static const String& Empty();

    std::string ToStdString() const { return std::string(data(), size()); }
    String substr(size_type pos = 0, size_type count = npos) const { return String(StringBase::substr(pos, count)); }

    // Case, comparison and search.
    String& ToLower();
    String& ToUpper();
    bool IsEqualNoCase(std::string_view other) const;
    bool ContainsNoCase(std::string_view other) const;
    bool StartsWith(std::string_view other) const;
    bool EndsWith(std::string_view other) const;
    bool Contains(std::string_view other) const;
    // Position of the first `c` at or after `start`, or -1.
    int FindChar(char c, int start = 0) const;
    // This String is the pattern.
    bool MatchesWildcard(std::string_view text) const;
    bool MatchesWildcard(const char* text) const;
    bool DoesNotMatchWildcard(std::string_view text) const { return !MatchesWildcard(text); }
    bool DoesNotMatchWildcard(const char* text) const { return !MatchesWildcard(text); }
    // Standard CRC-32 of the bytes (A-Z lowered first when not case sensitive); 0 when empty.
    uint32_t Hash(bool caseSensitive = true) const;

    // Trimming, removal and replacement, all in place.
    String& Trim();
    String& TrimEnd();
    String& RemoveSpaces();
    String& RemoveChars(std::string_view set);
    String& SpacesToUnderscores();
    String& ReplaceInvalidFileNameChars();
    String& ReplaceAll(std::string_view find, std::string_view replacement);
    String& EscapeBackslashes();
    String& EscapeQuotes();
    String& EncodeSpaces();
    String& StripScopePrefix();
    // Removes every span from `open` to the first character of `close`; with
    // collapseSpaces one space is left between the words around it (two after ".").
    String& RemoveDelimited(const char* open, const char* close, bool collapseSpaces);
    bool ContainsWord(std::string_view word, std::string_view extra = {}) const;
    String& ReplaceWord(std::string_view word, std::string_view replacement, std::string_view extra = {});

    // Paths: both separators are accepted; where the last separator matters a
    // backslash anywhere in the text wins over slashes.
    String& ToBackslashes();
    String& ToForwardSlashes();
    bool HasPathSeparator() const;
    String FileName() const;
    String Directory() const;
    String FileNameWithoutExtension() const;
    String ParentDirectoryName() const;
    String Extension() const;
    String& RemoveExtension();
    String& KeepOneExtension();
    // Null means the empty extension.
    String& SetExtension(const char* extension);

private:
    size_type LastSeparator() const;
    String& ReplaceChar(char from, char to);
};

String operator+(const String& a, const String& b);
String operator+(String&& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(String&& a, const char* b);
String operator+(const char* a, const String& b);
String operator+(const char* a, String&& b);
String operator+(const String& a, char b);
String operator+(String&& a, char b);
String operator+(char a, const String& b);

// A lower-cased (ASCII) copy, for case-insensitive keys.
String LowerCopy(const String& text);

template <>
struct std::hash<String> {
    size_t operator()(const String& s) const noexcept { return std::hash<std::string_view>()(s); }
};

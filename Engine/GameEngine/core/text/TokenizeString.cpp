/*
 * Cuts a text into words in one left-to-right pass and hands each to a callback. Delimiters are
 * skipped first, then the next character decides between a quoted and a plain word. Quotes count
 * only at a word's start, and trimming applies even when spaces are not delimiters.
 */
#include "core/text/TokenizeString.h"

#include <cstring>

namespace {

String Trimmed(const String& text, size_t from, size_t count)
{
    String word = text.substr(from, count);
    word.Trim();
    return word;
}

} // namespace

void TokenizeStringEach(const String& text, const std::function<void(String&&)>& emit, const char* delimiters)
{
    const char* delims = delimiters ? delimiters : " \t\n\r";
    const size_t delimCount = std::strlen(delims);
    auto isDelim = [&](char c) { return std::memchr(delims, c, delimCount) != nullptr; };

    const size_t n = text.size();
    size_t p = 0;
    while (p < n) {
        while (p < n && isDelim(text[p]))
            ++p;
        if (p >= n)
            return;
        const char c = text[p];
        if (c == '"' || c == '\'') {
            size_t q = text.find(c, p + 1);
            if (q == String::npos) {
                String word = Trimmed(text, p, String::npos); // the quote stays with the word
                if (!word.empty())
                    emit(std::move(word));
                return;
            }
            String word = Trimmed(text, p + 1, q - p - 1);
            // Only double quotes can give an empty word.
            if (c == '"' || !word.empty())
                emit(std::move(word));
            // The next word may follow the closing quote directly: "a"b gives a and b.
            p = q + 1;
            continue;
        }
        // text[p] is known not to be a delimiter, so the search starts behind it.
        size_t q = text.find_first_of(delims, p + 1, delimCount);
        String word = Trimmed(text, p, q == String::npos ? String::npos : q - p);
        if (!word.empty())
            emit(std::move(word));
        if (q == String::npos)
            return;
        p = q + 1;
    }
}

/*
 * Parses two line-based text formats into language databases, one for the node-graph class and one
 * for the classic class. Both builders count the lines, cut comments, split off a keyword and
 * branch on it; a "line" statement makes the entry that the statements after it fill. The helpers
 * report failure by returning false, and the builder then adds the line number and stops, leaving
 * in the database what was already stored. Prefixes and texts pass through the UTF-8 to Latin-1
 * converter on their way in.
 */
#include "velmora-lang/LangText.h"

#include <charconv>
#include <cstdint>
#include <sstream>

#include "dlg/localization/LanguageDB.h"
#include "localization/classic/LanguageDatabase.h"
#include "localization/names/LanguageNames.h"

namespace {

// The number must fill the whole word: "12x" stops at the x and fails. "0x" alone is too short to
// count as hexadecimal and fails the same way after its 0. A minus sign is refused, since
// from_chars takes none for an unsigned type.
bool ParseNumber(const std::string& word, uint64_t& value)
{
    const char* first = word.data();
    const char* last = word.data() + word.size();
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        first += 2;
        base = 16;
    }
    const auto result = std::from_chars(first, last, value, base);
    return first != last && result.ec == std::errc() && result.ptr == last;
}

// Going through 64 bits catches what a plain cast would wrap: 0x100000001 would become 1. The
// target is written on success only, so callers can pass a field of the database directly.
bool ParseU32(const std::string& word, uint32_t& value)
{
    uint64_t wide = 0;
    if (!ParseNumber(word, wide) || wide > 0xFFFFFFFFull)
        return false;
    value = uint32_t(wide);
    return true;
}

// Takes a bare 32-bit number as it stands, or three parts such as 3:7:12. A fourth part, as in
// 3:7:12:1, fails because "12:1" is no number. A bare 0 passes although a zero part does not:
// "alias" accepts it, and "line" refuses it with a test of its own.
bool ParseLineID(const std::string& word, uint32_t& id)
{
    const size_t colon = word.find(':');
    if (colon == std::string::npos)
        return ParseU32(word, id);
    const size_t second = word.find(':', colon + 1);
    uint32_t project = 0, database = 0, line = 0;
    if (second == std::string::npos || !ParseU32(word.substr(0, colon), project) ||
        !ParseU32(word.substr(colon + 1, second - colon - 1), database) || !ParseU32(word.substr(second + 1), line))
        return false;
    // The upper bounds are the largest values of 11, 9 and 12 bits, which add up to the 32 bits of
    // an id.
    if (project < 1 || project > 2047 || database < 1 || database > 511 || line < 1 || line > 4095)
        return false;
    id = MakeLineID(project, database, line);
    return true;
}

// The carriage return counts as a blank so that descriptions with CRLF line ends parse like the
// others. Text made of blanks alone returns early, because substr would throw on npos.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits at the first bar only: "Ann | yes|no" gives the prefix "Ann" and the text "yes|no", so a
// prefix cannot hold a bar. The variant is assigned after both halves have converted, and a
// refused letter leaves it unchanged.
bool ParseVariant(const std::string& rest, LanguageResLocal& local, std::string& error)
{
    const size_t bar = rest.find('|');
    if (bar == std::string::npos) {
        error = "a text needs PREFIX|TEXT";
        return false;
    }
    std::string prefix, text;
    if (!Utf8ToLatin1(Trim(rest.substr(0, bar)), prefix) || !Utf8ToLatin1(Trim(rest.substr(bar + 1)), text)) {
        error = "a text holds a letter beyond Latin-1 or is not UTF-8";
        return false;
    }
    local.mPrefix = String(prefix);
    local.mText = String(text);
    return true;
}

// "English+a+b" becomes the language "English" and the localizations "a" and "b". Parsing a tag
// also changes the database: each localization is added to its registry, and the index that comes
// back is what the tag records.
bool ParseTag(const std::string& word, LanguageDB& db, LocalizeInfo& tag, std::string& error)
{
    std::string language = word;
    std::string localizations;
    const size_t plus = word.find('+');
    if (plus != std::string::npos) {
        language = word.substr(0, plus);
        localizations = word.substr(plus + 1);
    }
    const int number = LanguageNameToNumber(String(language));
    if (number == 0) {
        error = "\"" + language + "\" is no language name";
        return false;
    }
    tag = 0u;
    tag.SetLanguage(number);
    std::stringstream names(localizations);
    std::string name;
    // Without a plus the stream is empty and the loop does not run, which leaves the language
    // alone in the tag. Empty pieces, as in "English++a", are skipped.
    while (std::getline(names, name, '+')) {
        if (name.empty())
            continue;
        const int index = db.mRegistry.Add(String(name));
        if (index < 0) {
            error = "more than 24 localizations";
            return false;
        }
        tag.SetLocalization(index);
    }
    return true;
}

} // namespace

// The output is cleared before the input is read, so the two must be different strings. After a
// failure the output holds the part converted so far.
bool Utf8ToLatin1(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size();) {
        const unsigned char lead = static_cast<unsigned char>(in[i]);
        if (lead < 0x80) {
            out += char(lead);
            ++i;
            continue;
        }
        // Latin-1 needs two bytes at most: C2 or C3 and one continuation.
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= in.size())
            return false;
        const unsigned char next = static_cast<unsigned char>(in[i + 1]);
        if ((next & 0xC0) != 0x80)
            return false;
        // The lead's low bits supply the top two bits of the result: C3 A9 gives 0xC0 | 0x29 =
        // 0xE9. C2 covers 0x80 to 0xBF and C3 covers 0xC0 to 0xFF.
        out += char(((lead & 0x1F) << 6) | (next & 0x3F));
        i += 2;
    }
    return true;
}

// The reverse of Utf8ToLatin1, and it cannot fail, since every byte is a Latin-1 letter: E9 gives
// 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
std::string Latin1ToUtf8(const std::string& in)
{
    std::string out;
    for (const char c : in) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += char(0xC0 | (byte >> 6));
            out += char(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

bool BuildLanguageDBFromText(const std::string& text, LanguageDB& db, std::string& error)
{
    std::stringstream in(text);
    std::string raw;
    int lineNumber = 0;
    LanguageRes* line = nullptr;
    bool nextGiven = false;
    uint32_t highest = 0;
    // Some callers pass `error` itself as the reason. That works because the right side is built
    // in full before it is assigned.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        // The comment is cut before the statement is split, so a '#' cannot be part of a name or a
        // text.
        const size_t hash = raw.find('#');
        const std::string statement = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (statement.empty())
            continue;
        std::stringstream words(statement);
        std::string keyword, first, second;
        words >> keyword >> first;
        const std::string rest = Trim(statement.substr(keyword.size()));
        uint32_t value = 0;
        if (keyword == "database") {
            if (!ParseU32(first, value) || value < 1 || value > 511)
                return fail("a database number is 1 to 511");
            db.miUniqueID = int32_t(value);
        } else if (keyword == "project") {
            if (!ParseU32(first, value) || value > 2047)
                return fail("a project number is 0 to 2047");
            db.mProjectID = value;
        } else if (keyword == "next") {
            if (!ParseU32(first, value) || value > 0x7FFFFFFF)
                return fail("a bad next line number");
            db.miNextUniqueID = int32_t(value);
            nextGiven = true;
        } else if (keyword == "flags") {
            if (!ParseU32(first, value))
                return fail("bad flags");
            db.mFlags.mFlags = value;
        } else if (keyword == "range") {
            words >> second;
            ProjectDatabaseIDPair pair;
            uint32_t dbid = 0;
            if (!ParseU32(first, pair.mProjectID) || !ParseU32(second, dbid) || pair.mProjectID > 2047 || dbid > 511)
                return fail("a range is PROJECT DB");
            pair.mDBID = int32_t(dbid);
            db.mExpandedIDRanges.Add(pair);
        } else if (keyword == "localization") {
            if (rest.empty() || db.mRegistry.Add(String(rest)) < 0)
                return fail("a localization needs a name (24 at most)");
        } else if (keyword == "line") {
            uint32_t id = 0;
            if (!ParseLineID(first, id) || id == 0)
                return fail("a line id is a non-zero number or PROJECT:DB:LINE");
            if (db.GetLanguageRes(id))
                return fail("line " + first + " is given twice");
            // Indexing creates the entry, so the duplicate test has to come first; otherwise a
            // repeated id would quietly reopen the earlier line. The pointer is replaced at each
            // insertion and is not used across one.
            line = &db.mLanguageResources[ULong32(id)];
            line->mID = id;
            // Only the line part of the id counts: 3:7:12 and 3:7:40 leave 40 here, and the next
            // number becomes 41.
            highest = std::max(highest, SplitLineID(id).mLine);
        } else if (!line) {
            // Database-wide statements are tested above and may stand anywhere; those below need a
            // line to fill. An unknown keyword ahead of the first line therefore ends up here too.
            return fail("\"" + keyword + "\" before any line");
        } else if (keyword == "alias") {
            if (!ParseLineID(first, line->mIDAlias))
                return fail("a bad alias id");
        } else if (keyword == "lineflags") {
            if (!ParseU32(first, value))
                return fail("bad line flags");
            line->mFlags.mFlags = value;
        } else if (keyword == "length") {
            float seconds = 0.0f;
            const auto result = std::from_chars(first.data(), first.data() + first.size(), seconds);
            if (first.empty() || result.ec != std::errc() || result.ptr != first.data() + first.size())
                return fail("a bad length");
            line->mLengthOverride = seconds;
        } else if (keyword == "anim") {
            line->mhAnimation = Handle<Animation>(String(rest));
            if (rest.empty() || !line->mhAnimation.GetHandleObjectInfo())
                return fail("an animation needs a name");
        } else if (keyword == "voice") {
            if (rest.empty())
                return fail("a voice needs a name");
            // The voice handle is not tied to one class as the animation handle is, so the class
            // is looked up by the extension of the name.
            line->mhVoiceData.SetObject(String(rest),
                                        MetaClassDescription::FindByExtension(String(rest).Extension().c_str()));
            if (!line->mhVoiceData.GetHandleObjectInfo())
                return fail("a voice needs a name");
        } else if (keyword == "text") {
            LocalizeInfo tag;
            if (!ParseTag(first, db, tag, error))
                return fail(error);
            LanguageResLocal* local = line->mLocalData.AddDefault(4);
            if (!local)
                return fail("too many variants");
            local->mLocalInfo = tag;
            // The tag is the first word of the rest, so cutting its length leaves PREFIX|TEXT,
            // where blanks are allowed.
            if (!ParseVariant(Trim(rest.substr(first.size())), *local, error))
                return fail(error);
        } else if (keyword == "resolved") {
            if (!ParseVariant(rest, line->mResolvedLocalData, error))
                return fail(error);
        } else {
            return fail("unknown statement \"" + keyword + "\"");
        }
    }
    // Decided after the loop because lines may come in any order. With no lines at all the next
    // number is 1, and an explicit "next" is kept even if it is lower than a line in use.
    if (!nextGiven)
        db.miNextUniqueID = int32_t(highest + 1);
    return true;
}

// Has the same loop as BuildLanguageDBFromText but other rules for ids: they are signed decimal
// numbers, so 0 and negative ids are accepted and hexadecimal is not. No next number is derived.
bool BuildLanguageDatabaseFromText(const std::string& text, LanguageDatabase& db, std::string& error)
{
    std::stringstream in(text);
    std::string raw;
    int lineNumber = 0;
    LanguageResource* line = nullptr;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    // Accepts exactly "0" or "1" and leaves the value alone otherwise, so a line's member can be
    // passed as the target.
    auto flag = [&](const std::string& word, bool& value) {
        if (word != "0" && word != "1")
            return false;
        value = word == "1";
        return true;
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        const size_t hash = raw.find('#');
        const std::string statement = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (statement.empty())
            continue;
        std::stringstream words(statement);
        std::string keyword, first;
        words >> keyword >> first;
        const std::string rest = Trim(statement.substr(keyword.size()));
        if (keyword == "line") {
            int32_t id = 0;
            const auto result = std::from_chars(first.data(), first.data() + first.size(), id);
            if (first.empty() || result.ec != std::errc() || result.ptr != first.data() + first.size())
                return fail("a line id is a signed 32-bit number");
            if (db.GetResource(id))
                return fail("line " + first + " is given twice");
            line = &db.mLanguageResources[id];
            line->SetID(id);
        } else if (!line) {
            return fail("\"" + keyword + "\" before any line");
        } else if (keyword == "prefix" || keyword == "text") {
            std::string latin;
            if (!Utf8ToLatin1(rest, latin))
                return fail("a text holds a letter beyond Latin-1 or is not UTF-8");
            if (keyword == "prefix")
                line->mPrefix = String(latin);
            else
                line->SetText(String(latin));
        } else if (keyword == "anim") {
            if (rest.empty())
                return fail("an animation needs a name");
            line->SetAnimation(Handle<Animation>(String(rest)));
        } else if (keyword == "voice") {
            if (rest.empty())
                return fail("a voice needs a name");
            // The handle is built aside and tested first, so the line gets no voice that lacks
            // object info.
            HandleBase voice;
            voice.SetObject(String(rest), MetaClassDescription::FindByExtension(String(rest).Extension().c_str()));
            if (!voice.GetHandleObjectInfo())
                return fail("a voice needs a sound file's name");
            line->SetVoiceData(voice);
        } else if (keyword == "shared") {
            bool shared = false;
            if (!flag(first, shared))
                return fail("shared is 0 or 1");
            line->SetShared(shared);
        } else if (keyword == "allowsharing") {
            if (!flag(first, line->mAllowSharing))
                return fail("allowsharing is 0 or 1");
        } else if (keyword == "noanim") {
            if (!flag(first, line->mbNoAnim))
                return fail("noanim is 0 or 1");
        } else if (keyword == "lineflags") {
            uint32_t value = 0;
            if (!ParseU32(first, value))
                return fail("bad line flags");
            line->mFlags.mFlags = value;
        } else {
            return fail("unknown statement \"" + keyword + "\"");
        }
    }
    return true;
}

/*
 * Fills a phoneme table from text, one phoneme a line, and stops at the first bad line with its
 * number. Each line is split into fields and handed to ParseLine, with a set of checksums kept
 * across lines to find repeats. Entries go straight into the caller's table, so those read before
 * an error stay in it.
 */
#include "PhonemeTableText.h"

#include <charconv>
#include <cstdint>
#include <set>
#include <sstream>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/resource/Animation.h"
#include "common/TextFields.h"
#include "procedural/lipsync/PhonemeTable.h"

namespace {

// The text has to be longer than the ending, so a bare ".anm" without a name is refused.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool ParseLine(const std::vector<std::string>& f, PhonemeTable& table, std::set<uint64_t>& listed, std::string& error)
{
    if (f.size() < 2 || f.size() > 3) {
        error = "a phoneme line is PHONEME SHAPE [PRIORITY]";
        return false;
    }
    const Symbol phoneme(f[0].c_str());
    // insert reports false for a checksum already present, which marks a repeat.
    if (!listed.insert(phoneme.mCrc64).second) {
        error = "the phoneme \"" + f[0] + "\" is listed twice";
        return false;
    }
    int32_t priority = 0;
    if (f.size() == 3) {
        const char* end = f[2].data() + f[2].size();
        // The whole field has to be a number: "5x" and 3000000000 are refused. Without a third
        // field the priority is 0.
        const std::from_chars_result read = std::from_chars(f[2].data(), end, priority);
        if (read.ec != std::errc() || read.ptr != end) {
            error = "\"" + f[2] + "\" is not a priority of 32 bits";
            return false;
        }
    }
    PhonemeTable::PhonemeEntry& entry = table.mAnimations[phoneme];
    // Clears what the table may already have held for this phoneme.
    entry.mAnimation.Clear();
    entry.mRelativePriority = priority;
    const std::string& shape = f[1];
    // The entry stays, with its priority but no animation.
    if (shape == "-")
        return true;
    if (EndsWith(shape, ".anm")) {
        table.SetAnimation(phoneme, Handle<Animation>(String(shape.c_str())));
    } else if (EndsWith(shape, ".chore")) {
        table.SetChore(phoneme, Handle<Chore>(String(shape.c_str())));
    } else {
        error = "the shape \"" + shape + "\" is neither NAME.anm, NAME.chore nor -";
        return false;
    }
    return true;
}

} // namespace

bool BuildPhonemeTableFromText(const std::string& text, PhonemeTable& table, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    std::set<uint64_t> listed;
    // Blank lines are counted too, so the number matches the text.
    for (int number = 1; std::getline(in, line); ++number) {
        std::vector<std::string> fields;
        std::string why;
        if (!SplitFields(line, fields, why) || (!fields.empty() && !ParseLine(fields, table, listed, why))) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

/*
 * Looks up a fade-in time in a table of exceptions and answers nothing when no row matches, which
 * leaves the caller's own time standing.
 */
#include "acting/idles/MoodFadeCompatibility.h"

#include <cstring>

namespace {

struct MoodFadeRow {
    const char* mGamePrefix;
    const char* mAgent;
    char mMoodInitial;
    float mFadeIn;
};

constexpr MoodFadeRow kRows[] = {
    {"MossburyTolvin1", "Tolvin", 'b', 0.05f},
};

bool StartsWith(const String& text, char initial)
{
    return !text.empty() && text[0] == initial;
}

} // namespace

std::optional<float> CompatibilityMoodFadeIn(const char* gameName, const String& agentName, const String& moodName,
                                             const String& previousMoodName)
{
    if (!gameName)
        return std::nullopt;
    for (const MoodFadeRow& row : kRows) {
        if (std::strncmp(gameName, row.mGamePrefix, std::strlen(row.mGamePrefix)) != 0)
            continue;
        if (!agentName.IsEqualNoCase(row.mAgent))
            continue;
        // The inequality works as an exclusive or: with 'b', "happy" to "bored" gives 0.05, while
        // "bored" to "brave" and "happy" to "sad" do not match.
        if (StartsWith(moodName, row.mMoodInitial) != StartsWith(previousMoodName, row.mMoodInitial))
            return row.mFadeIn;
    }
    return std::nullopt;
}

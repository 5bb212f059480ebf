/*
 * Reads idle values as plain text. Style::ProcessIdleVal asks IsExplicitIdle first and splits into
 * mood and group what names no file.
 */
#include "acting/style/StyleIdleValue.h"

#include <strings.h>

StyleIdleValue StyleIdleValue::Split(const String& value)
{
    StyleIdleValue split;
    split.mMood = value;
    const size_t open = value.find('(');
    const size_t close = value.find(')');
    if (open == String::npos || close == String::npos)
        return split;
    // Only what stands between the two: text after the ")" is no part of the
    // group, and a ")" before the "(" gives none.
    if (close > open)
        split.mGroup = value.substr(open + 1, close - open - 1);
    // The search resumes where a span was cut out, so neighbours go too: "A(b)(c)" becomes "A(c)",
    // then "A".
    for (size_t at = split.mMood.find('('); at != String::npos; at = split.mMood.find('(', at)) {
        const size_t end = split.mMood.find(')', at);
        if (end == String::npos)
            break;
        split.mMood.erase(at, end - at + 1);
    }
    split.mMood.Trim();
    return split;
}

bool StyleIdleValue::IsExplicitIdle(const String& value, bool* chore)
{
    // The last dot decides, so "a.b.anm" is an animation. Without a dot *chore is not written, and
    // the caller must preset it.
    const size_t dot = value.rfind('.');
    if (dot == String::npos)
        return false;
    const char* extension = value.c_str() + dot + 1;
    const bool isChore = strcasecmp(extension, "chore") == 0;
    if (chore)
        *chore = isChore;
    return isChore || strcasecmp(extension, "anm") == 0;
}

#pragma once

#include "core/text/String.h"

// An idle value split into its mood and group: "Happy(Arms Crossed)" is the
// mood "Happy" and the group "Arms Crossed". The group is the text between
// the first "(" and the first ")", without any parenthesis; the mood is the
// value with every "(" ... ")" span taken out, trimmed. Without both
// parentheses the whole value is the mood.
struct StyleIdleValue {
    String mMood;
    String mGroup;

    static StyleIdleValue Split(const String& value);
    // Whether the value names an animation or chore file (".anm", ".chore",
    // any letter case).
    static bool IsExplicitIdle(const String& value, bool* chore = nullptr);
};

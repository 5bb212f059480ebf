#pragma once

#include <optional>

#include "core/text/String.h"

// Mood fade-in times that one game's content was tuned to, kept in one table
// so that every such exception is in sight. The answer applies when the game
// name starts with a row's prefix, the agent is the row's agent (ignoring
// case) and exactly one of the two mood names, the incoming and the outgoing
// one, starts with the row's letter (case-sensitive).
std::optional<float> CompatibilityMoodFadeIn(const char* gameName, const String& agentName, const String& moodName,
                                             const String& previousMoodName);

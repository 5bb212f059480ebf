#pragma once

class ActingPaletteGroup;

// The engine preferences that time mood idles, with the value each takes when
// the key is absent or not a float.
namespace MoodIdlePreferences {

inline constexpr const char* kTransitionTime = "Style Idle Transition Time";
inline constexpr const char* kTransitionInOverride = "Style Idle Transition In Time Override";
inline constexpr const char* kTransitionOutOverride = "Style Idle Transition Out Time Override";
inline constexpr float kDefaultTransitionTime = 0.5f;
// The overrides' "not set".
inline constexpr float kUnset = -1.0f;

// The float preference (parents searched); `absent` without preferences or key.
float Read(const char* key, float absent);

// The group's own fade time when it sets one (>= 0), else the preference.
float GroupTime(const ActingPaletteGroup& group);

// The fade from group `from` to group `to` (either may be null): the outgoing
// group's time unless the incoming one sets its own, else the incoming one's;
// the preference with neither.
float TransitionTime(const ActingPaletteGroup* from, const ActingPaletteGroup* to);

// Whether `t` means "not set" (-1, allowing for float noise).
inline bool IsUnset(float t)
{
    return t >= kUnset - 0.000001f && t <= kUnset + 0.000001f;
}

} // namespace MoodIdlePreferences

/*
 * Works out fade times for mood idles, preferring a group's own time and falling back to the
 * engine preferences.
 */
#include "acting/idles/MoodIdlePreferences.h"

#include "acting/palettes/ActingPaletteGroup.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"

namespace MoodIdlePreferences {

float Read(const char* key, float absent)
{
    PropertySet* prefs = GameEngine::GetPrefsHandle().GetObject();
    float value = absent;
    if (!prefs || !prefs->GetKeyValue<float>(Symbol(key), value, 1))
        return absent;
    return value;
}

float GroupTime(const ActingPaletteGroup& group)
{
    if (group.mIdleTransitionTimeOverride >= 0.0f)
        return group.mIdleTransitionTimeOverride;
    return Read(kTransitionTime, kDefaultTransitionTime);
}

float TransitionTime(const ActingPaletteGroup* from, const ActingPaletteGroup* to)
{
    // From 0.3 to an unset group gives 0.3; from 0.3 to 0.8 gives 0.8. If both are unset,
    // GroupTime falls back to the preference.
    if (from && (!to || to->mIdleTransitionTimeOverride < 0.0f))
        return GroupTime(*from);
    if (to)
        return GroupTime(*to);
    return Read(kTransitionTime, kDefaultTransitionTime);
}

} // namespace MoodIdlePreferences

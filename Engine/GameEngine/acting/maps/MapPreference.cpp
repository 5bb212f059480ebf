/*
 * Reads a map's resource name from the engine preferences; missing preferences pass silently,
 * while a failed key lookup prints the caller's own text.
 */
#include "acting/maps/MapPreference.h"

#include "acting/ActingConsole.h"
#include "core/console/ConsoleBase.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"

std::optional<String> MapNameInPreferences(const char* key, const char* missing)
{
    PropertySet* prefs = GameEngine::GetPrefsHandle().GetObject();
    if (!prefs)
        return std::nullopt;
    String name;
    if (prefs->GetKeyValue<String>(Symbol(key), name, 1))
        return name;
    if (ConsoleBase* console = ActingConsole())
        *console << missing;
    return std::nullopt;
}

/*
 * Reads one boolean from the loaded preferences and falls back to false, so callers cannot tell a
 * missing preference from one switched off.
 */
#include "core/text/Symbol.h"
#include "dialog/ui/DialogUI.h"
#include "meta/CoreTypeDescriptions.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"

bool GetUseOnlyLocalDatabasePref()
{
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    bool only = false;
    // A key of another type counts as absent.
    if (!prefs || !prefs->GetKeyValue<bool>(Symbol("SQL Use Only Local Database"), only, 1))
        return false;
    return only;
}

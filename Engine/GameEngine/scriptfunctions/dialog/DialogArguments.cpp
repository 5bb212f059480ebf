#include "dialog/run/DialogManager.h"
#include "dlg/text/LineText.h"
#include "lua.h"
#include "propertyset/PropertySet.h"
#include "scriptfunctions/dialog/DialogFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "shell/GameEngine.h"

DialogInstance* FindDialogRun(int runId)
{
    DialogManager* manager = DialogManager::Get();
    return manager ? manager->GetDialogInstance(runId) : nullptr;
}

DialogInstance* GetDialogRunFromLuaArg(const ScriptFunctionFrame& frame, int index)
{
    if (frame.Has(index) && lua_type(frame.L(), index) == LUA_TNIL) {
        DialogManager* manager = DialogManager::Get();
        return manager ? manager->GetCurrentInstance() : nullptr;
    }
    return FindDialogRun(frame.Int(index));
}

void StripForPlayers(String& text)
{
    static const Symbol key("Strip director's comments");
    // Without the preferences, or the key, the comments go.
    bool strip = true;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue<bool>(key, strip, 1);
    if (strip)
        dialog_text::StripBracketedText(text);
}

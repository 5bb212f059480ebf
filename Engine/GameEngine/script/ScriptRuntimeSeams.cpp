#include "script/ScriptRuntimeSeams.h"

#include "resource/ObjCacheMgr.h"
#include "script/ScriptManager.h"

void InstallScriptRuntimeSeams()
{
    ObjCacheMgr::sHooks.mpCollectGarbage = [] { ScriptManager::CollectGarbage(1); };
}

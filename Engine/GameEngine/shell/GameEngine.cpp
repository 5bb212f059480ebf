#include "shell/GameEngine.h"

#include <unistd.h>

#include "filesys/AsyncFileRequest.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "shell/clock/FrameTimer.h"
#include "shell/seams/ScriptRuntimeSeam.h"

namespace {

float EngineTime()
{
    return GameEngine::GetEngineTime();
}

HandleObjectInfo* PreferencesRecord()
{
    return GameEngine::GetPrefsHandle().GetHandleObjectInfo();
}

} // namespace

GameEngine::GameEngine()
{
    spEngine = this;
    // File requests made from now on are ordered by the frame clock.
    AsyncFileResult::SetTimeSource(&EngineTime);
    // The cache's quick save of "prefs.prop" saves the preferences chain the
    // engine's way; serializing the run-time set itself is refused.
    ObjCacheMgr::sHooks.mpGetPreferencesRecord = &PreferencesRecord;
    ObjCacheMgr::sHooks.mpSavePreferences = &SavePreferences;
    // Archives found in mounted folders open as the engine's archives.
    RegisterArchiveMounter();
}

GameEngine::~GameEngine()
{
    mhGamePrefs.Clear();
    mhPrefs.Clear();
    // The shutdown deletes the file system and the owned objects; an engine
    // torn down without one leaves nothing behind either.
    delete mpFileSys;
    mpFileSys = nullptr;
    DeleteOwnedObjects();
    if (spEngine == this) {
        spEngine = nullptr;
        ObjCacheMgr::sHooks.mpGetPreferencesRecord = nullptr;
        ObjCacheMgr::sHooks.mpSavePreferences = nullptr;
    }
}

FrameTimer& GameEngine::GetFrameTimer()
{
    static FrameTimer sFrameTimer;
    return sFrameTimer;
}

void GameEngine::AddOwnedObject(void* object, void (*deleter)(void*))
{
    if (!object)
        return;
    if (!spEngine || !spEngine->mOwnedObjects.Add(OwnedObject{object, deleter}))
        deleter(object);
}

void GameEngine::DeleteOwnedObjects()
{
    // An object's destructor may add more; those are deleted in this pass too.
    for (int i = 0; i < mOwnedObjects.GetSize(); ++i) {
        const OwnedObject owned = mOwnedObjects[i];
        owned.mpDelete(owned.mpObject);
    }
    mOwnedObjects.Clear();
}

const Handle<PropertySet>& GameEngine::GetPrefsHandle()
{
    static const Handle<PropertySet> sEmpty;
    return spEngine ? spEngine->mhPrefs : sEmpty;
}

PropertySet* GameEngine::GetLoadedPrefs()
{
    if (!spEngine || !spEngine->mhPrefs.IsLoaded())
        return nullptr;
    return spEngine->mhPrefs.GetObject();
}

bool GameEngine::HasCommandLine()
{
    return spEngine && spEngine->mpCommandText && spEngine->mpCommandText[0] != '\0';
}

bool GameEngine::GetChoreFilterIncludesNonskeleton()
{
    return spEngine ? spEngine->mbChoreFilterIncludesNonskeleton : true;
}

void GameEngine::SetChoreFilterIncludesNonskeleton(bool on)
{
    if (spEngine)
        spEngine->mbChoreFilterIncludesNonskeleton = on;
}

int GameEngine::GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

void GameEngine::SetShutdownCallback(const String& functionName)
{
    ScriptRuntimeSeam::Get().SetShutdownCallback(functionName);
}

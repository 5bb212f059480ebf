/*
 * Sets up and tears down the engine object and gives static access to its parts through spEngine.
 * The constructor sets that pointer, and the getters of those parts test it, so without an engine
 * they return an empty, null or default value. Objects handed to AddOwnedObject wait in a list
 * until DeleteOwnedObjects runs, from the destructor at the latest.
 */
#include "shell/GameEngine.h"

#include <unistd.h>

#include "filesys/FileSysBase.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "shell/clock/FrameTimer.h"

GameEngine::GameEngine()
{
    spEngine = this;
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
    // The pointer stays set until here, so an owned object's destructor can still add to the list.
    // It is left alone when it already names another engine.
    if (spEngine == this)
        spEngine = nullptr;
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
    // May delete the object before returning, so the caller cannot count on it afterwards.
    if (!spEngine || !spEngine->mOwnedObjects.Add(OwnedObject{object, deleter}))
        deleter(object);
}

void GameEngine::DeleteOwnedObjects()
{
    // An object's destructor may add more; those are deleted in this pass too.
    for (int i = 0; i < mOwnedObjects.GetSize(); ++i) {
        // A copy, since an object added by the deleter can move the array's storage.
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
    // sysconf gives -1 on failure.
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

void GameEngine::SetShutdownCallback(const String& functionName)
{
    ScriptRuntimeSeam::Get().SetShutdownCallback(functionName);
}

// Activation, the two mapper lists and the handler objects.
#include "media/input/InputMapper.h"
#include "resource/HandleObjectInfo.h"
#include "script/ScriptManager.h"

InputMapper::MapperList InputMapper::sActivationList;
InputMapper::MapperList InputMapper::sActiveList;

void InputMapper::EnterList(MapperList& list, ListId id)
{
    list.PushBack(this);
    mListId = id;
}

// mListId must name the list that really holds the mapper, as Remove is called on that list alone.
// A mapper in no list is left as it is.
void InputMapper::LeaveList()
{
    if (mListId == eListNone)
        return;
    (mListId == eListActive ? sActiveList : sActivationList).Remove(this);
    mListId = eListNone;
}

void InputMapper::SetActive(bool on)
{
    // Repeated calls stop here, so each activation takes exactly one lock on the cache record and
    // each deactivation gives one back.
    if (on == mbActive)
        return;
    ReleaseFunctionRefs();
    mbActive = on;
    if (on) {
        if (mpObjectInfo)
            mpObjectInfo->ModifyLockCount(1);
        if (mListId != eListActivation) {
            LeaveList();
            EnterList(sActivationList, eListActivation);
        }
        return;
    }
    LeaveList();
    // Forgotten handlers would otherwise stay in the script state for good.
    ReleaseHandlers();
    if (mpObjectInfo)
        mpObjectInfo->ModifyLockCount(-1);
}

void InputMapper::AddHandler(int ref)
{
    // The set ignores a duplicate reference. The first handler activates the mapper; later ones
    // find it active.
    mHandlers.insert(ref);
    if (mHandlers.size() == 1)
        SetActive(true);
}

void InputMapper::RemoveHandler(int ref)
{
    if (mHandlers.erase(ref) == 0)
        return;
    // A -1 may sit in the set like other values but is never passed to ReleaseReference.
    if (ref != -1)
        ScriptManager::ReleaseReference(ref);
    // The reference has already left the set, so the ReleaseHandlers call inside SetActive cannot
    // release it again.
    if (mHandlers.empty())
        SetActive(false);
}

void InputMapper::ReleaseFunctionRefs()
{
    for (EventMapping& mapping : mMappedEvents) {
        if (mapping.mScriptFunctionRef != 0)
            ScriptManager::ReleaseReference(mapping.mScriptFunctionRef);
        // Zero marks the mapping as unresolved, which makes a second call harmless.
        mapping.mScriptFunctionRef = 0;
    }
}

void InputMapper::ReleaseHandlers()
{
    for (int ref : mHandlers)
        if (ref != -1)
            ScriptManager::ReleaseReference(ref);
    mHandlers.clear();
}

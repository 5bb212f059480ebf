// Activation, the two mapper lists and the handler objects.
#include "media/input/InputMapper.h"
#include "resource/HandleObjectInfo.h"
#include "script/ScriptManager.h"

InputMapper::MapperList InputMapper::sActivationList;
InputMapper::MapperList InputMapper::sActiveList;

void InputMapper::MapperList::Append(InputMapper* mapper, ListId id)
{
    mapper->mListId = id;
    mapper->mpPrevLink = mpTail;
    mapper->mpNextLink = nullptr;
    if (mpTail)
        mpTail->mpNextLink = mapper;
    else
        mpHead = mapper;
    mpTail = mapper;
    ++mCount;
}

void InputMapper::MapperList::Remove(InputMapper* mapper)
{
    if (mapper->mpPrevLink)
        mapper->mpPrevLink->mpNextLink = mapper->mpNextLink;
    else
        mpHead = mapper->mpNextLink;
    if (mapper->mpNextLink)
        mapper->mpNextLink->mpPrevLink = mapper->mpPrevLink;
    else
        mpTail = mapper->mpPrevLink;
    mapper->mpPrevLink = nullptr;
    mapper->mpNextLink = nullptr;
    mapper->mListId = eListNone;
    --mCount;
}

void InputMapper::SetActive(bool on)
{
    if (on == mbActive)
        return;
    ReleaseFunctionRefs();
    mbActive = on;
    if (mListId == eListActive)
        sActiveList.Remove(this);
    if (on) {
        if (mpObjectInfo)
            mpObjectInfo->ModifyLockCount(1);
        if (mListId != eListActivation)
            sActivationList.Append(this, eListActivation);
        return;
    }
    if (mListId == eListActivation)
        sActivationList.Remove(this);
    // Forgotten handlers would otherwise stay in the script state for good.
    ReleaseHandlers();
    if (mpObjectInfo)
        mpObjectInfo->ModifyLockCount(-1);
}

void InputMapper::AddHandler(int ref)
{
    mHandlers.insert(ref);
    if (mHandlers.size() == 1)
        SetActive(true);
}

void InputMapper::RemoveHandler(int ref)
{
    if (mHandlers.erase(ref) == 0)
        return;
    if (ref != -1)
        ScriptManager::ReleaseReference(ref);
    if (mHandlers.empty())
        SetActive(false);
}

void InputMapper::ReleaseFunctionRefs()
{
    for (EventMapping& mapping : mMappedEvents) {
        if (mapping.mScriptFunctionRef != 0)
            ScriptManager::ReleaseReference(mapping.mScriptFunctionRef);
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

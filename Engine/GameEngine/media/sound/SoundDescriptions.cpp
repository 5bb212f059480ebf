// The reflected faces of the sound resource and the playing sound: how the
// cache loads a SoundData (finding its file, opening nothing), what a chore
// does with one, and the lifecycle that lets a controller own a Sound.
#include "animation/chores/ChoreResource.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/resource/Animation.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "media/sound/Sound.h"
#include "media/sound/SoundData.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ResourceOperations.h"

namespace {

// Answers operations that need no work for a sound, so that their callers see success.
MetaOpResult Succeed(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// A missing file or a failed allocation still answers success, with mbLoaded left as it was; only
// a missing request fails. A caller has to look at mbLoaded to know whether there is an object.
MetaOpResult Load(void*, MetaClassDescription* description, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<LoadRequest*>(pUserData);
    if (!request)
        return eMetaOp_Fail;
    const String found = SoundData::FindSoundFile(request->mName);
    if (found.empty())
        return eMetaOp_Succeed;
    auto* data = static_cast<SoundData*>(description->New());
    if (!data)
        return eMetaOp_Succeed;
    // The name found, not the one asked for: a request for "door.wav" when only "door.aud" exists
    // stores "door.aud". The ending matters later, since ConstructSoundDataImpl chooses the
    // implementation by it.
    data->mName = found;
    request->mpObject = data;
    request->mbLoaded = true;
    return eMetaOp_Succeed;
}

// Uses the same search as Load, so a file found under another ending counts as existing.
MetaOpResult ExistsResource(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ExistsRequest*>(pUserData);
    if (request)
        request->mbExists = !SoundData::FindSoundFile(request->mName).empty();
    return eMetaOp_Succeed;
}

// Can open the file and wait for a stream's loader, because GetLength is called with its default
// argument. Once a length above 0 is known, the cached value is returned without opening.
MetaOpResult GetLengthOperation(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj && pUserData)
        *static_cast<float*>(pUserData) = static_cast<SoundData*>(pObj)->GetLength();
    return eMetaOp_Succeed;
}

// Writes 0 whatever the object is, so the caller's float is never left unset.
MetaOpResult WriteZeroLength(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData)
        *static_cast<float*>(pUserData) = 0.0f;
    return eMetaOp_Succeed;
}

// PlayOnAgent builds the sound's handle from the info stored here, so it has to be set before the
// data is played.
MetaOpResult SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    static_cast<SoundData*>(pObj)->mpHandleObjectInfo = static_cast<HandleObjectInfo*>(pUserData);
    return eMetaOp_Succeed;
}

// Adds this sound to the totals of a property set (a tool's statistics).
MetaOpResult Statistics(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* set = static_cast<PropertySet*>(pUserData);
    if (!pObj || !set)
        return eMetaOp_Fail;
    static const Symbol kCount("Number of Sounds");
    static const Symbol kLength("Sound Length");
    int count = 0;
    float length = 0.0f;
    // A key not yet in the set counts as 0. With 2 sounds and 3.5 seconds stored, a sound of 1.5
    // seconds leaves 3 and 5.0.
    if (const int* found = set->GetKeyValuePtr<int>(kCount, true))
        count = *found;
    if (const float* found = set->GetKeyValuePtr<float>(kLength, true))
        length = *found;
    set->SetKeyValue(kCount, count + 1, true);
    set->SetKeyValue(kLength, length + static_cast<SoundData*>(pObj)->GetLength(), true);
    return eMetaOp_Succeed;
}

} // namespace

MetaClassDescription* SoundData::DescribeMetaClass(MetaClassDescription* d)
{
    // Static because the entries are handed over by address and have to outlive this call. Each
    // operation needs a slot of its own; 0 to 10 are taken, which leaves one free.
    static MetaOperationDescription sOperations[12];
    d->mLifecycle = &MetaLifecycle<SoundData>::kTable;
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpLoad, &Load);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpExistsResource, &ExistsResource);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpGetLength, &GetLengthOperation);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpSetHandleObjectInfo, &SetHandleObjectInfo);
    d->InstallSpecializedOperation(&sOperations[4], eMetaOpPlayOnAgent, &Sound::PlayOnAgent);
    d->InstallSpecializedOperation(&sOperations[5], eMetaOpSetupChoreResource, &Succeed);
    d->InstallSpecializedOperation(&sOperations[6], eMetaOpLoadDependentResources, &Succeed);
    d->InstallSpecializedOperation(&sOperations[7], eMetaOpThirtyNine, &Statistics);
    d->InstallSpecializedOperation(&sOperations[8], eMetaOpSixteen, &Succeed);
    d->InstallSpecializedOperation(&sOperations[9], eMetaOpSeventeen, &Succeed);
    d->InstallSpecializedOperation(&sOperations[10], eMetaOpThirty, &WriteZeroLength);
    return d;
}

// Installs no operations: PlayOnAgent is a member of Sound but is registered on SoundData, since
// the object it is called with is the data.
MetaClassDescription* Sound::DescribeMetaClass(MetaClassDescription* d)
{
    d->mLifecycle = &MetaLifecycle<Sound>::kTable;
    return d;
}

// Starts a SoundData on an agent: makes a Sound, points it at the data and the agent's current
// controller, then attaches it to that controller. It fails without data, agent instance or
// controller, before anything is created.
MetaOpResult Sound::PlayOnAgent(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* data = static_cast<SoundData*>(pObj);
    auto* inst = static_cast<ChoreAgentInst*>(pUserData);
    if (!data || !inst || !inst->mpCurrentController)
        return eMetaOp_Fail;
    Ptr<PlaybackController> controller = inst->mpCurrentController;
    auto* sound = static_cast<Sound*>(GetMetaClassDescription<Sound>()->New());
    if (!sound)
        return eMetaOp_Fail;
    sound->SetSoundData(Handle<SoundData>(data->GetHandleObjectInfo()));
    sound->SetPlaybackController(controller);
    // The sound belongs to this function until the controller takes it, so a refusal has to delete
    // it here. After this point it must not be deleted here.
    if (!controller->AddObjDataAnonymous<Sound>(sound)) {
        GetMetaClassDescription<Sound>()->Delete(sound);
        return eMetaOp_Fail;
    }
    // The chore resource is optional: without one the sound still plays on the controller, but
    // gets no chore and no pitch or pan values. Both values are looked up by name and as floats in
    // the resource's control animation.
    if (ChoreResource* resource = inst->mpCurrentResource) {
        Animation& control = resource->GetControlAnimation();
        MetaClassDescription* floatType = GetMetaClassDescription<float>();
        sound->SetChoreValues(resource->GetChore(), control.FindValue(Symbol("pitch"), floatType).get(),
                              control.FindValue(Symbol("pan"), floatType).get());
    }
    return eMetaOp_Succeed;
}

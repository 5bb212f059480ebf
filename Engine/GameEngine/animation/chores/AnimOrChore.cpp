/*
 * Keeps an animation handle and a chore handle behind one interface, with the lock flag as the
 * state its methods share. The handles are changed here only while the pair is unlocked, so each
 * lock is given back to the record that received it. Queries try the animation first and fall
 * through to the chore. The static operations at the end adapt these methods to the meta system:
 * they cast the untyped object and user data, call the matching method and report a result code.
 * DescribeMetaClass registers them along with the two handle members.
 */
#include "animation/chores/AnimOrChore.h"

#include "core/console/ConsoleBase.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"

AnimOrChore::AnimOrChore(const AnimOrChore& other) : mhAnim(other.mhAnim), mhChore(other.mhChore)
{
    // mbLocked still has its default of false here, so Lock() does take effect, and by now both
    // handles are copied, so the new locks land on the records this pair refers to.
    if (other.mbLocked)
        Lock();
}

AnimOrChore& AnimOrChore::operator=(const AnimOrChore& other)
{
    // Without this test, assigning a locked pair to itself would clear the flag in Unlock(), and
    // the check of other.mbLocked below would then leave it unlocked.
    if (this == &other)
        return *this;
    // Must come before the handles change: ModifyLocks works on whatever records the handles name
    // now, so unlocking later would take a lock from the new records and leave the old ones
    // locked.
    Unlock();
    mhAnim = other.mhAnim;
    mhChore = other.mhChore;
    if (other.mbLocked)
        Lock();
    return *this;
}

AnimOrChore::~AnimOrChore()
{
    Unlock();
}

void AnimOrChore::ModifyLocks(int delta)
{
    // A handle without a record is skipped, so an empty or half-filled pair can be locked and
    // unlocked too.
    if (HandleObjectInfo* record = mhAnim.GetHandleObjectInfo())
        record->ModifyLockCount(delta);
    if (HandleObjectInfo* record = mhChore.GetHandleObjectInfo())
        record->ModifyLockCount(delta);
}

void AnimOrChore::Unlock()
{
    // The flag makes the call idempotent: Clear, the setters and the destructor may all call it,
    // yet a lock count goes down once per Lock().
    if (!mbLocked)
        return;
    ModifyLocks(-1);
    mbLocked = false;
}

void AnimOrChore::Lock()
{
    if (mbLocked)
        return;
    ModifyLocks(1);
    mbLocked = true;
}

void AnimOrChore::Clear()
{
    Unlock();
    mhAnim.Clear();
    mhChore.Clear();
}

void AnimOrChore::SetAnimation(const Handle<Animation>& animation)
{
    // The lock isn't taken again for the new animation: a pair that was locked ends up unlocked,
    // and the caller has to call Lock() if it still wants one. SetChore and SetName do the same.
    Unlock();
    mhChore.Clear();
    mhAnim = animation;
}

void AnimOrChore::SetChore(const Handle<Chore>& chore)
{
    Unlock();
    mhAnim.Clear();
    mhChore = chore;
}

void AnimOrChore::SetName(const String& name)
{
    // A name with any other extension, or none, therefore leaves the pair empty instead of keeping
    // the old value.
    Clear();
    const String extension = name.Extension();
    if (extension == "chore")
        mhChore = Handle<Chore>(name);
    else if (extension == "anm")
        mhAnim = Handle<Animation>(name);
}

const String& AnimOrChore::GetName() const
{
    if (!mhAnim.GetObjectName().empty())
        return mhAnim.GetObjectName();
    return mhChore.GetObjectName();
}

bool AnimOrChore::Load() const
{
    return mhAnim.GetObject() || mhChore.GetObject();
}

void* AnimOrChore::GetObject() const
{
    if (void* animation = mhAnim.GetObject())
        return animation;
    return mhChore.GetObject();
}

MetaClassDescription* AnimOrChore::GetObjectDescription() const
{
    return mhAnim.GetObject() ? GetMetaClassDescription<Animation>() : GetMetaClassDescription<Chore>();
}

float AnimOrChore::GetLength() const
{
    // An animation that is named but yields no object doesn't end the query; the chore is asked
    // next.
    if (const Animation* animation = mhAnim.GetObject())
        return animation->mLength;
    if (const Chore* chore = mhChore.GetObject())
        return chore->mLength;
    return 0.0f;
}

MetaOpResult AnimOrChore::MetaOperation_ConvertFrom(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData)
{
    auto* pair = static_cast<AnimOrChore*>(pObj);
    const auto* info = static_cast<const ConvertFromInfo*>(pUserData);
    if (pair && info && info->mpFromObject) {
        // The source type is compared by description, and this comparison alone justifies the cast
        // of the untyped pointer below it.
        if (info->mpFromObjDescription == GetMetaClassDescription<Handle<Animation>>()) {
            pair->SetAnimation(*static_cast<const Handle<Animation>*>(info->mpFromObject));
            return eMetaOp_Succeed;
        }
        if (info->mpFromObjDescription == GetMetaClassDescription<Handle<Chore>>()) {
            pair->SetChore(*static_cast<const Handle<Chore>*>(info->mpFromObject));
            return eMetaOp_Succeed;
        }
    }
    // Nothing else converts: the caller's own fallback decides.
    return eMetaOp_NotImplemented;
}

MetaOpResult AnimOrChore::MetaOperation_Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData)
{
    auto* request = static_cast<EquivalenceRequest*>(pUserData);
    if (!request)
        return eMetaOp_Succeed;
    const auto* other = static_cast<const AnimOrChore*>(request->mpOther);
    // A null other object counts as unequal; the operation itself still succeeds, since the answer
    // travels in mbEqual.
    request->mbEqual = other && static_cast<const AnimOrChore*>(pObj)->CompareNames(*other);
    return eMetaOp_Succeed;
}

MetaOpResult AnimOrChore::MetaOperation_FromString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
{
    if (!pUserData)
        return eMetaOp_Fail;
    // Succeeds whatever the name is: an unrecognised extension shows only as an empty pair.
    static_cast<AnimOrChore*>(pObj)->SetName(*static_cast<const String*>(pUserData));
    return eMetaOp_Succeed;
}

MetaOpResult AnimOrChore::MetaOperation_ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                 void* pUserData)
{
    if (!pUserData)
        return eMetaOp_Fail;
    *static_cast<String*>(pUserData) = static_cast<const AnimOrChore*>(pObj)->GetName();
    return eMetaOp_Succeed;
}

MetaOpResult AnimOrChore::MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription*,
                                                               MetaMemberDescription*, void* pUserData)
{
    auto* pair = static_cast<AnimOrChore*>(pObj);
    HandleBase* handle = nullptr;
    MetaClassDescription* handleType = nullptr;
    // The choice goes by name, so no object is loaded just to choose. If the pair held both
    // "walk.anm" and "talk.chore", only the dependencies of "walk.anm" would be requested.
    if (!pair->mhAnim.GetObjectName().empty()) {
        handle = &pair->mhAnim;
        handleType = GetMetaClassDescription<Handle<Animation>>();
    } else if (!pair->mhChore.GetObjectName().empty()) {
        handle = &pair->mhChore;
        handleType = GetMetaClassDescription<Handle<Chore>>();
    } else {
        // An empty pair depends on nothing, which counts as success and not as a failure to
        // report.
        return eMetaOp_Succeed;
    }
    const MetaOpResult result = PerformMetaOperation(handle, handleType, nullptr, eMetaOpLoadDependentResources,
                                                     &::MetaOperation_LoadDependentResources, pUserData);
    // Only an outright failure is printed; any other result goes back to the caller silently.
    if (result == eMetaOp_Fail)
        ConsolePrintf(0, nullptr, "\"%s\": Failed to load all dependant resources.\n", handle->GetObjectName().c_str());
    return result;
}

MetaOpResult AnimOrChore::MetaOperation_PreloadAtTime(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                      void* pUserData)
{
    const auto* pair = static_cast<const AnimOrChore*>(pObj);
    const float time = pUserData ? *static_cast<const float*>(pUserData) : 0.0f;
    // This choice goes by object, unlike the one by name in LoadDependentResources: GetObject may
    // load the animation, and the chore's handle is used when none comes.
    const HandleBase& inUse = pair->mhAnim.GetObject() ? static_cast<const HandleBase&>(pair->mhAnim)
                                                       : static_cast<const HandleBase&>(pair->mhChore);
    HandleObjectInfo* record = inUse.GetHandleObjectInfo();
    return record && record->PreloadAsync(time) ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaClassDescription* AnimOrChore::DescribeMetaClass(MetaClassDescription* d)
{
    // Static because the description is handed their addresses and goes on using them after this
    // call returns.
    static MetaMemberDescription sAnim, sChore;
    // One slot per operation installed below, indices 0 to 5; a further operation needs a larger
    // array and an index of its own.
    static MetaOperationDescription sOperations[6];
    d->mFlags |= eMetaClass_BuiltInValue;
    d->mLifecycle = &MetaLifecycle<AnimOrChore>::kTable;
    d->AddMember(&sAnim, "mhAnim", MetaMemberOffset(&AnimOrChore::mhAnim), 0,
                 &GetMetaClassDescription<Handle<Animation>>);
    d->AddMember(&sChore, "mhChore", MetaMemberOffset(&AnimOrChore::mhChore), 0,
                 &GetMetaClassDescription<Handle<Chore>>);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpConvertFrom, &MetaOperation_ConvertFrom);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpEquivalence, &MetaOperation_Equivalence);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpFromString, &MetaOperation_FromString);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpLoadDependentResources,
                                   &MetaOperation_LoadDependentResources);
    d->InstallSpecializedOperation(&sOperations[4], eMetaOpToString, &MetaOperation_ToString);
    d->InstallSpecializedOperation(&sOperations[5], eMetaOpPreloadAtTime, &MetaOperation_PreloadAtTime);
    return d;
}

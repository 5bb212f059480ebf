// Construction and deletion, playing and stopping, activity, contribution,
// priority and additive mix, scenes, locked resources and mixer entries.

#include "animation/controllers/PlaybackController.h"

#include "animation/mixing/AnimationMixerValueInfo.h"
#include "resource/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"

// Whole cache lines, so that with the pool's aligned blocks the fields the
// frame touches take two lines.
static_assert(sizeof(PlaybackController) % 64 == 0);

PlaybackController::PlaybackController()
{
    sControllers.PushBack(this);
}

PlaybackController::~PlaybackController()
{
    // Leaves the parent and the global list before anything is released, so code run by the
    // releases below cannot meet this controller on a walk.
    if (mpParent)
        RemoveChild(mpParent.get());
    Unlink();
    // Scripts that still hold the controller see a dead object from now on.
    if (mFlags & eScriptLocked)
        ScriptManager::ReleaseScriptObject(this);
    ReleaseResources();
    ClearObjData();
    mFadeCallbacks.Clear();
    mStateCallbacks.Clear();
    mCompletionCallbacks.Clear();
    mEndCallbacks.Clear();
    // Gives back the reference held on each child. A count that drops to 0 deletes nothing here;
    // the child waits for a deleting pass.
    for (PlaybackController* child : mChildren)
        if (child)
            child->ModifyRefCount(-1);
    mChildren.Clear();
    mpParent = nullptr;
    mScene.reset();
}

PlaybackController* PlaybackController::Create()
{
    return TypeBlockPool<PlaybackController>::New();
}

void PlaybackController::CallCallbacks(Callbacks& callbacks)
{
    // A count and not a flag, because callbacks can nest: a state callback that calls Stop on an
    // active controller takes it from 1 to 2 and back to 1, and IsDeletable stays false until the
    // outermost list is done.
    ++mBusy;
    callbacks.Call(this, GetMetaClassDescription<PlaybackController>());
    --mBusy;
}

// ---- playing ----

void PlaybackController::Play()
{
    // With a parent only ePlaying is set, since activity comes down from the parent. The state
    // callbacks run before eJustStarted is set and ePaused cleared, so they still see the old
    // values of both.
    if (!IsActive()) {
        mFlags |= ePlaying;
        if (!mpParent)
            SetActive(true, false);
        CallCallbacks(mStateCallbacks);
    }
    mFlags = (mFlags | eJustStarted) & ~ePaused;
}

void PlaybackController::Pause()
{
    // Play clears ePaused, so the flag has to be set after it.
    Play();
    mFlags |= eJustStarted | ePaused;
}

void PlaybackController::StopPlaying()
{
    // A second stop of an inactive root calls no state callbacks.
    if (!IsActive())
        return;
    mFlags &= ~ePlaying;
    // A child stays active while its parent is.
    if (!mpParent)
        SetActive(false, false);
    CallCallbacks(mStateCallbacks);
}

void PlaybackController::Stop()
{
    mFlags &= ~(eJustStarted | ePaused);
    StopPlaying();
}

void PlaybackController::SetPlaying(bool playing)
{
    // Unlike Play, this leaves eJustStarted and ePaused alone and calls the state callbacks even
    // when nothing changed; EnsurePlaying filters by activity first.
    if (playing)
        mFlags |= ePlaying;
    else
        mFlags &= ~ePlaying;
    if (!mpParent)
        SetActive(playing, false);
    CallCallbacks(mStateCallbacks);
}

void PlaybackController::EnsurePlaying(bool playing)
{
    if (IsActive() != playing)
        SetPlaying(playing);
}

void PlaybackController::Complete()
{
    StopPlaying();
    CallCallbacks(mCompletionCallbacks);
    // Set last, so during a first completion the callbacks do not see eDone yet.
    mFlags |= eDone;
}

void PlaybackController::End()
{
    // The end callbacks run before Complete deactivates anything.
    CallCallbacks(mEndCallbacks);
    Complete();
}

bool PlaybackController::IsPaused() const
{
    // Only the root's flag counts; ePaused on a child alone does not make it paused.
    return (Root()->mFlags & ePaused) != 0;
}

// ---- activity and contribution ----

void PlaybackController::SetActive(bool active, bool force)
{
    if (!force && IsActive() == active)
        return;
    if (active)
        mFlags |= eActive;
    else
        mFlags &= ~eActive;
    ForEachChild([active, force](PlaybackController* child) { child->SetActive(active, force); });
    // An inactive controller weighs 0 in the mixers but keeps its effective contribution, so one
    // at 0.5 goes to 0 and returns to 0.5 when activated again.
    SetActiveContribution(active ? mEffectiveContribution : 0.0f);
}

// Stores a new value and tells every mixer entry the old and the new one.
template <class T>
void PlaybackController::StoreAndTell(T& field, T value, void (AnimationMixerValueInfo::*tell)(T, T))
{
    if (value == field)
        return;
    // The field is stored first, so an entry that reads the controller while being told finds the
    // new value. The next entry is looked up after the call, so an entry must stay in the list
    // while it is told.
    const T old = field;
    field = value;
    for (AnimationMixerValueInfo* entry = mValueEntries.GetHead(); entry; entry = mValueEntries.Next(entry))
        (entry->*tell)(old, value);
}

void PlaybackController::SetActiveContribution(float contribution)
{
    StoreAndTell(mActiveContribution, contribution, &AnimationMixerValueInfo::OnActiveContributionChanged);
}

void PlaybackController::SetEffectiveContribution(float contribution, bool notify)
{
    if (contribution == mEffectiveContribution)
        return;
    mEffectiveContribution = contribution;
    // Children multiply their own contribution by the new value: if this becomes 0.5, a child with
    // 0.4 gets 0.2, and so on down the tree.
    ForEachChild([contribution, notify](PlaybackController* child) {
        child->SetEffectiveContribution(contribution * child->mContribution, notify);
    });
    // While inactive, only the effective value changes; SetActive passes it to the mixers later.
    if (notify && IsActive())
        SetActiveContribution(contribution);
}

void PlaybackController::ApplyContribution()
{
    SetEffectiveContribution(mpParent ? mContribution * mpParent->mEffectiveContribution : mContribution, true);
}

void PlaybackController::SetContribution(float contribution)
{
    mContribution = contribution;
    ApplyContribution();
}

void PlaybackController::SetPriority(int32_t priority)
{
    // Reaches this controller's own mixer entries only; unlike contribution, priority is not
    // handed down to children.
    StoreAndTell(mPriority, priority, &AnimationMixerValueInfo::OnPriorityChanged);
}

void PlaybackController::SetAdditiveMix(float mix)
{
    StoreAndTell(mAdditiveMix, mix, &AnimationMixerValueInfo::OnAdditiveMixChanged);
}

// ---- scenes ----

void PlaybackController::SetScene(Scene* scene)
{
    Root()->mScene = scene;
}

Scene* PlaybackController::GetScene()
{
    return Root()->mScene.get();
}

float PlaybackController::GetEffectiveTimeScale()
{
    // Reads this controller's own mScene, while SetScene stores at the root, so a child bound
    // through its root answers its plain mTimeScale.
    Scene* scene = mScene.get();
    return scene ? mTimeScale * scene->GetTimeScale() : mTimeScale;
}

// ---- locked resources and mixer entries ----

void PlaybackController::LockResource(HandleObjectInfo* resource)
{
    if (!resource)
        return;
    resource->ModifyLockCount(1);
    // When Add refuses the resource, the lock just taken is given back, so each entry stands for
    // exactly one lock and ReleaseResources can undo them one by one.
    if (!mLockedResources.Add(resource))
        resource->ModifyLockCount(-1);
}

void PlaybackController::ReleaseResources()
{
    for (HandleObjectInfo* resource : mLockedResources)
        resource->ModifyLockCount(-1);
    mLockedResources.Clear();
}

void PlaybackController::AddValueEntry(AnimationMixerValueInfo* entry)
{
    // A new entry is not told the current values here, only later changes.
    mValueEntries.PushBack(entry);
}

void PlaybackController::RemoveValueEntry(AnimationMixerValueInfo* entry)
{
    mValueEntries.Remove(entry);
}

// Construction and deletion, playing and stopping, activity, contribution,
// priority and additive mix, scenes, locked resources and mixer entries.

#include "animation/controllers/PlaybackController.h"

#include "animation/mixing/AnimationMixerValueInfo.h"
#include "resource/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"

PlaybackController::PlaybackController()
{
    sControllers.PushBack(this);
}

PlaybackController::~PlaybackController()
{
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
    mpNextSibling = nullptr;
    mpFirstChild = nullptr;
    mpParent = nullptr;
    mScene.reset();
}

PlaybackController* PlaybackController::Create()
{
    return TypeBlockPool<PlaybackController>::New();
}

void PlaybackController::CallCallbacks(Callbacks& callbacks)
{
    ++mBusy;
    callbacks.Call(this, GetMetaClassDescription<PlaybackController>());
    --mBusy;
}

// ---- playing ----

void PlaybackController::Play()
{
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
    Play();
    mFlags |= eJustStarted | ePaused;
}

void PlaybackController::StopPlaying()
{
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
    mFlags |= eDone;
}

void PlaybackController::End()
{
    CallCallbacks(mEndCallbacks);
    Complete();
}

bool PlaybackController::IsPaused() const
{
    const PlaybackController* root = this;
    while (root->mpParent)
        root = root->mpParent.get();
    return (root->mFlags & ePaused) != 0;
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
    for (PlaybackController* child = mpFirstChild.get(); child; child = child->mpNextSibling.get())
        child->SetActive(active, force);
    SetActiveContribution(active ? mEffectiveContribution : 0.0f);
}

void PlaybackController::SetActiveContribution(float contribution)
{
    if (contribution == mActiveContribution)
        return;
    const float old = mActiveContribution;
    mActiveContribution = contribution;
    for (AnimationMixerValueInfo* entry = mValueEntries.GetHead(); entry; entry = mValueEntries.Next(entry))
        entry->OnActiveContributionChanged(old, contribution);
}

void PlaybackController::SetEffectiveContribution(float contribution, bool notify)
{
    if (contribution == mEffectiveContribution)
        return;
    mEffectiveContribution = contribution;
    for (PlaybackController* child = mpFirstChild.get(); child; child = child->mpNextSibling.get())
        child->SetEffectiveContribution(contribution * child->mContribution, notify);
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
    if (priority == mPriority)
        return;
    const int32_t old = mPriority;
    mPriority = priority;
    for (AnimationMixerValueInfo* entry = mValueEntries.GetHead(); entry; entry = mValueEntries.Next(entry))
        entry->OnPriorityChanged(old, priority);
}

void PlaybackController::SetAdditiveMix(float mix)
{
    if (mix == mAdditiveMix)
        return;
    const float old = mAdditiveMix;
    mAdditiveMix = mix;
    for (AnimationMixerValueInfo* entry = mValueEntries.GetHead(); entry; entry = mValueEntries.Next(entry))
        entry->OnAdditiveMixChanged(old, mix);
}

// ---- scenes ----

void PlaybackController::SetScene(Scene* scene)
{
    GetRootController()->mScene = scene;
}

Scene* PlaybackController::GetScene()
{
    return GetRootController()->mScene.get();
}

float PlaybackController::GetEffectiveTimeScale()
{
    Scene* scene = mScene.get();
    return scene ? mTimeScale * scene->GetTimeScale() : mTimeScale;
}

// ---- locked resources and mixer entries ----

void PlaybackController::LockResource(HandleObjectInfo* resource)
{
    if (!resource)
        return;
    resource->ModifyLockCount(1);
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
    mValueEntries.PushBack(entry);
}

void PlaybackController::RemoveValueEntry(AnimationMixerValueInfo* entry)
{
    mValueEntries.Remove(entry);
}

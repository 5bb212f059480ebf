// Controller trees: parents, children and the roots they lead to.

#include "animation/controllers/PlaybackController.h"
#include "propertyset/CountedMethod1.h"

namespace {

// The callback a child leaves on its parent's completion callbacks: it holds
// the child and detaches it when the parent completes.
using ParentCompletion = Method1<PlaybackController, PlaybackController, Ptr<PlaybackController>>;

} // namespace

void PlaybackController::SetParent(const Ptr<PlaybackController>& parent)
{
    // A controller under itself would make its chain of parents endless.
    for (PlaybackController* above = parent.get(); above; above = above->mpParent.get())
        if (above == this)
            return;
    PlaybackController* p = parent.get();
    // Taken first: a parent that cannot hold another child leaves the tree as
    // it was. Given the same parent again, the child moves to the end.
    if (p && !p->mChildren.Add(this))
        return;
    if (mpParent)
        RemoveChild(mpParent.get());
    mpParent = parent;
    if (!p)
        return;
    ModifyRefCount(1); // the parent's hold
    p->mCompletionCallbacks.Add(new ParentCompletion(Ptr<PlaybackController>(this), &PlaybackController::RemoveChild));
    if (mFlags & eParentTime)
        SetSampleTime(p->mSampleTime);
    SetEffectiveContribution(mContribution * p->mEffectiveContribution, false);
    SetActive(p->IsActive(), true);
}

void PlaybackController::RemoveChild(PlaybackController* parent)
{
    if (!parent || parent != mpParent.get())
        return;
    for (FunctionBase* callback = parent->mCompletionCallbacks.GetHead(); callback;
         callback = Callbacks::Next(callback)) {
        auto* detach = dynamic_cast<ParentCompletion*>(callback);
        if (detach && detach->mOwner.get() == this && detach->mpFunction == &PlaybackController::RemoveChild) {
            parent->mCompletionCallbacks.Delete(callback);
            break;
        }
    }
    if (parent->mChildren.Remove(this))
        ModifyRefCount(-1);
    mpParent = nullptr;
    if (mFlags & eParentTime)
        SetSampleTime(mTime);
    // A root again: its own contribution, active while it plays itself.
    SetEffectiveContribution(mContribution, false);
    SetActive((mFlags & ePlaying) != 0, true);
}

PlaybackController* PlaybackController::Root() const
{
    const PlaybackController* root = this;
    while (root->mpParent)
        root = root->mpParent.get();
    return const_cast<PlaybackController*>(root);
}

Ptr<PlaybackController> PlaybackController::GetRootController()
{
    return Ptr<PlaybackController>(Root());
}

void PlaybackController::SyncTimeToParent()
{
    mFlags |= eParentTime;
    if (mpParent)
        SetSampleTime(mpParent->mSampleTime);
}

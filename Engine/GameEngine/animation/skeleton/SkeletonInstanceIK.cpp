// IK modules of an instance, and refreshing its bones from a skeleton.

#include "animation/controllers/PlaybackController.h"
#include "animation/seams/AnimationProceduralSeam.h"
#include "animation/skeleton/SkeletonIK.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "propertyset/CountedMethod1.h"

namespace {

// Left on a module's controller: completing it takes the modules off.
using RemoveIKOnCompletion = Method1<SkeletonInstance, PlaybackController, Ptr<SkeletonInstance>>;

} // namespace

IKSkeleton* SkeletonInstance::GetIKSkeleton()
{
    // Made on first request and tied back to this instance. While the seam returns null, the next
    // call tries again.
    if (!mpIKSkeleton) {
        mpIKSkeleton = AnimationProceduralSeam::Get().CreateIKSkeleton();
        if (mpIKSkeleton)
            mpIKSkeleton->SetSkeletonInstance(this);
    }
    return mpIKSkeleton;
}

void SkeletonInstance::AddIKModule(SkeletonIKModule* module)
{
    // A module sits in one list once.
    if (!module || module->mpLinkedTo)
        return;
    // Modules are appended at the tail, and Update walks the list from the head, so they run in
    // the order they were added.
    module->mpLinkedTo = this;
    module->mpPrevIK = mpLastIKModule;
    module->mpNextIK = nullptr;
    (mpLastIKModule ? mpLastIKModule->mpNextIK : mpFirstIKModule) = module;
    mpLastIKModule = module;
    ++mIKModuleCount;
    module->MarkBones(*this);
    // The callback takes the module off when its controller completes. Each module adds one of its
    // own, even when several share a controller.
    if (PlaybackController* controller = module->GetController())
        controller->mCompletionCallbacks.Add(
            new RemoveIKOnCompletion(Ptr<SkeletonInstance>(this), &SkeletonInstance::RemoveIKModule));
}

void SkeletonInstance::RemoveIKModule(PlaybackController* controller)
{
    bool removed = false;
    for (SkeletonIKModule* module = mpFirstIKModule; module;) {
        // Read before the module is unlinked, because unlinking clears its links.
        SkeletonIKModule* next = module->mpNextIK;
        if (module->GetController() == controller) {
            const RemoveIKOnCompletion match(Ptr<SkeletonInstance>(this), &SkeletonInstance::RemoveIKModule);
            // The callback is found by comparing it with an equal one built on the stack. Only one
            // is deleted per module: if two modules share the controller, each pass of the outer
            // loop takes one.
            for (FunctionBase* c = controller->mCompletionCallbacks.GetHead(); c; c = Callbacks::Next(c)) {
                if (c->IsEqual(&match)) {
                    controller->mCompletionCallbacks.Delete(c);
                    break;
                }
            }
            (module->mpPrevIK ? module->mpPrevIK->mpNextIK : mpFirstIKModule) = next;
            (next ? next->mpPrevIK : mpLastIKModule) = module->mpPrevIK;
            module->mpPrevIK = module->mpNextIK = nullptr;
            module->mpLinkedTo = nullptr;
            --mIKModuleCount;
            module->Detach();
            removed = true;
        }
        module = next;
    }
    if (!removed)
        return;
    // Two modules may have marked the same bone, so the marks can't be taken back for one module
    // alone. All are cleared, and the modules that remain mark their bones again below.
    for (int32_t i = 0; i < mNodes.GetSize(); ++i)
        mNodes[i].mNodeFlags &= ~SklNodeData::eNodeIK;
    if (!mpFirstIKModule) {
        // With the last module gone the IK skeleton goes too, and Update then skips its IK passes.
        delete mpIKSkeleton;
        mpIKSkeleton = nullptr;
        return;
    }
    for (SkeletonIKModule* module = mpFirstIKModule; module; module = module->mpNextIK)
        module->MarkBones(*this);
}

void SkeletonInstance::DetachIKModules()
{
    while (SkeletonIKModule* module = mpFirstIKModule) {
        if (PlaybackController* controller = module->GetController()) {
            // Going through RemoveIKModule also takes the completion callback off the controller.
            RemoveIKModule(controller);
            continue;
        }
        mpFirstIKModule = module->mpNextIK;
        module->mpPrevIK = module->mpNextIK = nullptr;
        module->mpLinkedTo = nullptr;
        module->Detach();
    }
    mpLastIKModule = nullptr;
    mIKModuleCount = 0;
}

void SkeletonInstance::ResetHomogeneousInfo(Handle<Skeleton> handle)
{
    Skeleton* skeleton = handle.GetObject();
    if (!skeleton)
        return;
    // Runs before the entries are read, since the mapping below depends on their bone length and
    // homogeneous rotation.
    skeleton->ComputeHomogeneousInfo();
    for (int32_t e = 0; e < skeleton->mEntries.GetSize(); ++e) {
        const Skeleton::Entry& entry = skeleton->mEntries[e];
        // Bones are matched by joint name and not by index, so the given skeleton may order its
        // entries differently. Entries without a bone here are skipped.
        SklNodeData* bone = FindNodeData(entry.mJointName);
        if (!bone)
            continue;
        bone->mRest = entry.mRestXform;
        // The flags are replaced and not merged, so a translation mode from an earlier binding
        // lasts only if the entry's flags carry it.
        bone->mNodeFlags = entry.mFlags.mFlags;
        bone->SetTranslationMapping(entry);
    }
}

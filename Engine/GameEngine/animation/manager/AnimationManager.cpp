// The manager's lifetime, its description, finding it and its controllers,
// taking controllers out, and the frame's update.

#include "animation/manager/AnimationManager.h"

#include <iterator>

#include "animation/controllers/PlaybackController.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "core/console/ConsoleBase.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/CountedMethod1.h"
#include "propertyset/PropertySet.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "shell/seams/ActingSeam.h"

namespace {

// The completion callback ApplyAnimation registers.
using Completion = Method1<AnimationManager, PlaybackController, Ptr<AnimationManager>>;

// The cast fails for a callback of any other type, so a method bound to another class answers
// false before its function is compared.
bool IsRemoveController(const FunctionBase& callback)
{
    auto* bound = dynamic_cast<const Completion*>(&callback);
    return bound && bound->mpFunction == &AnimationManager::RemoveController;
}

} // namespace

AnimationManager::List AnimationManager::sManagers;

AnimationManager::AnimationManager()
{
    // The null position appends, which keeps the list in creation order for UpdateAll.
    sManagers.Insert(nullptr, this);
}

AnimationManager::~AnimationManager()
{
    sManagers.Remove(this);
    RemoveAll();
    // What RemoveAll gave up on must not call back into a deleted manager.
    while (!mpControllers.empty()) {
        // This reference keeps the controller alive once the set has let go of it. Erasing before
        // RemoveController shortens the set on every pass, so this loop ends even for a controller
        // that RemoveAll could not end.
        Ptr<PlaybackController> controller = *mpControllers.begin();
        mpControllers.erase(mpControllers.begin());
        RemoveController(controller.get());
        RemoveCompletionCallbacks(controller.get(), true);
    }
    // The entries go last because RemoveController, called above, still walks both key sets.
    AnimatedPropertyValue::DeleteAll(mRuntimeKeys);
    AnimatedPropertyValue::DeleteAll(mTransientKeys);
}

MetaClassDescription* AnimationManager::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mpAgent", MetaMemberOffset(&AnimationManager::mpAgent), 0, &GetMetaClassDescription<Ptr<PtrBase>>},
        {"mpControllers", MetaMemberOffset(&AnimationManager::mpControllers), 0,
         &GetMetaClassDescription<Set<Ptr<PlaybackController>>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<AnimationManager>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

AnimationManager* AnimationManager::Find(Agent& agent)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<AnimationManager>(Symbol(), false) : nullptr;
}

AnimationManager* AnimationManager::FindOrCreate(const Ptr<Agent>& agent)
{
    Node* node = agent ? agent->GetNode() : nullptr;
    AnimationManager* manager = node ? node->GetObjData<AnimationManager>(Symbol(), true) : nullptr;
    // A manager just made by GetObjData has no agent yet; one that already has an agent keeps it.
    if (manager && !manager->mpAgent)
        manager->mpAgent = agent;
    return manager;
}

Ptr<PlaybackController> AnimationManager::FindController(Symbol name) const
{
    // A linear scan by name. It dereferences each element unchecked, so the set must hold no empty
    // reference; ApplyAnimation refuses an empty controller.
    for (const Ptr<PlaybackController>& controller : mpControllers)
        if (controller->mName == name)
            return controller;
    return Ptr<PlaybackController>();
}

PropertySet* AnimationManager::GetRuntimeProps() const
{
    return mpAgent ? mpAgent->GetRuntimeProps().GetObject() : nullptr;
}

PropertySet* AnimationManager::GetTransientProps() const
{
    return mpAgent ? &mpAgent->mAgentTransientProps : nullptr;
}

void AnimationManager::AddCompletionCallback(PlaybackController* controller)
{
    // Each application adds one callback, so a controller applied twice carries two until
    // RemoveController takes them all off.
    controller->mCompletionCallbacks.Add(
        new Completion(Ptr<AnimationManager>(this), &AnimationManager::RemoveController));
}

void AnimationManager::RemoveCompletionCallbacks(PlaybackController* controller, bool all)
{
    Callbacks& callbacks = controller->mCompletionCallbacks;
    for (FunctionBase* callback = callbacks.GetHead(); callback;) {
        // The successor is read before the delete, which would take the callback's link with it.
        FunctionBase* next = Callbacks::Next(callback);
        if (callback->GetTarget() == this && (all || IsRemoveController(*callback)))
            callbacks.Delete(callback);
        callback = next;
    }
}

void AnimationManager::RemoveController(PlaybackController* controller)
{
    if (!controller)
        return;
    // The set's reference may be the last: the controller outlives this call
    // (controllers are deleted by the frame's pass only).
    mpControllers.erase(Ptr<PlaybackController>(controller));
    // Without an agent there is no style module, skeleton or mesh to reach, but the key entries
    // below still give up the controller's contributions.
    if (mpAgent) {
        ActingSeam::Get().StyleRemoveController(*mpAgent, controller);
        if (SkeletonInstance* skeleton = SkeletonInstance::Find(*mpAgent))
            skeleton->RemoveValue(controller);
        if (Node* node = mpAgent->GetNode())
            if (auto* mesh = node->GetObjData<RenderObject_Mesh>(Symbol(), false))
                mesh->RemoveAnimatedValues(controller);
    }
    for (AnimatedPropertyValue& entry : mRuntimeKeys)
        entry.RemoveValue(controller);
    // Only the key leaves the property set; the emptied entry stays in mTransientKeys.
    // AddPropertyValue makes the key again before it reuses the entry.
    PropertySet* transient = GetTransientProps();
    for (AnimatedPropertyValue& entry : mTransientKeys) {
        // A key goes when its last animation leaves; one this controller
        // never animated stays, though no animation drives it.
        if (entry.RemoveValue(controller) && transient && entry.IsEmpty())
            transient->RemoveKey(entry.mKey);
    }
    RemoveCompletionCallbacks(controller, false);
}

void AnimationManager::RemoveAll()
{
    // Counts the rounds that did not shrink the set and is not reset by progress. With one
    // controller that will not end, ten rounds bring it to 10 and the eleventh, at 11, gives up.
    // Since only sizes are compared, a round that ends one controller while another is applied
    // counts as stalled too.
    int stalled = 0;
    while (!mpControllers.empty()) {
        const size_t before = mpControllers.size();
        // Held here because the completion run by End erases the set's reference.
        Ptr<PlaybackController> controller = *mpControllers.begin();
        controller->Stop();
        // Its completion runs RemoveController.
        controller->End();
        RemoveCompletionCallbacks(controller.get(), true);
        if (mpControllers.size() == before && ++stalled > kMaxStalledRemovals) {
            ConsolePrintf(2, nullptr, "Can't remove all animations!\n");
            return;
        }
    }
}

void AnimationManager::Update(uint32_t routes)
{
    Agent* agent = mpAgent.get();
    if (!agent)
        return;
    // A hidden agent skips only the pose; its textures and keys are still updated.
    if ((routes & eRouteSkeleton) && !agent->mbHidden)
        if (SkeletonInstance* skeleton = SkeletonInstance::Find(*agent))
            skeleton->Update();
    if (routes & eRouteMesh)
        if (Node* node = agent->GetNode())
            if (auto* mesh = node->GetObjData<RenderObject_Mesh>(Symbol(), false))
                mesh->UpdateAnimatedTextures();
    if (!(routes & eRouteProperties))
        return;
    PropertySet* runtime = GetRuntimeProps();
    if (!runtime)
        return;
    // Runtime keys are both read from and written to the runtime set. They go first, so the
    // transient keys below, which take their base from that set, are laid over this frame's
    // values.
    for (AnimatedPropertyValue& entry : mRuntimeKeys)
        entry.Update(*runtime, *runtime);
    if (PropertySet* transient = GetTransientProps())
        for (AnimatedPropertyValue& entry : mTransientKeys)
            entry.Update(*runtime, *transient);
}

void AnimationManager::UpdateAll(uint32_t routes)
{
    for (AnimationManager* manager = sManagers.GetHead(); manager;) {
        // Read before the update, so the walk does not depend on this manager's link afterwards.
        AnimationManager* next = List::Next(manager);
        manager->Update(routes);
        manager = next;
    }
}

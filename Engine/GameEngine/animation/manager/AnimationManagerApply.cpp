// Applying an animation: its variants, and each value handed to the part of
// the agent that consumes it.

#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/resource/Animation.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "propertyset/PropertySet.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "resource/Handle.h"
#include "resource/HandleObjectInfo.h"
#include "shell/seams/ActingSeam.h"
#include "shell/seams/NavigationSeam.h"

namespace {

// Both ends of each range are inclusive: kind 31 is still bound as a texture value, while 32 to 63
// match none of the kind tests in ApplyAnimation.
constexpr uint32_t kFirstTextureKind = 16;
constexpr uint32_t kLastTextureKind = 31;
constexpr uint32_t kFirstVertexKind = 64;
constexpr uint32_t kLastVertexKind = 96;

uint32_t KindOf(const AnimationValueInterfaceBase& value)
{
    // The shift leaves the top byte alone: flags 0x05100000 give kind 5, and the
    // transient-property bit is dropped.
    return value.mFlags >> AnimationValueInterfaceBase::kValueKindShift;
}

MeshAnimatedValue MeshValue(AnimationValueInterfaceBase& value)
{
    // The record carries the value's bare address and no reference, so the value must outlive its
    // binding to the mesh.
    MeshAnimatedValue mesh;
    mesh.mpValue = &value;
    mesh.mName = value.mName;
    mesh.mKind = int(KindOf(value));
    mesh.mpValueType = value.GetValueType();
    return mesh;
}

RenderObject_Mesh* FindMesh(Agent& agent)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<RenderObject_Mesh>(Symbol(), false) : nullptr;
}

} // namespace

void AnimationManager::ApplyAnimation(const Ptr<PlaybackController>& controller, const Ptr<Animation>& animation,
                                      uint32_t routes)
{
    Agent* agent = mpAgent.get();
    if (!controller || !animation || !agent)
        return;
    // A controller that already belongs to a scene keeps it.
    if (!controller->GetScene())
        controller->SetScene(agent->GetScene());
    Set<Ptr<Animation>> animations;
    CollectVariants(controller.get(), animation, animations);

    // Parts the agent lacks are not made here: their routes close.
    SkeletonInstance* skeleton = (routes & eRouteSkeleton) ? SkeletonInstance::Find(*agent) : nullptr;
    RenderObject_Mesh* mesh = (routes & eRouteMesh) ? FindMesh(*agent) : nullptr;
    // The mover is asked only when its route is open, and its answer decides whether placement
    // values are passed to it below.
    const bool mover = (routes & eRouteMover) && NavigationSeam::Get().MoverAddController(*agent, controller.get());

    for (const Ptr<Animation>& each : animations) {
        // Repeated for each animation without effect after the first, as a set holds the
        // controller once. CollectVariants puts in at least the animation itself, so the
        // controller is always inserted.
        mpControllers.insert(controller);
        if (HandleObjectInfo* record = each->GetHandleObjectInfo())
            controller->LockResource(record);
        for (const Ptr<AnimationValueInterfaceBase>& held : each->mValues) {
            AnimationValueInterfaceBase* value = held.get();
            if (!value)
                continue;
            // A style key that another chore drives stays with that chore.
            if ((value->mFlags & eValueStyle) &&
                !ActingSeam::Get().StyleAddAnimatedValue(*agent, controller.get(), value))
                continue;
            // The kinds tested below do not overlap, so a value reaches at most one of these
            // consumers. A style value that was accepted above still goes on to its kind's
            // consumer.
            const uint32_t kind = KindOf(*value);
            if (skeleton && (kind == kKindBone || kind == kKindPose))
                skeleton->AddValue(controller.get(), value);
            if (mover && kind == kKindPlacement)
                NavigationSeam::Get().MoverAddValue(*agent, controller.get(), value);
            if (mesh && kind >= kFirstTextureKind && kind <= kLastTextureKind)
                mesh->BindTextureAnimation(MeshValue(*value), controller.get());
            if (mesh && kind >= kFirstVertexKind && kind <= kLastVertexKind)
                mesh->BindVertexAnimation(MeshValue(*value), controller.get());
            if ((routes & eRouteProperties) && kind == kKindProperty)
                AddPropertyValue(controller.get(), value);
        }
    }
    // Registered once per application, after the loop and even if no value found a consumer,
    // because the controller is in mpControllers by now and its completion must take it out.
    AddCompletionCallback(controller.get());
}

void AnimationManager::CollectVariants(PlaybackController* controller, const Ptr<Animation>& animation,
                                       Set<Ptr<Animation>>& out)
{
    if (!animation)
        return;
    // The animation itself goes in before any early return, so a caller gets it even when there
    // are no variants to look for.
    out.insert(animation);
    HandleObjectInfo* record = animation->GetHandleObjectInfo();
    if (!record || mAnimationSet.empty())
        return;
    // "hero_walk.anm" with the prefix "guard" gives "guard_walk.anm".
    const String& name = record->mObjectName;
    // The tail keeps its underscore. A name without one is used whole: "walk.anm" with the prefix
    // "guard" gives "guardwalk.anm".
    const size_t cut = name.find('_');
    const String tail = cut == String::npos ? name : name.substr(cut);
    for (const String& prefix : mAnimationSet) {
        const String candidate = prefix + tail;
        // A prefix that rebuilds the animation's own name would only find the same animation
        // again.
        if (Symbol(candidate) == animation->mName)
            continue;
        Handle<Animation> variant(candidate);
        // A prefix need not have a file for every animation; a variant that gives no object is
        // skipped.
        Animation* loaded = variant.GetObject();
        if (!loaded)
            continue;
        if (controller)
            controller->LockResource(variant.GetHandleObjectInfo());
        out.insert(Ptr<Animation>(loaded));
    }
}

void AnimationManager::AddPropertyValue(PlaybackController* controller, AnimationValueInterfaceBase* value)
{
    // Dereferenced unchecked: ApplyAnimation, the caller, has already returned if there is no
    // agent.
    Agent& agent = *mpAgent;
    PropertySet* props = agent.GetAgentProps().GetObject();
    if (!props)
        return;
    const Symbol key = value->mName;
    if (!props->ExistKey(key, true)) {
        // Setting up the meshes can add keys (texture and material keys).
        RenderObject_Mesh* mesh = FindMesh(agent);
        if (!mesh)
            return;
        // The key is looked up again afterwards, and the value is dropped if preparing the meshes
        // did not add it.
        mesh->PrepareInstances();
        if (!props->ExistKey(key, true))
            return;
    }
    // A value of another type than the key's would be written over it.
    if (props->GetKeyMetaClassDescription(key) != value->GetValueType())
        return;
    const bool transient = (value->mFlags & eValueTransientProperty) != 0;
    PropertySet* target = transient ? GetTransientProps() : GetRuntimeProps();
    if (!target)
        return;
    AnimatedPropertyValue::KeySet& keys = transient ? mTransientKeys : mRuntimeKeys;
    // Only the target's own keys count here, so a key it merely inherits still gets a local copy
    // to be written to.
    if (!target->FindLocalKey(key))
        target->CreateKeyCopy(key);
    // One entry serves all controllers that animate the key, so their values meet in one mixer.
    // The runtime and transient sets are searched separately, and the same key can have an entry
    // in each.
    AnimatedPropertyValue* entry = AnimatedPropertyValue::Find(keys, key);
    if (!entry) {
        entry = AnimatedPropertyValue::Create(key, value->GetValueType(), *target);
        if (!entry)
            return;
        // The set owns the entry from here on. The insertion cannot meet a duplicate, since Find
        // has just found none.
        keys.insert_unique(*entry);
    }
    entry->AddValue(controller, value);
}

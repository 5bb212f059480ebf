#pragma once

#include <cstdint>

#include "animation/manager/AnimatedPropertyValue.h"
#include "containers/Set.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "resource/Ptr.h"
#include "scene/agents/Agent.h"

class Animation;
class PlaybackController;
class PropertySet;

// How animations act on one agent: applying an animation with a playback
// controller hands each of its values to the part of the agent that consumes
// it (the skeleton instance, the mover, the mesh object, the style module or
// a property key), and the controller's completion takes them all out again.
// Property keys are the manager's own: one mixer per animated key of the
// runtime or transient set, written once a frame when the mixed value
// changes.
//
// The manager is object data of the agent's node under the empty name (it
// dies with the agent's modules) and stands in one global list, in creation
// order, which UpdateAll walks. Main thread only.
class AnimationManager : public ListNode<AnimationManager, 0> {
public:
    // Route bits: which parts of the agent an application or update reaches.
    enum : uint32_t {
        eRouteSkeleton = 0x1,
        eRouteMover = 0x2,
        eRouteMesh = 0x4,
        eRouteProperties = 0x8,
        eRouteAll = 0xFFFFFFFFu,
    };
    // Value kinds (the top byte of a value's flags) and flags the routes read.
    static constexpr uint32_t kKindBone = 3;
    static constexpr uint32_t kKindPlacement = 4;
    static constexpr uint32_t kKindProperty = 5;
    static constexpr uint32_t kKindPose = 8;
    static constexpr uint32_t eValueStyle = 0x1000;
    static constexpr uint32_t eValueTransientProperty = 0x100000;
    // A controller that survives this many rounds of RemoveAll is given up.
    static constexpr int kMaxStalledRemovals = 10;

    AnimationManager();
    // Leaves the global list, ends every applied controller and deletes the
    // key entries; a controller that would not end is unbound all the same.
    ~AnimationManager();
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;

    // The agent's manager; null when it has none.
    static AnimationManager* Find(Agent& agent);
    // The agent's manager, made and attached on first use; null without a
    // node or when none can be made.
    static AnimationManager* FindOrCreate(const Ptr<Agent>& agent);

    // Binds the animation and its variants to the agent through the
    // controller, on the routes given (callers pass eRouteAll); the
    // controller's completion unbinds them.
    void ApplyAnimation(const Ptr<PlaybackController>& controller, const Ptr<Animation>& animation, uint32_t routes);
    // The animation and those of its variants that load (each locked on the
    // controller) into `out`.
    void CollectVariants(PlaybackController* controller, const Ptr<Animation>& animation, Set<Ptr<Animation>>& out);
    // Takes every contribution of the controller out of the agent; also the
    // completion callback ApplyAnimation registers.
    void RemoveController(PlaybackController* controller);
    // Ends every applied controller. Gives up, with a console line, when
    // ending them stops making progress; those stay applied.
    void RemoveAll();
    // The first applied controller of that name, in the set's order; empty
    // when none.
    Ptr<PlaybackController> FindController(Symbol name) const;

    // The frame's work for this manager on the routes given: the skeleton's
    // pose, the mesh's animated textures, the animated keys.
    void Update(uint32_t routes);
    // Update on every manager, in creation order.
    static void UpdateAll(uint32_t routes);
    static AnimationManager* GetFirst() { return sManagers.GetHead(); }
    static int GetCount() { return sManagers.GetCount(); }

    static const char* GetMetaTypeName() { return "AnimationManager"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
    // Name prefixes of the agent's animation variants.
    Set<String> mAnimationSet;
    Set<Ptr<PlaybackController>> mpControllers;
    AnimatedPropertyValue::KeySet mRuntimeKeys;
    AnimatedPropertyValue::KeySet mTransientKeys;

private:
    using List = LinkedList<AnimationManager, 0>;

    // The route of a kind-5 value: its key's entry, made when needed.
    void AddPropertyValue(PlaybackController* controller, AnimationValueInterfaceBase* value);
    void AddCompletionCallback(PlaybackController* controller);
    // Takes the callbacks bound to this manager off the controller's
    // completion callbacks; `all` takes every one whose target is this
    // manager, else only those bound to RemoveController.
    void RemoveCompletionCallbacks(PlaybackController* controller, bool all);
    PropertySet* GetRuntimeProps() const;
    PropertySet* GetTransientProps() const;

    static List sManagers;
};

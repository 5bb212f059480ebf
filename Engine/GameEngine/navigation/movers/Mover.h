#pragma once

#include <cstdint>

#include "animvalues/ComputedValue.h"
#include "containers/Set.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/math/Transform.h"
#include "resource/Ptr.h"

class Agent;
class AnimationMixerBase;
class AnimationValueInterfaceBase;
class MetaClassDescription;
class PlaybackController;

// Places an agent: the "absoluteNode" values (where it is) and "relativeNode"
// values (how fast it moves, per second in its own frame) of the animations
// applied to it are mixed by priority, and once a frame the result is written
// into the local transform of the agent's root node. Something else moving the
// node between two updates is noticed and continued from.
//
// Object data of the agent's root node under the empty name; every mover
// stands in one global list in creation order, which UpdateAll walks. Holds
// the controllers that contributed until they complete. Main thread only.
class Mover : public ListNode<Mover, 0> {
public:
    enum : uint32_t { eDisabled = 0x4 };
    // "absoluteNode" values with this bit displace the agent without moving
    // what the mover accumulates.
    static constexpr uint32_t kOverlayValue = 0x100000;

    // Appended to the global list.
    Mover();
    // Takes every controller's values out, deletes the mixers, leaves the list.
    ~Mover();
    Mover(const Mover&) = delete;
    Mover& operator=(const Mover&) = delete;

    // The agent's mover, or null.
    static Mover* Find(const Agent& agent);
    // The agent's mover, made and given the agent on first use; null without
    // a node.
    static Mover* FindOrCreate(const Ptr<Agent>& agent);

    void SetAgent(const Ptr<Agent>& agent);
    // Once per applied animation: the controller is held until it completes,
    // and its completion takes its values out of the mixers.
    void AddController(const Ptr<PlaybackController>& controller);
    // A placement value of the controller. Values of another type than
    // Transform or of another name are ignored; answers true either way.
    bool AddValue(PlaybackController* controller, AnimationValueInterfaceBase* value);
    void OnControllerCompleted(PlaybackController* controller);

    // A disabled mover writes nothing; enabled again it continues from
    // wherever the node is.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return (mFlags & eDisabled) == 0; }

    // One step of `delta` seconds of frame time (which holds the global time
    // scale once already); the global and the scene's time scales apply.
    // Also called by whatever must see the agent placed before the pass.
    void Update(float delta);
    // Update for one that must be placed before the pass (a navigation
    // camera's target); the pass then leaves this mover alone once, so it
    // moves once a frame.
    void UpdateEarly(float delta);
    // Update for every mover, oldest first.
    static void UpdateAll(float delta);
    static int GetCount() { return sMovers.GetCount(); }

    // `base` with a mixed record laid over it: the translation moves toward
    // the value by the position weight and the rotation by the rotation
    // weight, then the additive part is applied in the frame reached.
    static Transform Blend(const Transform& base, const ComputedValue<Transform>& record);

    static const char* GetMetaTypeName() { return "Mover"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    uint32_t mFlags = 0;
    Ptr<Agent> mpAgent;
    Transform mLastTransform;
    Transform mCurrentTransform;
    AnimationMixerBase* mpAbsoluteMixer = nullptr;        // owned
    AnimationMixerBase* mpAbsoluteOverlayMixer = nullptr; // owned
    AnimationMixerBase* mpRelativeMixer = nullptr;        // owned
    Set<Ptr<PlaybackController>> mControllers;
    bool mbUpdatedEarly = false;

private:
    using List = LinkedList<Mover, 0>;

    // The mixer of `slot`, made on first need; null when none can be made.
    AnimationMixerBase* MixerFor(AnimationMixerBase*& slot, const char* name, uint32_t flags);
    void RemoveControllerValues(PlaybackController* controller);

    static inline List sMovers;
};

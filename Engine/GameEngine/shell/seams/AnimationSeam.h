#pragma once

#include <cstdint>

#include "containers/Callbacks.h"
#include "core/math/Transform.h"
#include "core/object/FunctionBase.h"
#include "core/seams/Seam.h"
#include "core/text/Symbol.h"

class Agent;
class HandleObjectInfo;
class MetaClassDescription;
class Node;
class PlaybackController;
class Scene;

// Animation playback: playback controllers, chores, animation managers,
// skeletons and the values scripts hold (`AnimOrChore`): what the shell, the
// script runtime and the scenes need of it. The stand-in knows no controller,
// chore or skeleton. Main thread only. The animation library also adds its
// mixers (CreateAnimationMixer) to the value types when it is installed.
class AnimationSeam : public Seam<AnimationSeam> {
public:
    // ---- the frame, start-up and shutdown ----
    // Advances every playback controller; runs also in frames whose delta is 0.
    // Seconds: the frame delta and the measured time before clamping.
    virtual void UpdateAll(float /*delta*/, float /*rawDelta*/) {}
    virtual void EndAll() {}
    // Deletes the controllers nobody references (also at the script
    // runtime's shutdown).
    virtual void DeleteUnreferenced() {}
    // Sets `flag` on the root controller of every controller in the global
    // list (a resume sets 0x100000).
    virtual void SetFlagOnRootControllers(uint32_t /*flag*/) {}

    virtual void ChoreInstUpdateAll() {}
    // The animation managers' frame work on the routes whose bits `mode`
    // sets; the frame passes -2, every route but the skeletons' (bit 1): the
    // renderer poses skeletons as it draws them.
    virtual void AnimationManagerUpdateAll(int /*mode*/) {}
    // Start-up: every entry of the mixing-weight table back to 1.0.
    virtual void ResetUnitWeights() {}

    // ---- playback controllers a script thread waits on ----
    // Controllers given here are never null.
    // The description of `PlaybackController`; null while no such type exists
    // (a controller value is then pushed like any engine object).
    virtual MetaClassDescription* GetPlaybackControllerDescription() { return nullptr; }
    // The reference count a waiting thread holds.
    virtual void PlaybackControllerModifyRefCount(PlaybackController*, int /*delta*/) {}
    // Appends to the controller's end callbacks, which own the callback from
    // then on. The stand-in has no controllers and lets it go.
    virtual void PlaybackControllerAddEndCallback(PlaybackController*, FunctionBase* callback)
    {
        Callbacks::DeleteIfOwned(callback);
    }
    // Removes and deletes the first end callback that IsEqual to `callback`;
    // nothing when none is.
    virtual void PlaybackControllerRemoveEndCallback(PlaybackController*, const FunctionBase& /*callback*/) {}
    // The controller's length and current time in seconds (`mLength`,
    // `GetTime`); the stand-in's are 0.
    virtual float PlaybackControllerGetLength(PlaybackController*) { return 0.0f; }
    virtual float PlaybackControllerGetTime(PlaybackController*) { return 0.0f; }
    // The top of the controller's chain of parents (itself when it has none).
    virtual PlaybackController* PlaybackControllerGetRoot(PlaybackController* controller) { return controller; }
    virtual void PlaybackControllerSetTime(PlaybackController*, float /*time*/) {}
    // ORs the flags into the controller's.
    virtual void PlaybackControllerSetFlags(PlaybackController*, uint32_t /*flags*/) {}
    // Sets the flags on every playback controller whose scene
    // (`PlaybackController::GetScene`) is the given one ("Scene Time Scale").
    virtual void PlaybackControllerSetFlagsOfScene(Scene&, uint32_t /*flags*/) {}

    // ---- `AnimOrChore` values as scripts see them ----
    // The description of `AnimOrChore`; null while no such type exists (such
    // values are then pushed and stored like any other engine object).
    virtual MetaClassDescription* GetAnimOrChoreDescription() { return nullptr; }
    // The cache record a script sees for the value: the chore's when its
    // handle is set and its object loaded or loadable now, else the
    // animation's under the same rule, else null. Loads on demand.
    virtual HandleObjectInfo* AnimOrChoreGetRecord(void* /*value*/) { return nullptr; }
    // `AnimOrChore::SetAnimation` or `SetChore` by the record's resource
    // type; false, with the value unchanged, for any other record (a table
    // written to such a key stores nothing).
    virtual bool AnimOrChoreSetFromRecord(void* /*value*/, HandleObjectInfo* /*record*/) { return false; }

    // ---- the agent's skeleton (`SkeletonInstance`, object data of its root node) ----
    // A bone of the skeleton: its node (a node of the agent's own tree) and
    // the bone's stored skeleton transform.
    struct Bone {
        Node* mpNode = nullptr;
        Transform mSkeletonTransform;
    };
    // `SkeletonInstance::FindNodeData` on the skeleton of the agent's root
    // node: false when the agent has no skeleton or no bone of that name.
    virtual bool SkeletonInstanceFindNodeData(Agent&, Symbol /*bone*/, Bone& /*out*/) { return false; }

    // ---- mixers of handle values ----
    // Operation 7 of a handle type: a new mixer of handle values for the
    // handle type's description, owned by the caller; null when there is none.
    virtual void* CreateHandleMixer(MetaClassDescription* /*handleType*/) { return nullptr; }
};

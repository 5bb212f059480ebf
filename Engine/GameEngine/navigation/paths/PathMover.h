#pragma once

#include "animation/resource/Animation.h"
#include "animvalues/singles/SingleValue.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class Agent;
class Path;
class PathTo;
class PlaybackController;
class WalkBoxes;

// Walks one agent along a path found on the walk boxes. It never writes the
// agent's node: it is an animation of one constant, "absoluteNode", applied
// to the agent on the path-mover controller, so the agent's mover places the
// agent; each frame (as a periodic object, after the movers' pass) it writes
// the point reached and a rotation easing toward the path's direction. The
// controller stands for the walk: scripts wait on it, and it ends when the
// walk ends or is stopped. The forward speed comes from the walk animator's
// forward animation ("relativeNode"), sampled on a looping clock of its own;
// without one the agent walks at 1 unit a second.
//
// Object data of the agent's root node under the empty name, made by the
// first path request. Main thread only.
class PathMover : public Animation, public Periodic {
public:
    static constexpr float kDefaultSpeed = 1.0f;
    static constexpr float kDefaultScale = 1.0f;
    static constexpr float kLookAhead = 0.01f;
    static constexpr float kTinyLength = 1e-20f;
    static constexpr uint32_t kControllerFlags = 0x40000;

    PathMover();
    // Leaves the walk animator's callbacks, ends the walk.
    ~PathMover() override;
    PathMover(const PathMover&) = delete;
    PathMover& operator=(const PathMover&) = delete;

    // The agent's mover, made and attached when `create` is set; null without
    // a node.
    static PathMover* Find(Agent& agent, bool create);

    void SetAgent(const Ptr<Agent>& agent);
    // Starts a walk to `destination`: the path-mover controller, or null
    // when no walk started (no walk boxes, pathing off, no path).
    Ptr<PlaybackController> PathToPos(const Vector3& destination);
    // Ends the current path (adding what was walked to "Distance Traveled")
    // and installs `path`; null ends the walk and its controller.
    void SetPath(Path* path);
    void SetForwardAnimation(Ptr<Animation> animation);
    void Update() override;

    bool IsPathing() const;
    Path* GetPath() const { return mpPath; }
    Ptr<PlaybackController> GetController() const { return mpController; }
    float GetPathDistanceRemaining() const;
    // The walk boxes PathToPos would use: the agent's "Walk Animator - Walk
    // Boxes", else its scene's; null when neither loads.
    static WalkBoxes* ChooseWalkBoxes(Agent& agent, Handle<WalkBoxes>* handle = nullptr);

    MetaClassDescription* GetMetaClassDescription() override;
    static const char* GetMetaTypeName() { return "PathMover"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
    Path* mpPath = nullptr; // owned
    bool mbHasWalkAnimator = false;
    Ptr<Animation> mpForwardAnimation;
    Ptr<PlaybackController> mpController;
    PathTo* mpPathTo = nullptr;
    bool mbRun = false;
    float mScale = kDefaultScale;
    float mSpeed = 5.0f;
    float mDistanceAlongPath = 0.0f;
    float mMaxDistanceToTravel = 100000.0f;
    Quaternion mFacingRot;
    SingleValue<Transform>* mpAbsoluteValue = nullptr; // in mValues
    Ptr<PlaybackController> mpForwardController;
    AnimationValueInterfaceBase* mpForwardVelocity = nullptr;

private:
    // Writes the point at the walked distance and the eased facing.
    void UpdateTransform();
    void EndForwardController();
};

#pragma once

#include <cstdint>

#include "core/math/Vector3.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class Agent;
class MetaClassDescription;

namespace Physics {

// Ends of a movement.
enum : int {
    eModeTime = 0,    // when the duration has passed
    eModeStopped = 1, // when the agent moved at most 0.01 in one update
};

// One agent's ballistic movement: from the start of the current arc with a
// velocity and a constant acceleration, optionally bouncing on the plane
// y = 0. Object data of the agent's node under the empty name, made by the
// start functions (Physics.h), updated once a frame among the periodic
// objects. Times are scaled by the agent's scene time scale.
//
// A done movement calls the done-moving callbacks in its own update and is
// deleted by the Manager later in the same frame. A callback may stop or
// restart any movement, this one too: the update reads nothing of the state
// once it has called back, and the periodic walk moves past a deleted state.
// Main thread only.
class State : public Periodic {
public:
    State();
    // Takes the agent off the moving list, without calling back.
    ~State() override;

    // Fills every field for a movement that starts now at the node's position.
    void Start(const Ptr<Agent>& agent, const Vector3& start, const Vector3& velocity, const Vector3& acceleration,
               int mode, float duration, bool apply, bool ground, float bounce);
    void Update() override;
    // The position at `t` seconds of the current arc.
    void ComputePosition(float t);
    // The next contact with the ground, or at a contact the bounce and the
    // contact after it; ground handling ends when there is none.
    void SolveGroundContact(bool atContact);
    // The node's local position follows the computed one.
    void ApplyPosition();

    static const char* GetMetaTypeName() { return "Physics::State"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
    Vector3 mStart;
    Vector3 mPosition;
    Vector3 mVelocity;
    Vector3 mAcceleration;
    int mMode = eModeTime;
    float mBounce = 0.0f;
    float mDuration = 0.0f;
    float mStartTime = 0.0f;
    float mLastTime = 0.0f;
    float mElapsed = 0.0f;
    float mTimeToContact = -1.0f;
    float mArcTime = 0.0f;
    bool mbApply = false;
    bool mbGround = false;
    bool mbDone = false;
    // The callbacks were called for this movement: a callback that stops it
    // again (or stops all) does not call them a second time.
    bool mbNotified = false;
    // Tells a movement from the one that replaced it at the same address.
    uint64_t mSerial = 0;
};

// Deletes the done movements after all states were updated; being older than
// every state, the periodic walk reaches it last. One exists while the
// navigation library is installed.
class Manager : public Periodic {
public:
    void Update() override;
};

// Calls the done-moving callbacks with the agent's name, once per movement.
// The state may be gone when this returns.
void NotifyDoneMoving(State& state);

} // namespace Physics

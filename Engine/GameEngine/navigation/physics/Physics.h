#pragma once

#include "containers/Callbacks.h"
#include "containers/DCArray.h"
#include "core/math/Vector3.h"
#include "resource/Ptr.h"

class Agent;

// Scripts move agents along simple ballistic paths (physics/PhysicsState.h):
// to or through a point in a time or at a speed, or with a velocity and an
// acceleration, and are told when each movement ends. Positions are the
// agent node's local ones. A movement started for an agent replaces its old
// one silently.
//
// A duration of 0 places the agent at the target at once and ends at the next
// update; a negative or non-finite duration, speed or vector prints one
// "ScriptError" line and starts nothing (the agent's movement, if any, goes
// on). Main thread only.
namespace Physics {

// Gravity on y, and half of it in the launch speed.
constexpr float kGravity = -9.8f;
constexpr float kHalfGravity = 4.9f;
// Squared distance below which an agent is at its target.
constexpr float kAtTargetSquared = 1e-8f;

// The agents that have a state, in start order; an agent is listed exactly
// when its node has a state.
DCArray<Ptr<Agent>>& GetMovingAgents();
// Called with the agent's name (a String) whenever a movement ends on its own
// or is stopped with notification; only ever appended to, cleared at exit.
Callbacks& GetDoneMovingCallbacks();

// Reaches the target after `duration` seconds (ends then). A target closer
// than 0.0001 starts nothing and stops, with notification, a movement the
// agent had.
void MoveAgentToByTime(const Ptr<Agent>& agent, const Vector3& target, float duration, bool apply, bool gravity);
// The same with the duration distance / speed; nothing for an agent exactly
// at the target.
void MoveAgentToBySpeed(const Ptr<Agent>& agent, const Vector3& target, float speed, bool apply, bool gravity);
// Passes through the target after `duration` and goes on until the mode ends
// it: eModeTime after `endTime`, eModeStopped when it comes to rest, any
// other mode only when stopped. `ground` bounces on y = 0 by `bounce`.
void MoveAgentThroughByTime(const Ptr<Agent>& agent, const Vector3& target, float duration, bool apply, bool gravity,
                            int mode, float endTime, bool ground, float bounce);
void MoveAgentThroughBySpeed(const Ptr<Agent>& agent, const Vector3& target, float speed, bool apply, bool gravity,
                             int mode, float endTime, bool ground, float bounce);
// From where the agent is, with that velocity and acceleration; the duration
// counts in eModeTime only.
void MoveAgent(const Ptr<Agent>& agent, const Vector3& velocity, const Vector3& acceleration, bool apply, int mode,
               float duration, bool ground, float bounce);

// Ends the agent's movement now (nothing when it has none); with notify the
// callbacks hear of it first. A callback that starts a new movement for the
// agent keeps it.
void StopMovingAgent(const Ptr<Agent>& agent, bool notify);
// Ends every movement: with notify the callbacks hear of each first, the last
// started first.
void StopAllMovingAgents(bool notify);
// The position the agent's last update computed (also while it is not
// applied); (0, 0, 0) with a console warning when it has no movement.
Vector3 GetMovingAgentPos(const Ptr<Agent>& agent);

// Called at uninstall: every movement stopped silently, the callbacks dropped.
void Shutdown();

} // namespace Physics

/*
 * Starts, stops and reports the ballistic movements of agents. The speed forms turn a speed into a
 * duration, the time forms turn a target and a duration into a launch velocity in StartThrough,
 * and MoveAgent takes its vectors as given; all end in State::Start. A movement exists as a State
 * on the agent's node plus an entry in the moving list, and the State's destructor removes that
 * entry. Done-moving callbacks may stop, restart or destroy anything, so code that runs after them
 * looks everything up again.
 */
#include "navigation/physics/Physics.h"

#include <cmath>

#include "core/console/ConsoleBase.h"
#include "core/object/WeakPointer.h"
#include "meta/GetMetaClassDescription.h"
#include "navigation/physics/PhysicsState.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"

namespace Physics {
namespace {

DCArray<Ptr<Agent>> sMovingAgents;
Callbacks sDoneMovingCallbacks;

Node* NodeOf(const Ptr<Agent>& agent)
{
    return agent ? agent->GetNode() : nullptr;
}

State* FindState(const Ptr<Agent>& agent)
{
    Node* node = NodeOf(agent);
    return node ? node->GetObjData<State>(Symbol(), false) : nullptr;
}

// Compares agent pointers and does not look at nodes, so an entry is found even after its agent
// has lost its node and FindState gives null.
int FindListed(const Agent* agent)
{
    for (int i = 0; i < sMovingAgents.GetSize(); ++i)
        if (sMovingAgents[i].get() == agent)
            return i;
    return -1;
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Bad numbers from a script must not reach the node.
bool Refuse(const Ptr<Agent>& agent, const char* what)
{
    ConsolePrintf(0, "ScriptError", "Physics: agent %s is not moved: %s.\n", agent->GetName().c_str(), what);
    // True in every case, so a check can end in "&& Refuse(...)": the line is printed only when
    // the test before it found a fault, and the whole condition then reads as refused.
    return true;
}

bool BadDuration(const Ptr<Agent>& agent, float duration)
{
    // NaN and infinity fail isfinite; 0 passes. The agent must not be null, since Refuse reads its
    // name, so callers check the agent or its node first.
    return !(std::isfinite(duration) && duration >= 0.0f) &&
           Refuse(agent, "its time is negative or not a finite number");
}

bool BadSpeed(const Ptr<Agent>& agent, float speed)
{
    return !(std::isfinite(speed) && speed > 0.0f) && Refuse(agent, "its speed is not a finite number above 0");
}

// The agent's state, made and listed when it has none; its old movement
// stopped silently first.
State* Begin(const Ptr<Agent>& agent)
{
    StopMovingAgent(agent, false);
    Node* node = NodeOf(agent);
    if (!node)
        return nullptr;
    if (State* state = node->GetObjData<State>(Symbol(), false))
        return state;
    // A new State takes a new serial in its constructor, by which StopMovingAgent recognises a
    // movement started from within a callback.
    State* state = node->GetObjData<State>(Symbol(), true);
    if (state)
        sMovingAgents.Add(agent);
    return state;
}

// The movement toward a point both time forms start: it passes through the
// target `duration` after now and ends as the mode says.
void StartThrough(const Ptr<Agent>& agent, const Vector3& target, float duration, bool apply, bool gravity, int mode,
                  float endTime, bool ground, float bounce)
{
    Node* node = NodeOf(agent);
    // Every check stands before Begin, which would already have ended the old movement. The chain
    // stops at the first failure, so one bad call prints one line.
    if (!node || BadDuration(agent, duration) || (!IsFinite(target) && Refuse(agent, "its target is not a point")))
        return;
    const Vector3 start = node->GetLocalTransform().mTrans;
    const Vector3 offset = target - start;
    // Besides ending the movement, this keeps a zero distance away from the division below.
    if (offset.LengthSquared() < kAtTargetSquared) {
        StopMovingAgent(agent, true);
        return;
    }
    State* state = Begin(agent);
    if (!state)
        return;
    // Kept apart because the launch velocity divides by the duration. The caller's mode, end time,
    // ground and bounce are not used here: a resting movement of length 0 is started at the
    // target.
    if (duration == 0.0f) {
        // Arrives at once: at the target now, done at the next update.
        state->Start(agent, target, Vector3(), Vector3(), eModeTime, 0.0f, apply, false, 0.0f);
        if (apply)
            state->ApplyPosition();
        return;
    }
    const float distance = offset.Length();
    Vector3 velocity = offset * ((distance / duration) / distance);
    Vector3 acceleration;
    if (gravity) {
        acceleration.y = kGravity;
        // Solves offset.y = v * t - 4.9 * t * t for v. With a level target and 2 seconds, v is
        // 9.8: up 19.6 and down 19.6 by the time the target is reached. kHalfGravity must stay
        // half of kGravity with the sign turned.
        velocity.y = offset.y / duration + kHalfGravity * duration;
    }
    state->Start(agent, start, velocity, acceleration, mode, mode == eModeTime ? endTime : 0.0f, apply, ground, bounce);
}

} // namespace

DCArray<Ptr<Agent>>& GetMovingAgents()
{
    return sMovingAgents;
}

Callbacks& GetDoneMovingCallbacks()
{
    return sDoneMovingCallbacks;
}

void NotifyDoneMoving(State& state)
{
    if (state.mbNotified || !state.mpAgent)
        return;
    // Set before the call: a callback that stops this movement again must find it set, and the
    // state may no longer exist afterwards.
    state.mbNotified = true;
    // A copy: a callback may destroy the agent with the state.
    String name = state.mpAgent->GetName();
    sDoneMovingCallbacks.Call(&name, GetMetaClassDescription<String>());
}

void MoveAgentToByTime(const Ptr<Agent>& agent, const Vector3& target, float duration, bool apply, bool gravity)
{
    // The duration is passed twice, as the time to reach the target and as the end time, which is
    // what makes the movement end there.
    StartThrough(agent, target, duration, apply, gravity, eModeTime, duration, false, 0.0f);
}

void MoveAgentToBySpeed(const Ptr<Agent>& agent, const Vector3& target, float speed, bool apply, bool gravity)
{
    Node* node = NodeOf(agent);
    if (!node)
        return;
    const float distance = (target - node->GetLocalTransform().mTrans).Length();
    // 10 units at speed 4 become 2.5 seconds. The distance is tested first, so an agent exactly at
    // the target returns without a message about its speed and keeps any movement it has.
    if (distance > 0.0f && !BadSpeed(agent, speed))
        MoveAgentToByTime(agent, target, distance / speed, apply, gravity);
}

void MoveAgentThroughByTime(const Ptr<Agent>& agent, const Vector3& target, float duration, bool apply, bool gravity,
                            int mode, float endTime, bool ground, float bounce)
{
    // StartThrough checks only the time to the target, so the end time is checked here. A null
    // agent passes on and is turned away there.
    if (mode == eModeTime && agent && BadDuration(agent, endTime))
        return;
    StartThrough(agent, target, duration, apply, gravity, mode, endTime, ground, bounce);
}

void MoveAgentThroughBySpeed(const Ptr<Agent>& agent, const Vector3& target, float speed, bool apply, bool gravity,
                             int mode, float endTime, bool ground, float bounce)
{
    Node* node = NodeOf(agent);
    if (!node)
        return;
    // The straight-line distance, so with gravity the speed is the average along that line and not
    // the launch speed. The end time still counts from the start of the movement.
    const float distance = (target - node->GetLocalTransform().mTrans).Length();
    if (distance > 0.0f && !BadSpeed(agent, speed))
        MoveAgentThroughByTime(agent, target, distance / speed, apply, gravity, mode, endTime, ground, bounce);
}

void MoveAgent(const Ptr<Agent>& agent, const Vector3& velocity, const Vector3& acceleration, bool apply, int mode,
               float duration, bool ground, float bounce)
{
    Node* node = NodeOf(agent);
    if (!node || (mode == eModeTime && BadDuration(agent, duration)))
        return;
    if (!(IsFinite(velocity) && IsFinite(acceleration)) &&
        Refuse(agent, "its velocity or acceleration is not a finite vector"))
        return;
    // Begin stops the old movement silently, so no callback runs in between and the node fetched
    // above can still be used.
    State* state = Begin(agent);
    if (state)
        state->Start(agent, node->GetLocalTransform().mTrans, velocity, acceleration, mode,
                     mode == eModeTime ? duration : 0.0f, apply, ground, bounce);
}

void StopMovingAgent(const Ptr<Agent>& agent, bool notify)
{
    if (!agent || FindListed(agent.get()) < 0)
        return;
    State* state = FindState(agent);
    if (state && notify) {
        // Copied out because the state may be deleted during the callbacks. If serial 7 is heard
        // of and a callback starts serial 8 for the agent, the numbers differ and 8 is left
        // running.
        const uint64_t serial = state->mSerial;
        const WeakPointer<Agent> watched(agent.get());
        NotifyDoneMoving(*state);
        // A callback may have destroyed the agent, and with it the state.
        if (!watched.get())
            return;
        // Only the movement the callbacks heard of ends: one they started
        // for the agent stays.
        state = FindState(agent);
        if (!state || state->mSerial != serial)
            return;
    }
    // Removing the state runs its destructor, which normally takes the agent off the list as well.
    if (state)
        NodeOf(agent)->RemoveObjData<State>(Symbol());
    // Without a state (its agent lost its node) the entry goes by itself.
    if (const int listed = FindListed(agent.get()); listed >= 0 && !FindState(agent))
        sMovingAgents.RemoveElement(listed);
}

void StopAllMovingAgents(bool notify)
{
    if (notify) {
        for (int i = sMovingAgents.GetSize() - 1; i >= 0; --i) {
            // Callbacks can shorten the list while it is walked, so the index is checked again on
            // each turn.
            if (i >= sMovingAgents.GetSize())
                continue;
            // Holds the agent itself rather than a reference into the list, which a callback may
            // change.
            const Ptr<Agent> agent = sMovingAgents[i];
            if (State* state = FindState(agent))
                NotifyDoneMoving(*state);
        }
    }
    // Ends what the first pass announced and also whatever its callbacks started. No callbacks run
    // here and each turn takes at least one entry off, so the loop comes to an end.
    while (!sMovingAgents.IsEmpty()) {
        const int last = sMovingAgents.GetSize() - 1;
        const Ptr<Agent> agent = sMovingAgents[last];
        if (Node* node = NodeOf(agent); node && node->GetObjData<State>(Symbol(), false))
            node->RemoveObjData<State>(Symbol());
        // Whatever the state's end left listed goes now.
        if (sMovingAgents.GetSize() > last && sMovingAgents[last] == agent)
            sMovingAgents.RemoveElement(last);
    }
}

Vector3 GetMovingAgentPos(const Ptr<Agent>& agent)
{
    if (!agent)
        return Vector3();
    // Before the first update this is the position the movement started from.
    if (const State* state = FindState(agent))
        return state->mPosition;
    ConsolePrintf(0, nullptr, "Warning, unable to locate physics positions for agent: %s\n", agent->GetName().c_str());
    return Vector3();
}

void Shutdown()
{
    StopAllMovingAgents(false);
    sDoneMovingCallbacks.Clear();
}

} // namespace Physics

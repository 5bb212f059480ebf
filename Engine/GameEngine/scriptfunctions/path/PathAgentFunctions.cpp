// Walking agents along paths over the walk boxes, turning them and the use
// position of one agent by another.

#include "scriptfunctions/path/PathAgentFunctions.h"

#include <cmath>

#include "animation/controllers/PlaybackController.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "lua.h"
#include "navigation/paths/Path.h"
#include "navigation/paths/PathMover.h"
#include "navigation/paths/PathTo.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/nodes/Node.h"
#include "script/state/ScriptConsole.h"
#include "scriptfunctions/controller/ControllerFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// The agent's path mover, made on first use and bound to the agent.
PathMover* BoundMover(const Ptr<Agent>& agent)
{
    // The null test comes first because Find takes a reference to the agent. The agent is then set
    // on every call, not just on the one that makes the mover.
    PathMover* mover = agent ? PathMover::Find(*agent, true) : nullptr;
    if (mover)
        mover->SetAgent(agent);
    return mover;
}

// The agent's path mover if it has one: a query makes none (a mover is
// updated every frame), so an agent that never walked answers as not pathing.
PathMover* MoverOf(const Ptr<Agent>& agent)
{
    return agent ? PathMover::Find(*agent, false) : nullptr;
}

// The agent's walk starting toward the destination; null when none starts.
Ptr<PlaybackController> StartWalk(const ScriptFunctionFrame& frame)
{
    const Ptr<Agent> agent = GetAgentFromLuaArg(frame.L(), 1);
    // Both arguments are read before Clear empties the stack, since what is left on it at Return
    // becomes the script's results.
    const Vector3 destination = frame.StoredVector3(2, ScriptNumbers::kAny);
    frame.Clear();
    // A refused destination is tested before BoundMover, so a bad call does not leave a new mover
    // on the agent.
    PathMover* mover = frame.Refused() ? nullptr : BoundMover(agent);
    return mover ? mover->PathToPos(destination) : Ptr<PlaybackController>();
}

// Turns the agent about its own vertical axis toward the point.
void Face(Agent& agent, const Vector3& point)
{
    Node* node = agent.GetNode();
    if (!node)
        return;
    // The offset to the point is turned into the agent's own space, loses its height there and is
    // turned back, so a tilted agent turns about its tilted axis and not the world's. The
    // conjugate serves as the inverse because the rotation is of unit length. For an unrotated
    // agent at (1, 0, 1) and a point at (4, 2, 5), the offset (3, 2, 4) becomes (3, 0, 4) and the
    // agent looks at (4, 0, 5).
    const Transform& world = node->GetWorldTransform();
    Vector3 local = world.mRot.Conjugate().Rotate(point - world.mTrans);
    local.y = 0.0f;
    node->LookAt(world.mRot.Rotate(local) + world.mTrans);
}

} // namespace

int PathAgentTo(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<PlaybackController> walk = StartWalk(frame);
    PushControllerToLua(L, walk.get());
    return frame.Return();
}

int PathAgentToAndWait(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<PlaybackController> walk = StartWalk(frame);
    // With no walk there is nothing to sleep on: the script goes on at once and gets no result, as
    // StartWalk has already cleared the stack.
    if (!walk)
        return frame.Return();
    return SleepOnControllerAndYield(frame, walk.get());
}

int PathAgentWait(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    // Unlike the queries further down, this makes a mover for an agent that has none.
    PathMover* mover = BoundMover(agent);
    const Ptr<PlaybackController> walk = mover ? mover->GetController() : Ptr<PlaybackController>();
    if (!walk)
        return frame.Return();
    return SleepOnControllerAndYield(frame, walk.get());
}

int PathAgentFacePos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Vector3 point = frame.StoredVector3(2, ScriptNumbers::kAny);
    frame.Clear();
    // A point the frame refused leaves the agent facing as it was.
    if (agent && !frame.Refused())
        Face(*agent, point);
    return frame.Return();
}

int PathAgentFaceAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Ptr<Agent> target = GetAgentFromLuaArg(L, 2);
    frame.Clear();
    if (agent && target)
        Face(*agent, target->GetWorldPosition());
    return frame.Return();
}

int PathAgentMatchAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Ptr<Agent> target = GetAgentFromLuaArg(L, 2);
    frame.Clear();
    Node* node = agent ? agent->GetNode() : nullptr;
    if (!node || !target)
        return frame.Return();
    // The target's place is in world space while the node stores its own relative to its parent,
    // so both parts are converted below; a node without a parent takes them as they are.
    Quaternion rotation = target->GetWorldRotation();
    Vector3 position = target->GetWorldPosition();
    if (Node* parent = node->GetParent()) {
        const Transform& place = parent->GetWorldTransform();
        const Quaternion inverse = place.mRot.Conjugate();
        // The inverse must stand on the left, as quaternion products do not commute. For an
        // unrotated parent at (10, 0, 0) and a target at (12, 0, 5), the local position is (2, 0,
        // 5).
        rotation = inverse * rotation;
        position = inverse.Rotate(position - place.mTrans);
    }
    node->SetLocalRotation(rotation);
    node->SetLocalPosition(position);
    node->Invalidate();
    return frame.Return();
}

int PathAgentFaceCamera(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    // The camera is the one the agent itself reports, and its position is that of the camera's own
    // agent. If either is absent, the agent does not turn.
    Camera* camera = agent ? agent->GetCamera() : nullptr;
    const Ptr<Agent> eye = camera ? camera->GetAgent() : Ptr<Agent>();
    if (eye)
        Face(*agent, eye->GetWorldPosition());
    return frame.Return();
}

int PathAgentIsPathing(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PathMover* mover = MoverOf(GetAgentFromLuaArg(L, 1));
    frame.Clear();
    // An agent that was not found answers false, just like one without a mover.
    lua_pushboolean(L, mover && mover->IsPathing());
    return frame.Return();
}

int PathAgentStop(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PathMover* mover = MoverOf(GetAgentFromLuaArg(L, 1));
    frame.Clear();
    // Stopping does not make a mover, so an agent that never walked is left untouched.
    if (mover)
        mover->SetPath(nullptr);
    return frame.Return();
}

int PathAgentGetSpeedScale(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // Kept in a variable because the result has three cases: the mover's scale, the default for an
    // agent without a mover, and 0 when there is no agent.
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    PathMover* mover = MoverOf(agent);
    frame.Clear();
    // Without a mover yet, the scale its first walk would take.
    lua_pushnumber(L, mover ? mover->mScale : agent ? PathMover::kDefaultScale : 0.0f);
    return frame.Return();
}

// A scale of 0 is ignored. One below 0 would walk the agent backward from
// the start for ever and one that is no number end the walk at once: both
// are refused.
int PathAgentSetSpeedScale(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const float scale = frame.Number(2);
    frame.Clear();
    // A missing number reads as 0 and so ends here without a message. NaN is not equal to 0 and
    // goes on to the next test.
    if (!agent || scale == 0.0f)
        return frame.Return();
    // Written as a negated comparison because NaN fails every ordering: scale <= 0 would let it
    // through to the second test. That second test is what stops positive infinity.
    if (!(scale > 0.0f) || !std::isfinite(scale)) {
        ScriptConsoleWrite(0, "ScriptError",
                           String::Format("PathAgentSetSpeedScale: the scale must be a finite number above 0, not "
                                          "%g.\n",
                                          double(scale)));
        return frame.Return();
    }
    // Set before the first walk, it is kept for it.
    if (PathMover* mover = PathMover::Find(*agent, true))
        mover->mScale = scale;
    return frame.Return();
}

int PathAgentGetUsePosition(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Ptr<Agent> target = GetAgentFromLuaArg(L, 2);
    frame.Clear();
    // A vector is pushed on every call, and agents that were not found are passed on as empty
    // pointers.
    ScriptManager::PushVector3(L, PathTo::GetUsePosition(agent, target));
    return frame.Return();
}

int PathAgentSetMaxPathLength(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const float length = frame.StoredNumber(2, ScriptNumbers::kAny);
    frame.Clear();
    // The properties are looked up only for a found agent and an accepted number; otherwise the
    // pointer is null and nothing is written.
    if (PropertySet* props = agent && !frame.Refused() ? agent->GetAgentProps().GetObject() : nullptr)
        props->SetKeyValue(Symbol("Max Path Length"), length, true);
    return frame.Return();
}

int PathAgentGetWalkBoxes(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    Handle<WalkBoxes> handle;
    // The order matters: the choice fills the handle that is then pushed. A failure at any step
    // falls through to nil, which relies on a failed push leaving nothing on the stack, or the
    // script would get two results.
    if (agent && PathMover::ChooseWalkBoxes(*agent, &handle) && PushHandleToLua(L, handle))
        return frame.Return();
    lua_pushnil(L);
    return frame.Return();
}

int PathAgentDoesPathReachDestination(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PathMover* mover = MoverOf(GetAgentFromLuaArg(L, 1));
    frame.Clear();
    const Path* path = mover ? mover->GetPath() : nullptr;
    // False covers an agent without a mover and a mover without a path as well as a path that
    // falls short.
    lua_pushboolean(L, path && path->DoesPathReachDestination());
    return frame.Return();
}

// Every triangle of the path, the destination's among them, is tested.
int PathAgentIsBlocked(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PathMover* mover = MoverOf(GetAgentFromLuaArg(L, 1));
    frame.Clear();
    const Path* path = mover ? mover->GetPath() : nullptr;
    // Walk boxes that cannot be obtained count as not blocked, since there are no flags to test.
    const WalkBoxes* boxes = path ? path->mhWalkBoxes.GetObject() : nullptr;
    bool blocked = false;
    // Indices outside the triangle array are skipped: with 10 triangles, -1 and 10 are passed
    // over. The flags are read at the time of the call, so a triangle closed after the walk began
    // is noticed.
    if (boxes)
        for (int tri : path->mPathTris)
            if (tri >= 0 && tri < boxes->mTris.GetSize() &&
                (boxes->mTris[tri].mFlags.mFlags & WalkBoxes::eTriNotWalkable)) {
                blocked = true;
                break;
            }
    lua_pushboolean(L, blocked);
    return frame.Return();
}

int PathAgentGetPathDistanceRemaining(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PathMover* mover = MoverOf(GetAgentFromLuaArg(L, 1));
    frame.Clear();
    // An agent without a mover gives 0, so a script that must tell this case apart needs another
    // query.
    lua_pushnumber(L, mover ? mover->GetPathDistanceRemaining() : 0.0f);
    return frame.Return();
}

int PathAgentSamplePath(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PathMover* mover = MoverOf(GetAgentFromLuaArg(L, 1));
    const float distance = frame.Number(2);
    frame.Clear();
    const Path* path = mover ? mover->GetPath() : nullptr;
    // Without a path the result is the world origin, which a script cannot tell from a path point
    // that lies there.
    ScriptManager::PushVector3(L, path ? path->PointAtDistance(distance) : Vector3(0.0f, 0.0f, 0.0f));
    return frame.Return();
}

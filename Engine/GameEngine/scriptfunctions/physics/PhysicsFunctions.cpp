// Moving agents by point physics, stopping them, their position and the
// functions called when a movement ends.

#include "scriptfunctions/physics/PhysicsFunctions.h"

#include "core/math/Vector3.h"
#include "lua.h"
#include "navigation/physics/Physics.h"
#include "navigation/physics/PhysicsState.h"
#include "scene/agents/Agent.h"
#include "script/values/LUAFunction.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

constexpr float kDefaultBounce = 0.5f;

// "time" in any case selects the time mode; every other word, or none, the
// mode that ends when the agent comes to rest.
int ModeOf(const String& word)
{
    static constexpr char kTime[] = "time";
    if (word.size() != sizeof(kTime) - 1)
        return Physics::eModeStopped;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != kTime[i])
            return Physics::eModeStopped;
    }
    return Physics::eModeTime;
}

// The arguments the two "To" functions share: the agent, the target, a time
// or speed, apply and gravity.
struct MoveTo {
    explicit MoveTo(const ScriptFunctionFrame& frame)
        : mAgent(GetAgentFromLuaArg(frame.L(), 1)), mTarget(frame.StoredVector3(2, ScriptNumbers::kAny)),
          mAmount(frame.StoredNumber(3, ScriptNumbers::kAny)), mbApply(frame.Bool(4)), mbGravity(frame.Bool(5))
    {
    }
    Ptr<Agent> mAgent;
    Vector3 mTarget;
    float mAmount;
    bool mbApply;
    bool mbGravity;
};

// The "Through" functions add the end mode and time and the optional bounce.
struct MoveThrough : MoveTo {
    explicit MoveThrough(const ScriptFunctionFrame& frame)
        : MoveTo(frame), mMode(ModeOf(frame.Text(6))), mEndTime(frame.StoredNumber(7, ScriptNumbers::kAny)),
          mbBounce(frame.Bool(8)), mBounce(frame.StoredNumber(9, ScriptNumbers::kAny, kDefaultBounce))
    {
    }
    int mMode;
    float mEndTime;
    bool mbBounce;
    float mBounce;
};

// The frame of the four functions that head for a point: read `Args`, then
// start the movement when the agent was found.
template <class Args, class Start>
int HeadFor(lua_State* L, Start start)
{
    ScriptFunctionFrame frame(L);
    const Args move(frame);
    frame.Clear();
    if (move.mAgent && !frame.Refused())
        start(move);
    return frame.Return();
}

} // namespace

int PhysicsSetDoneMovingCallback(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    frame.Clear();
    if (auto* callback = new LUAFunction(name))
        Physics::GetDoneMovingCallbacks().Add(callback);
    return frame.Return();
}

int PhysicsMoveAgentToByTime(lua_State* L)
{
    return HeadFor<MoveTo>(
        L, [](const MoveTo& m) { Physics::MoveAgentToByTime(m.mAgent, m.mTarget, m.mAmount, m.mbApply, m.mbGravity); });
}

int PhysicsMoveAgentToBySpeed(lua_State* L)
{
    return HeadFor<MoveTo>(L, [](const MoveTo& m) {
        Physics::MoveAgentToBySpeed(m.mAgent, m.mTarget, m.mAmount, m.mbApply, m.mbGravity);
    });
}

int PhysicsMoveAgentThroughByTime(lua_State* L)
{
    return HeadFor<MoveThrough>(L, [](const MoveThrough& m) {
        Physics::MoveAgentThroughByTime(m.mAgent, m.mTarget, m.mAmount, m.mbApply, m.mbGravity, m.mMode, m.mEndTime,
                                        m.mbBounce, m.mBounce);
    });
}

int PhysicsMoveAgentThroughBySpeed(lua_State* L)
{
    return HeadFor<MoveThrough>(L, [](const MoveThrough& m) {
        Physics::MoveAgentThroughBySpeed(m.mAgent, m.mTarget, m.mAmount, m.mbApply, m.mbGravity, m.mMode, m.mEndTime,
                                         m.mbBounce, m.mBounce);
    });
}

int PhysicsMoveAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Vector3 velocity = frame.StoredVector3(2, ScriptNumbers::kAny);
    const Vector3 acceleration = frame.StoredVector3(3, ScriptNumbers::kAny);
    const bool apply = frame.Bool(4);
    const int mode = ModeOf(frame.Text(5));
    const float endTime = frame.StoredNumber(6, ScriptNumbers::kAny);
    const bool bounce = frame.Bool(7);
    const float factor = frame.StoredNumber(8, ScriptNumbers::kAny, kDefaultBounce);
    frame.Clear();
    if (agent && !frame.Refused())
        Physics::MoveAgent(agent, velocity, acceleration, apply, mode, endTime, bounce, factor);
    return frame.Return();
}

int PhysicsStopMovingAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const bool notify = frame.Bool(2);
    frame.Clear();
    if (agent)
        Physics::StopMovingAgent(agent, notify);
    return frame.Return();
}

int PhysicsStopAllMovingAgents(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool notify = frame.Bool(1);
    frame.Clear();
    Physics::StopAllMovingAgents(notify);
    return frame.Return();
}

int PhysicsGetMovingAgentPos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    ScriptManager::PushVector3(L, Physics::GetMovingAgentPos(agent));
    return frame.Return();
}

// The camera group: which camera of a scene looks, stacking cameras, the
// field of view, projecting a point, and the navigation camera's settings.
// Those settings are keys of the camera agent's own set; the navigation
// camera hears of them through its key callbacks.

#include "animation/chores/AnimOrChore.h"
#include "animation/chores/Chore.h"
#include "animation/resource/Animation.h"
#include "core/math/Vector3.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "navigation/cameras/NavCam.h"
#include "navigation/cameras/NavCamEnumMode.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleBase.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/state/ScriptConsole.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// The agent's camera, or null after the line that says it has none.
Camera* CameraOf(Agent& agent)
{
    Camera* camera = Camera::GetAgentCamera(agent);
    if (!camera)
        ScriptConsoleWrite(0, "ScriptError", "Agent \"" + agent.GetName() + "\" is not a camera.\n");
    return camera;
}

// Creates the key in the agent's own set when it is missing there and
// overwrites its value; nothing without a set or a type.
void WriteAgentKey(Agent& agent, const char* key, const void* value, MetaClassDescription* type)
{
    PropertySet* set = agent.GetAgentProps().GetObject();
    if (!set || !type)
        return;
    PropertySet::KeyInfo* info = nullptr;
    PropertySet* owner = nullptr;
    set->GetKeyInfo(Symbol(key), &info, &owner, PropertySet::eLookupCreate);
    if (info)
        set->SetKeyValueInternal(info, owner, value, type);
}

template <class T>
void WriteAgentKey(Agent& agent, const char* key, const T& value)
{
    WriteAgentKey(agent, key, &value, GetMetaClassDescription<T>());
}

// ---- stacking and activating ----

int CameraActivate(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    if (!agent)
        return frame.Return();
    if (Camera* camera = CameraOf(*agent)) {
        if (Scene* scene = agent->GetScene())
            scene->ActivateCamera(camera);
        // The next frame would show the old camera's view for a moment.
        ObjCacheMgr::HoldFrameRender(1);
    }
    return frame.Return();
}

// No result for a missing agent, nil for one without a camera.
int CameraGetScreenPosFromWorldPos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    Vector3 world;
    ScriptManager::GetVector3Param(L, 2, world);
    frame.Clear();
    if (!agent)
        return frame.Return();
    Camera* camera = CameraOf(*agent);
    if (!camera) {
        lua_pushnil(L);
        return frame.Return();
    }
    ScriptManager::PushVector3(L, camera->WorldToScreen(world));
    return frame.Return();
}

// Push or pop: the camera on its agent's own scene.
template <void (Scene::*kStackOperation)(Camera*)>
int StackCamera(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    if (agent)
        if (Camera* camera = CameraOf(*agent))
            if (Scene* scene = agent->GetScene())
                (scene->*kStackOperation)(camera);
    return frame.Return();
}

// The flag is read only from a call of exactly two arguments.
int CameraSettle(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const bool settle = frame.ArgCount() == 2 ? frame.Bool(2) : true;
    frame.Clear();
    if (agent)
        if (NavCam* navCam = NavCam::Find(*agent))
            navCam->Settle(settle);
    return frame.Return();
}

// ---- field of view ----

// Always a number: 0 for a missing agent or one without a camera.
int CameraGetFOV(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    Camera* camera = agent ? CameraOf(*agent) : nullptr;
    lua_pushnumber(L, camera ? camera->GetFOV() : 0.0f);
    return frame.Return();
}

// The camera's own value only: the agent's "Field of View" key keeps its value.
int CameraSetFOV(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    // The camera refuses a finite angle outside its range itself.
    const float fov = frame.StoredNumber(2, ScriptNumbers::kAny);
    frame.Clear();
    if (agent && !frame.Refused())
        if (Camera* camera = CameraOf(*agent))
            camera->SetFOV(fov);
    return frame.Return();
}

// ---- navigation camera settings ----

int CameraSetNavTarget(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Ptr<Agent> target = GetAgentFromLuaArg(L, 2);
    frame.Clear();
    if (agent && target)
        WriteAgentKey(*agent, "NavCam - Target Agent", String(target->GetName()));
    return frame.Return();
}

Vector3 ReadXYZ(const ScriptFunctionFrame& frame)
{
    return Vector3(frame.StoredNumber(2, ScriptNumbers::kAny), frame.StoredNumber(3, ScriptNumbers::kAny),
                   frame.StoredNumber(4, ScriptNumbers::kAny));
}

int CameraSetNavTargetOffset(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Vector3 offset = ReadXYZ(frame);
    frame.Clear();
    if (agent && !frame.Refused())
        WriteAgentKey(*agent, "NavCam - Target Offset", offset);
    return frame.Return();
}

int CameraSetNavHome(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Vector3 home = ReadXYZ(frame);
    frame.Clear();
    if (agent && !frame.Refused())
        WriteAgentKey(*agent, "NavCam - Home Position", home);
    return frame.Return();
}

// Scripts choose among the first six modes only; the scene-position and
// conversation modes come from content.
constexpr const char* kScriptNavModes[] = {
    "eNone", "eLookAt", "eOrbit", "eAnimation_Track", "eAnimation_Time", "eAnimation_Pos_ProceduralLookAt",
};

bool IsScriptNavMode(const String& name)
{
    for (const char* mode : kScriptNavModes)
        if (name == mode)
            return true;
    return false;
}

int CameraSetNavMode(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    String name = lua_type(L, 2) == LUA_TSTRING ? frame.Text(2) : String();
    frame.Clear();
    MetaClassDescription* type = GetMetaClassDescription<NavCamEnumMode>();
    if (!agent || !IsScriptNavMode(name))
        return frame.Return();
    // The mode's own description turns the name into its value.
    void* mode = type->New();
    if (mode && PerformMetaOperation(mode, type, nullptr, eMetaOpFromString, &MetaOperation_FromString, &name) ==
                    eMetaOp_Succeed)
        WriteAgentKey(*agent, "NavCam - Mode", mode, type);
    type->Delete(mode);
    return frame.Return();
}

int CameraSetNavResetOnActivate(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const bool reset = frame.Bool(2);
    frame.Clear();
    if (agent)
        WriteAgentKey(*agent, "NavCam - Reset on Activate", reset);
    return frame.Return();
}

// The key holds the chore alone (no animation), also an empty one.
int CameraSetNavChore(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    MetaClassDescription* choreType = GetMetaClassDescription<Chore>();
    const HandleBase chore = GetTypedHandleFromLuaArg(L, 2, choreType, choreType->mExtension);
    frame.Clear();
    if (!agent)
        return frame.Return();
    AnimOrChore value;
    if (HandleObjectInfo* record = chore.GetHandleObjectInfo()) {
        if (record->mpObjectDescription == GetMetaClassDescription<Animation>())
            value.SetAnimation(Handle<Animation>(record));
        else if (record->mpObjectDescription == choreType)
            value.SetChore(Handle<Chore>(record));
    }
    WriteAgentKey(*agent, "NavCam - Animation", value);
    return frame.Return();
}

// Settled unless a navigation camera of the agent is still travelling.
int CameraGetSettled(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    const NavCam* navCam = agent ? NavCam::Find(*agent) : nullptr;
    lua_pushboolean(L, !(navCam && navCam->IsMoving()));
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupCamera);
ScriptBindingEntry sCameraActivate(sGroup, &CameraActivate, "CameraActivate");
ScriptBindingEntry sCameraGetScreenPosFromWorldPos(sGroup, &CameraGetScreenPosFromWorldPos,
                                                   "CameraGetScreenPosFromWorldPos");
ScriptBindingEntry sCameraPush(sGroup, &StackCamera<&Scene::PushCamera>, "CameraPush");
ScriptBindingEntry sCameraPop(sGroup, &StackCamera<&Scene::PopCamera>, "CameraPop");
ScriptBindingEntry sCameraSettle(sGroup, &CameraSettle, "CameraSettle");
ScriptBindingEntry sCameraGetFOV(sGroup, &CameraGetFOV, "CameraGetFOV");
ScriptBindingEntry sCameraSetFOV(sGroup, &CameraSetFOV, "CameraSetFOV");
ScriptBindingEntry sCameraSetNavTarget(sGroup, &CameraSetNavTarget, "CameraSetNavTarget");
ScriptBindingEntry sCameraSetNavTargetOffset(sGroup, &CameraSetNavTargetOffset, "CameraSetNavTargetOffset");
ScriptBindingEntry sCameraSetNavHome(sGroup, &CameraSetNavHome, "CameraSetNavHome");
ScriptBindingEntry sCameraSetNavMode(sGroup, &CameraSetNavMode, "CameraSetNavMode");
ScriptBindingEntry sCameraSetNavResetOnActivate(sGroup, &CameraSetNavResetOnActivate, "CameraSetNavResetOnActivate");
ScriptBindingEntry sCameraSetNavChore(sGroup, &CameraSetNavChore, "CameraSetNavChore");
ScriptBindingEntry sCameraGetSettled(sGroup, &CameraGetSettled, "CameraGetSettled");

} // namespace

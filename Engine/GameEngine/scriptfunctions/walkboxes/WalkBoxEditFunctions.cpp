// Enabling and disabling walk-box triangles, all of them, one, or those under
// an agent, and moving a vertex.

#include "core/math/BoundingBox.h"
#include "core/math/Vector3.h"
#include "lua.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "scene/agents/Agent.h"
#include "scene/modules/Selectable.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "scriptfunctions/walkboxes/WalkBoxFunctions.h"

namespace {

// The triangles under the agent's selection box, grown by the margin on
// every side; nothing without an agent, a box or walk boxes.
void SetAreaAroundAgent(const Handle<WalkBoxes>& handle, const Ptr<Agent>& agent, const Vector3& margin, bool enable)
{
    if (!agent)
        return;
    const Selectable* selectable = Selectable::FindForAgent(agent.get());
    WalkBoxes* boxes = selectable ? handle.GetObject() : nullptr;
    if (!boxes)
        return;
    const BoundingBox box(selectable->mBoundingBox.mMin - margin, selectable->mBoundingBox.mMax + margin);
    boxes->SetAreaAroundAgentEnabled(box, agent->GetWorldTransform(), enable);
}

} // namespace

int WalkBoxesEnableAll(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<WalkBoxes> handle = GetHandleFromLuaArg<WalkBoxes>(L, 1);
    frame.Clear();
    if (WalkBoxes* boxes = handle.GetObject())
        boxes->EnableAll();
    return frame.Return();
}

int WalkBoxesDisableTri(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<WalkBoxes> handle = GetHandleFromLuaArg<WalkBoxes>(L, 1);
    const int t = frame.StoredInt(2);
    const bool disable = frame.Bool(3, true);
    frame.Clear();
    WalkBoxes* boxes = frame.Refused() ? nullptr : handle.GetObject();
    if (boxes && t >= 0 && t < boxes->mTris.GetSize())
        boxes->mTris[t].mFlags.Set(WalkBoxes::eTriDisabled, disable);
    return frame.Return();
}

int WalkBoxesDisableAreaAroundAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<WalkBoxes> handle = GetHandleFromLuaArg<WalkBoxes>(L, 1);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 2);
    Vector3 margin(0.0f, 0.0f, 0.0f);
    if (frame.IsNumber(3)) {
        const float p = frame.StoredNumber(3, ScriptNumbers::kAny);
        margin = Vector3(p, p, p);
    } else if (frame.Has(3)) {
        margin = frame.StoredVector3(3, ScriptNumbers::kAny);
    }
    frame.Clear();
    if (!frame.Refused())
        SetAreaAroundAgent(handle, agent, margin, false);
    return frame.Return();
}

int WalkBoxesEnableAreaAroundAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<WalkBoxes> handle = GetHandleFromLuaArg<WalkBoxes>(L, 1);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 2);
    frame.Clear();
    SetAreaAroundAgent(handle, agent, Vector3(0.0f, 0.0f, 0.0f), true);
    return frame.Return();
}

int WalkBoxesSetVertexPos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<WalkBoxes> handle = GetHandleFromLuaArg<WalkBoxes>(L, 1);
    const int v = frame.StoredInt(2);
    const Vector3 position = frame.StoredVector3(3, ScriptNumbers::kAny);
    frame.Clear();
    // A vertex at a position that is not a number would leave no path ever found.
    WalkBoxes* boxes = frame.Refused() ? nullptr : handle.GetObject();
    // No rebuild: normals, edges and corner offsets stay those of the old
    // position until the next load or tool edit, and the queries answer
    // accordingly; a hidden rebuild here would change what they answer.
    if (boxes)
        boxes->MoveVert(v, position);
    return frame.Return();
}

// Asking about a chore and changing it before it plays: its agents, length,
// control curves and which voice line of an agent plays.

#include <algorithm>

#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/playback/ChoreInst.h"
#include "containers/DCArray.h"
#include "core/math/RandomNumbers.h"
#include "lua.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "scene/agents/Agent.h"
#include "scriptfunctions/chore/ChoreFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

int ChoreGetAgents(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Chore> handle;
    Chore* chore = ChoreFromLuaArg(L, 1, handle);
    frame.Clear();
    if (!chore) {
        lua_pushnil(L);
        return frame.Return();
    }
    DCArray<String> names;
    chore->GetAgentNames(names);
    lua_newtable(L);
    // Keys from 0, as scripts written for the engine expect.
    for (int i = 0; i < names.GetSize(); ++i) {
        lua_pushlstring(L, names[i].c_str(), names[i].length());
        lua_rawseti(L, -2, i);
    }
    return frame.Return();
}

int ChoreGetLength(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Chore> handle;
    Chore* chore = ChoreFromLuaArg(L, 1, handle);
    frame.Clear();
    lua_pushnumber(L, chore ? chore->mLength : 0.0f);
    return frame.Return();
}

int ChoreSetLength(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Chore> handle;
    Chore* chore = ChoreFromLuaArg(L, 1, handle);
    // Negative lengths ask for one computed from the resources.
    const float length = frame.StoredNumber(2, ScriptNumbers::kAny);
    frame.Clear();
    const bool set = chore && !frame.Refused();
    if (set)
        chore->SetLength(length);
    lua_pushboolean(L, set);
    return frame.Return();
}

int ChoreRemoveAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Chore> handle;
    Chore* chore = ChoreFromLuaArg(L, 1, handle);
    const String name = frame.Text(2);
    frame.Clear();
    // A playing instance keeps what it reads of the chore agent: it plays on.
    const int index = chore ? chore->FindAgent(name) : -1;
    if (index >= 0)
        chore->RemoveAgent(index);
    lua_pushboolean(L, index >= 0);
    return frame.Return();
}

int ChoreResourceRemoveAnimatedValue(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Chore> handle;
    Chore* chore = ChoreFromLuaArg(L, 1, handle);
    const int index = frame.Int(2);
    const Symbol name = frame.SymbolOf(3);
    frame.Clear();
    if (!chore || index < 0 || index >= chore->GetResourceCount())
        return frame.Return();
    Animation& curves = chore->GetResource(index)->GetControlAnimation();
    // A playback (or a sound it started) samples the chore's curves until it
    // completes: then the value goes.
    chore->RemoveControlValue(curves.FindValue(name));
    return frame.Return();
}

int ChoreAgentEnableRandomSFX(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Chore> handle;
    Chore* chore = ChoreFromLuaArg(L, 1, handle);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 2);
    frame.Clear();
    if (!chore || !agent)
        return frame.Return();
    const Ptr<ChoreAgent> choreAgent = chore->GetAgent(chore->FindAgent(agent->GetName()));
    if (!choreAgent)
        return frame.Return();
    DCArray<ChoreResource*> voices;
    for (int i = 0; i < choreAgent->GetResourceCount(); ++i) {
        const int index = choreAgent->GetResourceIndex(i);
        if (index < 0 || index >= chore->GetResourceCount())
            continue;
        ChoreResource* resource = chore->GetResource(index).get();
        // The extension is compared with case: "VOX" is not a voice line.
        if (resource->mResName.Extension() == "vox")
            voices.Add(resource);
    }
    const int k = voices.GetSize();
    if (k == 0)
        return frame.Return();
    const float t = static_cast<float>(RandomNumbers::Draw()) / static_cast<float>(RandomNumbers::kMax);
    const int chosen = std::min(static_cast<int>(static_cast<float>(k) * t), k - 1);
    for (int i = 0; i < k; ++i)
        voices[i]->SetRandomSFX(i == chosen);
    return frame.Return();
}

int ChoreForceLookAtConstraint(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Symbol controllerName = frame.SymbolOf(2);
    const Symbol valueName = frame.SymbolOf(3);
    const int index = frame.Int(4);
    frame.Clear();
    if (!agent)
        return frame.Return();
    AnimationManager* manager = AnimationManager::FindOrCreate(agent);
    const Ptr<PlaybackController> controller = manager ? manager->FindController(controllerName) : nullptr;
    ChoreInst* inst = controller ? controller->GetObjData<ChoreInst>(Symbol(), false) : nullptr;
    ChoreAgentInst* agentInst = inst ? inst->FindAgentInst(agent.get()) : nullptr;
    const Ptr<AnimationValueInterfaceBase> value = agentInst ? agentInst->FindValue(valueName) : nullptr;
    // The look-ats are among the contributions of the value's mixer, whatever
    // its value type (a private node's Transform, or the skeleton pose).
    AnimationMixerBase* mixer = AnimationMixerBase::FromValue(value.get());
    if (!mixer)
        return frame.Return();
    for (LinkedList<AnimationMixerValueInfo, 0>* list : {&mixer->mActiveValues, &mixer->mInactiveValues})
        for (AnimationMixerValueInfo* entry = list->GetHead(); entry; entry = list->Next(entry))
            if (auto* lookAt = dynamic_cast<Procedural_LookAt_Value*>(entry->mpValue))
                if (lookAt->mpLookAt)
                    lookAt->mpLookAt->SetForcedConstraint(index);
    return frame.Return();
}

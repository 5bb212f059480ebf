#include "scriptfunctions/SceneArguments.h"

#include <climits>
#include <cmath>

#include "lua.h"
#include "meta/GetMetaClassDescription.h"
#include "scene/agents/Agent.h"
#include "script/ScriptManager.h"

namespace scenefn {

String GetTextFromLuaArg(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_isstring(L, index) ? lua_tolstring(L, index, &length) : nullptr;
    return text ? String(text, length) : String();
}

String GetSceneFileNameFromLuaArg(lua_State* L, int index)
{
    String name = GetTextFromLuaArg(L, index);
    name.SetExtension("scene");
    return name;
}

int GetIntFromLuaArg(lua_State* L, int index)
{
    const double value = lua_tonumber(L, index);
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

void PushAgentToLua(lua_State* L, const Ptr<Agent>& agent)
{
    if (!agent) {
        lua_pushnil(L);
        return;
    }
    ScriptManager::PushMetaValue(L, agent.get(), GetMetaClassDescription<Agent>());
}

} // namespace scenefn

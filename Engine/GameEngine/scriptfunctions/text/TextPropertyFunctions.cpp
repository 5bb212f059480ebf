// An agent's words and their look: keys of the agent's own property set
// (made there when missing), which its text module follows; readers look
// through the parents too.

#include "core/math/Color.h"
#include "lua.h"
#include "meta/MathTypeDescriptions.h"
#include "propertyset/PropertySet.h"
#include "renderobjects/font/Font.h"
#include "resource/Handle.h"
#include "scene/agents/Agent.h"
#include "script/ScriptManager.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "scriptfunctions/text/TextFunctions.h"

namespace {

const Symbol kTextString("Text String");
const Symbol kTextFont("Text Font");
const Symbol kTextColor("Text Color");
const Symbol kTextBackground("Text Background");
const Symbol kTextBackgroundColor("Text Background Color");
const Symbol kTextKerning("Text Kerning");
const Symbol kTextScale("Text Scale");
const Symbol kTextWidth("Text Width");
const Symbol kTextMinWidth("Text Min Width");

// A colour's channels: finite, of any size (a bright colour may pass 1).
constexpr ScriptNumberRange kChannel = ScriptNumbers::kAny;

PropertySet* AgentProps(const Ptr<Agent>& agent)
{
    return agent ? agent->GetAgentProps().GetObject() : nullptr;
}

template <class T>
void SetKey(const Ptr<Agent>& agent, Symbol key, const T& value)
{
    if (PropertySet* set = AgentProps(agent))
        set->SetKeyValue<T>(key, value, true);
}

// The key's value, from the parents too; false when it has none of type T.
template <class T>
bool GetKey(const Ptr<Agent>& agent, Symbol key, T& value)
{
    PropertySet* set = AgentProps(agent);
    return set && set->GetKeyValue<T>(key, value, 1);
}

// The key's value through `push`, nil when the agent's set holds none.
template <class T, class Push>
int PushKeyOrNil(lua_State* L, Symbol key, Push push)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    T value{};
    if (GetKey<T>(agent, key, value))
        push(L, value);
    else
        lua_pushnil(L);
    return frame.Return();
}

int SetNumberKey(lua_State* L, Symbol key)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const float value = frame.StoredNumber(2, ScriptNumbers::kAny);
    frame.Clear();
    if (!frame.Refused())
        SetKey<float>(agent, key, value);
    return frame.Return();
}

int SetColorKey(lua_State* L, Symbol key)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Color color = frame.StoredColor(2, kChannel, Color());
    frame.Clear();
    if (!frame.Refused())
        SetKey<Color>(agent, key, color);
    return frame.Return();
}

} // namespace

int TextSet(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const String text = frame.Text(2);
    frame.Clear();
    SetKey<String>(agent, kTextString, text);
    return frame.Return();
}

int TextGet(lua_State* L)
{
    return PushKeyOrNil<String>(L, kTextString, [](lua_State* state, const String& text) {
        lua_pushlstring(state, text.c_str(), text.length());
    });
}

// Only a font that is loaded or loads now: a name that resolves to nothing
// leaves the key as it was.
int TextSetFont(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Handle<Font> font = GetHandleFromLuaArg<Font>(L, 2);
    frame.Clear();
    if (font.GetObject())
        SetKey<Handle<Font>>(agent, kTextFont, font);
    return frame.Return();
}

int TextSetColor(lua_State* L)
{
    return SetColorKey(L, kTextColor);
}

int TextEnableBackground(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const bool on = frame.Bool(2);
    frame.Clear();
    SetKey<bool>(agent, kTextBackground, on);
    return frame.Return();
}

int TextSetBackgroundColor(lua_State* L)
{
    return SetColorKey(L, kTextBackgroundColor);
}

int TextGetBackgroundColor(lua_State* L)
{
    return PushKeyOrNil<Color>(L, kTextBackgroundColor,
                               [](lua_State* state, const Color& color) { ScriptManager::PushColor(state, color); });
}

int TextSetKerning(lua_State* L)
{
    return SetNumberKey(L, kTextKerning);
}

int TextSetScale(lua_State* L)
{
    return SetNumberKey(L, kTextScale);
}

int TextSetWidth(lua_State* L)
{
    return SetNumberKey(L, kTextWidth);
}

int TextSetMinWidth(lua_State* L)
{
    return SetNumberKey(L, kTextMinWidth);
}

int TextGetMinWidth(lua_State* L)
{
    return PushKeyOrNil<float>(L, kTextMinWidth, [](lua_State* state, float width) { lua_pushnumber(state, width); });
}

// An agent's text object: its laid-out size, lines and pages, the
// controller that reveals it, and the two switches of every text's layout.

#include <cmath>

#include "animation/controllers/PlaybackController.h"
#include "containers/DCArray.h"
#include "lua.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scriptfunctions/controller/ControllerFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "scriptfunctions/text/TextFunctions.h"

namespace {

// The agent's text object under the empty name, never made here.
RenderObject_Text* TextObjectOf(const Ptr<Agent>& agent)
{
    Node* node = agent ? agent->GetNode() : nullptr;
    return node ? node->GetObjData<RenderObject_Text>(Symbol(), false) : nullptr;
}

// Argument 2, read only when the call passes it: a text to lay out in
// place of the object's own; the empty text means the object's own.
String ReplacementText(const ScriptFunctionFrame& frame)
{
    return frame.ArgCount() > 1 ? frame.Text(2) : String();
}

// A size of the given text, or of the object's own; 0 without one.
template <class Measure>
int PushSize(lua_State* L, Measure measure)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const String text = ReplacementText(frame);
    frame.Clear();
    RenderObject_Text* object = TextObjectOf(agent);
    lua_pushnumber(L, object ? std::fabs(measure(*object, text)) : 0.0f);
    return frame.Return();
}

} // namespace

int TextGetWidth(lua_State* L)
{
    return PushSize(L, [](RenderObject_Text& object, const String& text) {
        return text.empty() ? object.GetWidth() : object.ComputeWidth(text);
    });
}

int TextGetHeight(lua_State* L)
{
    return PushSize(L, [](RenderObject_Text& object, const String& text) {
        return text.empty() ? object.GetHeight() : object.ComputeHeight(text);
    });
}

int TextGetLineHeight(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    RenderObject_Text* object = TextObjectOf(agent);
    lua_pushnumber(L, object ? object->GetLineHeight() : 0.0f);
    return frame.Return();
}

int TextGetNumLines(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const String text = ReplacementText(frame);
    frame.Clear();
    int lines = 0;
    if (RenderObject_Text* object = TextObjectOf(agent))
        lines = text.empty() ? object->GetLines(nullptr) : object->GetNumLines(text);
    lua_pushinteger(L, lines);
    return frame.Return();
}

// Nothing at all without a text object.
int TextGetLines(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const String text = ReplacementText(frame);
    frame.Clear();
    RenderObject_Text* object = TextObjectOf(agent);
    if (!object)
        return frame.Return();
    DCArray<String> lines;
    object->GetLines(&lines, text.empty() ? nullptr : &text);
    lua_createtable(L, lines.GetSize(), 0);
    for (int i = 0; i < lines.GetSize(); ++i) {
        lua_pushlstring(L, lines[i].c_str(), lines[i].length());
        lua_rawseti(L, -2, i + 1);
    }
    return frame.Return();
}

int TextGetNumPages(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    if (RenderObject_Text* object = TextObjectOf(agent))
        lua_pushinteger(L, object->GetNumPages());
    else
        lua_pushnil(L);
    return frame.Return();
}

int TextGetCurPage(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    if (RenderObject_Text* object = TextObjectOf(agent))
        lua_pushinteger(L, object->mCurPage);
    else
        lua_pushnil(L);
    return frame.Return();
}

// A page outside the text's pages changes nothing.
int TextSetCurPage(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const int page = frame.StoredInt(2);
    frame.Clear();
    RenderObject_Text* object = frame.Refused() ? nullptr : TextObjectOf(agent);
    if (object)
        object->SetCurPage(page);
    return frame.Return();
}

// The page the reveal has reached becomes current, and its controller's root
// moves on to where that page ends; false without a controller.
int TextAdvancePage(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    bool advanced = false;
    if (RenderObject_Text* object = TextObjectOf(agent)) {
        object->SetCurPage(object->GetDisplayedPage());
        advanced = object->AdvancePage();
    }
    lua_pushboolean(L, advanced);
    return frame.Return();
}

int TextSetPlaybackController(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Ptr<PlaybackController> controller(GetControllerFromLuaArg(L, 2));
    frame.Clear();
    RenderObject_Text* object = controller ? TextObjectOf(agent) : nullptr;
    if (object)
        object->SetPlaybackController(controller.get());
    return frame.Return();
}

// A controller of length 0 named "ScriptTextPBC_" and the agent's name: it
// reveals nothing until the script gives it a length.
int TextCreatePlaybackController(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    RenderObject_Text* object = TextObjectOf(agent);
    const Ptr<PlaybackController> controller(object ? PlaybackController::Create() : nullptr);
    if (controller) {
        controller->SetLength(0.0f);
        controller->SetName(Symbol("ScriptTextPBC_" + agent->GetName()));
        object->SetPlaybackController(controller.get());
    }
    PushControllerToLua(L, controller.get());
    return frame.Return();
}

int TextRenderEmptyChars(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool on = frame.Bool(1);
    frame.Clear();
    RenderObject_Text::SetRenderEmptyChars(on);
    return frame.Return();
}

int TextRefreshRenderedText(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    RenderObject_Text::RefreshRenderedText();
    return frame.Return();
}

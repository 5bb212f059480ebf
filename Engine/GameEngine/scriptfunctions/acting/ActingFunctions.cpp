// Actors and agents, the style module's switches, and the idle of a mood's
// group in a loaded style guide.

#include "scriptfunctions/acting/ActingFunctions.h"

#include "acting/ActingConsole.h"
#include "acting/guides/StyleGuide.h"
#include "acting/maps/ActorAgentMapper.h"
#include "acting/palettes/ActingPaletteClass.h"
#include "acting/palettes/ActingPaletteGroup.h"
#include "acting/style/Style.h"
#include "animation/chores/AnimOrChore.h"
#include "core/console/ConsoleBase.h"
#include "lua.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

int ActorToAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String actor = frame.Text(1);
    frame.Clear();
    const String agent = ActorAgentMapper::ActorToAgent(actor);
    lua_pushlstring(L, agent.c_str(), agent.size());
    return frame.Return();
}

// Agent names are already what scripts pass on: the arguments come back.
int AgentToActor(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    return frame.Return();
}

int StyleIdleUsePersistentBehavior(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    Style::SetIdleUsePersistentBehavior(true);
    return frame.Return();
}

int StyleIdleSetManualControl(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool manual = frame.Bool(1);
    frame.Clear();
    Style::SetIdleManualControl(manual);
    return frame.Return();
}

namespace {

// The mood's group (its default one for an empty name), or null.
ActingPaletteGroup* FindMoodGroup(StyleGuide* guide, const String& mood, const String& group)
{
    ActingPaletteClass* paletteClass = guide ? guide->FindPaletteClass(mood) : nullptr;
    if (!paletteClass)
        return nullptr;
    return group.empty() ? paletteClass->GetDefaultPaletteGroup() : paletteClass->FindPaletteGroup(group);
}

} // namespace

// Changes the loaded guide only: the file keeps its idle.
int StyleGuideSetMoodGroupIdle(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<StyleGuide> guide = GetHandleFromLuaArg<StyleGuide>(L, 1);
    const String mood = frame.Text(2);
    const String group = frame.Text(3);
    AnimOrChore idle;
    idle.SetName(GetAnyHandleFromLuaArg(L, 4).GetObjectName());
    frame.Clear();
    ActingPaletteGroup* found = FindMoodGroup(guide.GetObject(), mood, group);
    const bool set = found && idle.Load();
    if (set)
        found->mIdle = idle;
    else if (ConsoleBase* console = ActingConsole())
        *console << "Warning, error in StyleGuideSetMoodIdle\n";
    lua_pushboolean(L, set);
    return frame.Return();
}

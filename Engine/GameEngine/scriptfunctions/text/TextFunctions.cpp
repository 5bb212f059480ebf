// An agent's words: the text module follows the key.

#include "scriptfunctions/text/TextFunctions.h"

#include "propertyset/PropertySet.h"
#include "scene/agents/Agent.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Stores the text a script passes in the agent's own properties under this one key, touching no
// text object itself.
const Symbol kTextString("Text String");

ScriptBindingEntry sTextSet(GetScriptBindingGroup(eScriptGroupText), &TextSet, "TextSet");

} // namespace

int TextSet(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const String text = frame.Text(2);
    // Both arguments are read before the clear, which drops them from the Lua stack; nothing is
    // pushed afterwards, so the script gets no result.
    frame.Clear();
    Handle<PropertySet> props = agent ? agent->GetAgentProps() : Handle<PropertySet>();
    if (PropertySet* set = props.GetObject())
        set->SetKeyValue<String>(kTextString, text, true);
    return frame.Return();
}

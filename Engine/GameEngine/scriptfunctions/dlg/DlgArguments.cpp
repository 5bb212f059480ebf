// How scripts name dialogs and the objects in them.

#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgNode.h"
#include "lua.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "script/values/PushToLua.h"
#include "scriptfunctions/dlg/DlgFunctions.h"

// Turns script arguments into dialog objects, and dialog objects back into Lua values. StartDialog
// uses this lookup to decide where a run begins. A name, when given, settles the matter: if it
// matches nothing, the id is not tried. Both outputs are nulled first, so an unloaded dialog
// leaves them null.
void GetDlgObjectFromLuaArg(lua_State* L, int index, const Handle<Dlg>& dlg, DlgNode*& node, DlgChild*& child)
{
    node = nullptr;
    child = nullptr;
    DlgObjID id = DlgObjID::GetNullID();
    Symbol name;
    ScriptManager::GetDlgObjIDParam(L, index, id, name);
    Dlg* loaded = dlg.GetObject();
    if (!loaded)
        return;
    if (name != Symbol::EmptySymbol) {
        node = loaded->FindNodeByName(name);
        if (!node)
            child = loaded->FindChildByNameInNodes(name).get();
    } else if (!id.IsNull()) {
        node = loaded->FindByID(id);
        if (!node)
            child = loaded->FindChildByID(id).get();
    }
}

void PushDlgNodeRefToLua(lua_State* L, const DlgObjID& id, const Handle<Dlg>& dlg)
{
    // Three slots cover the deepest point here: the table, a key and its value.
    lua_checkstack(L, 3);
    lua_newtable(L);
    lua_pushstring(L, "Node ID");
    PushDlgObjIDToLua(L, id);
    lua_settable(L, -3);
    lua_pushstring(L, "Dlog");
    const Ptr<ScriptObject> object = ScriptManager::GetHandleScriptObject(dlg);
    if (object)
        object->PushToLua(L, true);
    else
        lua_pushnil(L);
    // With no script object the value is nil, so the field "Dlog" is simply absent from the table.
    lua_settable(L, -3);
}

// The choices a running node-graph dialog offers, and the callbacks scripts
// register with the dialogs.

#include "containers/Set.h"
#include "core/console/ConsoleBase.h"
#include "dlg/choices/DlgChoiceInstance.h"
#include "dlg/choices/DlgChoiceRegister.h"
#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "dlg/runtime/DlgConditionInstance.h"
#include "dlg/text/DlgBracketedText.h"
#include "lua.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "script/values/LUAFunction.h"
#include "script/values/PushToLua.h"
#include "scriptfunctions/dlg/DlgFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// The keyword of no node kind, and the one of every kind.
constexpr int kNoNodeType = 19;

// One offered choice: the instance and its choice id.
struct Offered {
    // GatherChoices stores non-null choices only, so the functions below dereference this without
    // a check.
    Ptr<DlgChoiceInstance> mpChoice;
    // The number GetInputInstance gave for the choice, which scripts pass back to DlgSelectChoice.
    // It is not the DlgObjID that the choice instance itself keeps under the same member name.
    int mChoiceID = -1;
};

// The instance's choices that have an input condition, in gathering order;
// false when there is no such instance.
bool GatherChoices(int instanceId, std::vector<Offered>& out)
{
    DlgManager* manager = DlgManager::Get();
    const Ptr<DlgInstance> instance = manager ? manager->FindInstance(instanceId) : Ptr<DlgInstance>();
    if (!instance)
        return false;
    DCArray<Ptr<DlgChoiceInstance>> choices;
    instance->CollectChoices(choices);
    for (int i = 0; i < choices.GetSize(); ++i) {
        int id = -1;
        // A choice without an input condition has nothing for a script to select, so it is left
        // out: of three choices whose second has none, two are stored.
        if (choices[i] && choices[i]->GetInputInstance(id))
            out.push_back(Offered{choices[i], id});
    }
    // True says the instance exists, even when nothing was stored. The callers below ignore the
    // result and go by the contents of the vector.
    return true;
}

// The result points into the vector, so it holds only while the vector lives and is not changed.
const Offered* FindChoice(const std::vector<Offered>& offered, int choiceId)
{
    for (const Offered& choice : offered)
        if (choice.mChoiceID == choiceId)
            return &choice;
    return nullptr;
}

void SetField(lua_State* L, const char* name)
{
    // Expects the value on top and its table just below. The stack goes from table, value to
    // table, value, name; the insert makes it table, name, value; lua_settable then pops two and
    // leaves the table on top for the next field.
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_settable(L, -3);
}

// The choice's table: its ids, first line, dialog and the two presentation
// keys scripts show.
void PushChoiceTable(lua_State* L, const Offered& offered)
{
    DlgChoiceInstance& choice = *offered.mpChoice;
    lua_checkstack(L, 4);
    lua_newtable(L);
    lua_pushinteger(L, offered.mChoiceID);
    SetField(L, "Choice ID");
    // Goes under a separate key because the two ids differ in use: "Choice ID" selects the choice,
    // while this one identifies the child in the dialog.
    PushDlgObjIDToLua(L, choice.mChoiceID);
    SetField(L, "Choice Object ID");
    String line = choice.GetFirstLineText();
    // Stripping edits the local string, and has to come before the push because Lua takes its own
    // copy of the text.
    DlgStripBracketedText(line);
    lua_pushstring(L, line.c_str());
    SetField(L, "First Line");
    const Ptr<ScriptObject> dlg = ScriptManager::GetHandleScriptObject(choice.GetDlgHandle());
    if (dlg)
        dlg->PushToLua(L, true);
    else
        lua_pushnil(L);
    SetField(L, "Dlog");
    // Both arrays are indexed by the same k, so their entries must stay in the same order, and the
    // loop bound of 2 must follow their length.
    static const Symbol kShown[] = {Symbol("Choice Display Text"), Symbol("Choice Icon")};
    static const char* const kShownNames[] = {"Choice Display Text", "Choice Icon"};
    PropertySet& props = choice.GetPresentationProps();
    Set<Symbol> keys;
    props.GetKeys(keys, false);
    // Walks the keys the set really has, so a choice without display text or icon gets no such
    // field and a script reads nil there.
    for (const Symbol& key : keys) {
        for (int k = 0; k < 2; ++k) {
            if (key != kShown[k])
                continue;
            MetaClassDescription* type = props.GetKeyMetaClassDescription(key);
            void* value = props.GetBlindKeyValue(key, true);
            // Without both a type and a value there is nothing to convert. Skipping before the
            // push keeps the table on top of the stack, where SetField needs it.
            if (!type || !value)
                continue;
            ScriptManager::PushMetaValue(L, value, type);
            SetField(L, kShownNames[k]);
        }
    }
}

// Appends a callback of the name (argument 1) to the list.
int AddCallback(lua_State* L, Callbacks& list)
{
    // The four DlgAddCallback functions share this body and differ only in the list they pass. The
    // name is copied out before Clear drops the argument it came from.
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    frame.Clear();
    if (auto* function = new LUAFunction(name))
        list.Add(function);
    return frame.Return();
}

// The node type of the keyword in argument 2, "all" giving every kind.
int NodeCallbackType(const String& keyword)
{
    if (keyword.IsEqualNoCase("all"))
        return DlgExecutor::kAllNodeTypes;
    return DlgGetNodeTypeFromName(keyword);
}

// The function pointer decides whether the begin or the end callback is set; reading the name and
// the node type is the same for both.
int SetNodeCallback(lua_State* L, void (*set)(int, const String&))
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    const int type = NodeCallbackType(frame.Text(2));
    frame.Clear();
    // An unknown keyword changes nothing and prints nothing.
    if (type != kNoNodeType)
        set(type, name);
    return frame.Return();
}

} // namespace

// Returns an array of choice tables. An unknown instance gives an empty table, not nil, so a
// script can loop over the result without a test.
int DlgGetChoices(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, UID::InvalidID());
    frame.Clear();
    std::vector<Offered> offered;
    GatherChoices(id, offered);
    lua_newtable(L);
    int k = 0;
    for (const Offered& choice : offered) {
        // Keys count from 1, as Lua arrays do: two choices land at 1 and 2. PushChoiceTable then
        // leaves one table above the key, which is the layout lua_settable expects.
        lua_pushinteger(L, ++k);
        PushChoiceTable(L, choice);
        lua_settable(L, -3);
    }
    return frame.Return();
}

// Selecting means setting the input condition's value to true under the choice id; the dialog is
// not advanced here.
int DlgSelectChoice(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, UID::InvalidID());
    const int choiceId = frame.Int(2, -1);
    frame.Clear();
    std::vector<Offered> offered;
    GatherChoices(id, offered);
    // The choices are gathered afresh on each call, so an id that a script kept from an earlier
    // DlgGetChoices is refused with a warning once its choice is no longer offered.
    if (FindChoice(offered, choiceId))
        DlgConditionInstanceInput::SetValue(choiceId, true);
    else
        ConsolePrintf(0, nullptr,
                      "Warning, DlgSelectChoice( instance id: %d, choice id: %d ) called, and instance and/or "
                      "choice not found\n",
                      id, choiceId);
    return frame.Return();
}

int DlgChoiceLeadsToUnplayedNode(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // The keyword goes straight to the name lookup, without the "all" case that NodeCallbackType
    // adds for the callback setters.
    const int type = DlgGetNodeTypeFromName(frame.Text(1));
    const int id = frame.Int(2, UID::InvalidID());
    const int choiceId = frame.Int(3, -1);
    const int depth = frame.Int(4, 0);
    frame.Clear();
    std::vector<Offered> offered;
    GatherChoices(id, offered);
    const Offered* choice = FindChoice(offered, choiceId);
    // An unknown instance also ends here, since it leaves the vector empty. The script gets false
    // as well as the warning.
    if (!choice) {
        ConsolePrintf(0, nullptr,
                      "Warning, DlgChoiceLeadsToUnplayedNode called, and instance and/or choice not found\n");
        lua_pushboolean(L, 0);
        return frame.Return();
    }
    const DlgObjID nodeId = choice->mpChoice->mNodeID;
    const DlgObjID childId = choice->mpChoice->mChoiceID;
    const Handle<Dlg> dlg = choice->mpChoice->GetDlgHandle();
    bool leads = false;
    // An unknown node type, an unloaded dialog, a null id or a negative depth skips the search,
    // and the answer stays false. A depth left out counts as 0 and passes.
    if (type != kNoNodeType && dlg.GetObject() && !nodeId.IsNull() && !childId.IsNull() && depth >= 0) {
        // An evaluation context, unlike the live-run one StartDialog makes: the question is asked
        // without starting the dialog.
        const Ptr<DlgContext> context(new DlgContext(dlg, DlgContext::eEvaluation, nullptr, Ptr<PropertySet>()));
        DlgNodeCriteria criteria;
        criteria.mTestType.mVal = DlgNodeCriteria::EnumTestT::eRequired;
        criteria.mFlagsThreshold.mVal = DlgNodeCriteria::EnumThresholdT::eAny;
        criteria.mCriteriaThreshold.mVal = DlgNodeCriteria::EnumThresholdT::eAny;
        criteria.mDefaultResult.mVal = DlgNodeCriteria::EnumDefaultResultT::eDefaultToNotPass;
        // The one class the criteria name is the script's node type, and the settings above make a
        // match required, with not passing as the default.
        criteria.AddClassID(type);
        // The manager needs no null test at this point: a choice was found, and GatherChoices
        // finds none without a manager.
        leads = DlgManager::Get()->LeadsToUnplayedNode(context, Handle<Dlg>(), criteria, nodeId, childId, depth, true);
    }
    lua_pushboolean(L, leads ? 1 : 0);
    return frame.Return();
}

int DlgAddCallbackChoicesAvailable(lua_State* L)
{
    return AddCallback(L, DlgChoiceRegister::GetChoicesAvailableCallbacks());
}

int DlgAddCallbackChoicesChanged(lua_State* L)
{
    return AddCallback(L, DlgChoiceRegister::GetChoicesChangedCallbacks());
}

int DlgAddCallbackDialogBegin(lua_State* L)
{
    return AddCallback(L, DlgManager::GetDialogBeginCallbacks());
}

int DlgAddCallbackDialogEnd(lua_State* L)
{
    return AddCallback(L, DlgManager::GetDialogEndCallbacks());
}

// Begin and end callbacks are kept per node type and go through a setter, whereas the four
// functions above append to a list.
int DlgSetCallbackNodeBegin(lua_State* L)
{
    return SetNodeCallback(L, &DlgExecutor::SetCallbackNodeBegin);
}

int DlgSetCallbackNodeEnd(lua_State* L)
{
    return SetNodeCallback(L, &DlgExecutor::SetCallbackNodeEnd);
}

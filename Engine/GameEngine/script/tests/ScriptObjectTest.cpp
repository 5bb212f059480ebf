/*
 * Checks the life of script objects, the twins that stand for engine objects, symbols and handles
 * in Lua. Looking up an object yields its one twin, pushing the twin gives a table with a
 * "__ScriptObject" userdata, and detaching puts the twin on the dead list, where it stays until
 * the collector finalises that userdata. The tests follow this path and compare the lists, the
 * locks on the engine object and the number of live twins. The later ones cover the readers that
 * turn a stack value back into a twin or a symbol, and the lines they log.
 */
#include <string>

#include "resource/HandleObjectInfo.h"
#include "script/tests/ScriptObjectTestSupport.h"

namespace script_test {
namespace {

MetaClassDescription* TestType()
{
    return GetMetaClassDescription<TestObject>();
}

// A symbol object as the pushers make it: new, symbol set, detached at once.
void PushSymbolObject(lua_State* L, const char* text)
{
    // The table is left on the stack for the caller to store or drop. Nobody deletes the object by
    // hand: once detached, it goes when the collector takes its table.
    ScriptObject* object = ScriptObject::New();
    object->SetSymbol(Symbol(text));
    object->PushToLua(L, true);
    object->DetachFromLua(L, true);
}

TEST_F(ScriptObjectTest, OneEngineObjectHasOneTwinAndOneTable)
{
    TestObject& object = MakeObject();
    Ptr<ScriptObject> twin = ScriptManager::GetOrCreateScriptObject(&object, TestType());
    ASSERT_TRUE(twin);
    EXPECT_EQ(ScriptManager::GetOrCreateScriptObject(&object, TestType()), twin);
    EXPECT_EQ(ScriptManager::FindScriptObject(&object), twin);
    // Two calls to create and one to find have been made, yet there is a single lock, because the
    // lock belongs to the twin and not to each lookup.
    EXPECT_EQ(object.mScriptLocks, 1);
    EXPECT_EQ(twin->GetKind(), ScriptObject::eKindObject);
    EXPECT_TRUE(twin->HasFlag(ScriptObject::eOnObjectsList));
    EXPECT_EQ(twin->GetTableRef(), -1); // the table comes with the first push

    PushTwin(twin, "a");
    const int ref = twin->GetTableRef();
    PushTwin(ScriptManager::GetOrCreateScriptObject(&object, TestType()), "b");
    // The reference is kept from the first push, so a second push yields the same table and
    // scripts can compare objects by identity.
    EXPECT_EQ(twin->GetTableRef(), ref);
    EXPECT_EQ(Eval("rawequal(a, b)"), "true");
    EXPECT_EQ(Eval("type(a.__ScriptObject)"), "userdata");
    EXPECT_EQ(Eval("getmetatable(a)"), "nil");

    EXPECT_FALSE(ScriptManager::GetOrCreateScriptObject(nullptr, TestType()));
    EXPECT_FALSE(ScriptManager::FindScriptObject(nullptr));
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptObjectTest, DeletingTheTwinLeavesScriptsAPlainTable)
{
    TestObject& object = MakeObject();
    Ptr<ScriptObject> twin = ScriptManager::GetOrCreateScriptObject(&object, TestType());
    PushTwin(twin, "a");
    // The raw pointer is needed because the Ptr must be released before the delete; otherwise it
    // would still refer to the deleted twin.
    ScriptObject* raw = twin.get();
    twin.reset();
    delete raw; // what an agent's subsystem does when the agent goes

    // Deleting the twin gives back its lock on the engine object and removes it from the lookup,
    // while the script's table lives on without its entry.
    EXPECT_EQ(object.mScriptLocks, 0);
    EXPECT_FALSE(ScriptManager::FindScriptObject(&object));
    EXPECT_EQ(Eval("type(a)"), "table");
    EXPECT_EQ(Eval("a.__ScriptObject"), "nil");
    lua_getfield(L(), LUA_GLOBALSINDEX, "a");
    EXPECT_FALSE(ScriptManager::GetScriptObjectParam(L(), 1));
    EXPECT_EQ(lua_gettop(L()), 1);
    lua_settop(L(), 0);
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "ScriptError", ": Parameter at index 1 is not a valid Z6 object! (no script object)"}}));
}

TEST_F(ScriptObjectTest, UnboundAndDetachedTwinsWaitForTheCollector)
{
    TestObject& object = MakeObject();
    // A starting count, so the checks below measure only the twin made here. The Ptr to it lives
    // in an inner block and is gone before the collector runs.
    const size_t before = LiveScriptObjects();
    {
        Ptr<ScriptObject> twin = ScriptManager::GetOrCreateScriptObject(&object, TestType());
        PushTwin(twin, "a");
        // What a playback controller does when it goes.
        twin->SetObject(nullptr, nullptr);
        twin->DetachFromLua(L(), false);
        EXPECT_TRUE(twin->HasFlag(ScriptObject::eOnDeadList));
        EXPECT_EQ(twin->GetTableRef(), -1);
        // A second detach keeps it where it is.
        twin->DetachFromLua(L(), false);
        EXPECT_TRUE(twin->HasFlag(ScriptObject::eOnDeadList));
        // Still 1 after two detaches: the twin is not entered in the list twice.
        EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), 1);
    }
    EXPECT_EQ(object.mScriptLocks, 0);
    EXPECT_FALSE(ScriptManager::FindScriptObject(&object));
    // Detaching gives the userdata this metatable from the registry. Its finaliser is what deletes
    // the twin when the collector takes the userdata.
    lua_getfield(L(), LUA_REGISTRYINDEX, "GarbageCollectedScriptObjectMetaTable");
    SetGlobal("collectorMeta");
    EXPECT_EQ(Eval("getmetatable(a.__ScriptObject) == collectorMeta"), "true");

    // Held by the script: the collector keeps it.
    EXPECT_EQ(Run("collectgarbage('collect')"), "");
    EXPECT_EQ(LiveScriptObjects(), before + 1);
    // The global was the last reference to the table. Without it the table and its userdata are
    // collected, and the twin leaves the dead list and is deleted.
    EXPECT_EQ(Run("a = nil collectgarbage('collect')"), "");
    EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), 0);
    EXPECT_EQ(LiveScriptObjects(), before);
}

TEST_F(ScriptObjectTest, CollectorTypesAndSymbolsAreDetachedAtTheirFirstPush)
{
    const size_t before = LiveScriptObjects();
    // Objects of a type whose twins are left to the collector, so a plain push also detaches them.
    CollectedObject* collected[3] = {&MakeCollected(), &MakeCollected(), &MakeCollected()};
    for (CollectedObject* object : collected) {
        const Ptr<ScriptObject> twin =
            ScriptManager::GetOrCreateScriptObject(object, GetMetaClassDescription<CollectedObject>());
        EXPECT_EQ(twin->PushToLua(L(), false), 1);
        EXPECT_TRUE(twin->IsDetached());
        EXPECT_FALSE(ScriptManager::FindScriptObject(object));
        // Drops the only Lua reference to the table, so the later collection can take it.
        lua_settop(L(), 0);
    }
    PushSymbolObject(L(), "a");
    PushSymbolObject(L(), "b");
    lua_settop(L(), 0);
    // Three collected objects and two symbols, all detached but not yet finalised.
    EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), 5);
    EXPECT_EQ(LiveScriptObjects(), before + 5);

    EXPECT_EQ(Run("collectgarbage('collect')"), "");
    EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), 0);
    EXPECT_EQ(LiveScriptObjects(), before);

    // Kept attached on request.
    const Ptr<ScriptObject> twin =
        ScriptManager::GetOrCreateScriptObject(collected[0], GetMetaClassDescription<CollectedObject>());
    // The earlier twin of this object has been collected, so this is a new one. With true as the
    // second argument the push leaves it attached, even for a collector type.
    twin->PushToLua(L(), true);
    EXPECT_FALSE(twin->IsDetached());
    lua_settop(L(), 0);
}

TEST_F(ScriptObjectTest, SymbolObjectsCompareThroughTheirSymbol)
{
    PushSymbolObject(L(), "hello");
    SetGlobal("s");
    PushSymbolObject(L(), "hello");
    SetGlobal("same");
    PushSymbolObject(L(), "bye");
    SetGlobal("other");
    PushSymbolObject(L(), "5");
    SetGlobal("five");
    // Stock Lua answers == between different types with false and asks no metamethod, so rows such
    // as s == 'hello' hold the linked Lua to its own rule: a table on the left is asked, a string
    // on the left is not. The number 5 matches the symbol made from the text "5". Comparing with a
    // table or nil is false and logs nothing.
    const struct {
        const char* mpExpression;
        const char* mpResult;
    } cases[] = {
        {"s == 'HeLLo'", "true"}, // symbols ignore ASCII case
        {"s == 'hello'", "true"},
        {"'hello' == s", "false"}, // a string on the left never asks the table
        {"s == 'bye'", "false"},
        {"s == same", "true"},
        {"s == other", "false"},
        {"s == s", "true"},
        {"five == 5", "true"},
        {"s == {}", "false"},
        {"s == nil", "false"},
        {"s ~= 'hello'", "false"},
        {"table.find({'x', 'y'}, s)", "nil"},
        {"getmetatable(s).__eq(s, 'HELLO')", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.mpExpression), c.mpResult) << c.mpExpression;
    EXPECT_EQ(mCapture.Lines(), Lines{});
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptObjectTest, HandlesArePushedAsTheirCacheRecord)
{
    HandleObjectInfo* prefsRecord = mpPrefs->GetHandleObjectInfo();
    const Handle<PropertySet> prefs(prefsRecord);
    auto* thing = static_cast<TestObject*>(TestType()->New());
    const Handle<TestObject> thingHandle(mpEngine->mObjCache.AddObject<TestObject>("thing.test", thing));

    // A push returns the number of values it put on the stack: 1 here, and 0 for the empty handle
    // below, which leaves the stack untouched.
    EXPECT_EQ(ScriptManager::PushHandle(L(), prefs), 1);
    SetGlobal("p");
    EXPECT_EQ(ScriptManager::PushHandle(L(), prefs), 1);
    SetGlobal("p2");
    EXPECT_EQ(ScriptManager::PushHandle(L(), thingHandle), 1);
    SetGlobal("t");
    EXPECT_EQ(ScriptManager::PushHandle(L(), Handle<PropertySet>()), 0);
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_FALSE(ScriptManager::GetHandleScriptObject(Handle<PropertySet>()));

    // Both pushes reach the same cache record and so the same twin and table. The record is
    // therefore locked only once, as checked below.
    EXPECT_EQ(Eval("rawequal(p, p2)"), "true");
    lua_getfield(L(), LUA_REGISTRYINDEX, "PropertySetMetaTable");
    SetGlobal("propertySetMeta");
    // Handles to property sets get a metatable, which gives scripts their keys as fields; the
    // handle to another type has none.
    EXPECT_EQ(Eval("getmetatable(p) == propertySetMeta"), "true");
    EXPECT_EQ(Eval("getmetatable(t)"), "nil");
    // The twin keeps its record referenced while it lives.
    EXPECT_EQ(prefsRecord->mScriptLockCount, 1);

    const Ptr<ScriptObject> prefsTwin = ScriptManager::GetHandleScriptObject(prefs);
    // The twin's object is the cache record and not the property set it leads to.
    EXPECT_EQ(prefsTwin->GetObject(), prefsRecord);
    EXPECT_EQ(prefsTwin->GetTypeName(), "Handle<PropertySet>");
    EXPECT_EQ(ScriptManager::GetHandleScriptObject(thingHandle)->GetTypeName(), "Handle<ScriptTest::TestObject>");

    // Print joins its arguments into one line with nothing between them, so the two descriptions
    // follow each other directly.
    EXPECT_EQ(Run("print(p, t)"), "");
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "ScriptOutput", "\"Cached Object: prefs.prop\"\"Cached Object: thing.test\""}}));
}

TEST_F(ScriptObjectTest, AgentTablesCarryTheirPropertySet)
{
    FakeAgent& withProps = MakeAgent();
    withProps.mProps = Handle<PropertySet>(mpPrefs->GetHandleObjectInfo());
    FakeAgent& without = MakeAgent();

    const Ptr<ScriptObject> agent = ScriptManager::GetAgentScriptObject(withProps.AsAgent());
    EXPECT_EQ(agent->GetTypeName(), "Agent");
    PushTwin(agent, "a");
    PushTwin(ScriptManager::GetAgentScriptObject(without.AsAgent()), "b");
    // A push of the same handle yields the table of the record's single twin, so the agent's field
    // can be compared with it by identity.
    ScriptManager::PushHandle(L(), withProps.mProps);
    SetGlobal("props");
    EXPECT_EQ(Eval("rawequal(a.mProps, props)"), "true");
    EXPECT_EQ(Eval("b.mProps"), "nil");

    // Unbinding takes the property set away from the script.
    agent->SetObject(nullptr, nullptr);
    // Unbinding clears only the property set field. The userdata stays, since the twin is still
    // attached to its table.
    EXPECT_EQ(Eval("a.mProps"), "nil");
    EXPECT_EQ(Eval("type(a.__ScriptObject)"), "userdata");
    EXPECT_EQ(agent->GetTypeName(), "");

    // Before the scene library exists no twin is an agent.
    ScopedSeam<ScriptAgentSeam> noScenes(nullptr);
    FakeAgent& early = MakeAgent();
    // This agent has the same property set as the first one, so the missing field on "c" can only
    // come from the absent scene library.
    early.mProps = withProps.mProps;
    PushTwin(ScriptManager::GetAgentScriptObject(early.AsAgent()), "c");
    EXPECT_EQ(Eval("c.mProps"), "nil");
}

TEST_F(ScriptObjectTest, TypeNamesOfObjectsAndSymbols)
{
    TestObject& object = MakeObject();
    const Ptr<ScriptObject> twin = ScriptManager::GetOrCreateScriptObject(&object, TestType());
    EXPECT_EQ(twin->GetTypeName(), "ScriptTest::TestObject");
    PushSymbolObject(L(), "x");
    EXPECT_EQ(ScriptManager::GetScriptObjectParam(L(), 1)->GetTypeName(), "Symbol");
    lua_settop(L(), 0);
    twin->SetObject(nullptr, nullptr);
    EXPECT_EQ(twin->GetTypeName(), "");
}

TEST_F(ScriptObjectTest, PrintShowsObjectNamesAndSymbols)
{
    TestObject& object = MakeObject("Chair");
    PushTwin(ScriptManager::GetOrCreateScriptObject(&object, TestType()), "chair");
    PushSymbolObject(L(), "hello");
    SetGlobal("s");
    // A twin that is neither bound to an object nor given a symbol, to see what print makes of it.
    ScriptObject* unbound = ScriptObject::New();
    unbound->PushToLua(L(), true);
    SetGlobal("u");
    EXPECT_EQ(Run("print('<', chair, s, u, '>')"), "");
    // The object prints as its quoted name. The symbol prints as symbol: "" because it keeps no
    // text, and the unbound twin as "". Together they give the four quotes in a row.
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptOutput", "<\"Chair\"symbol: \"\"\"\">"}}));
    // It was pushed to stay attached and is not on the dead list, so the collector will not delete
    // it and the test must.
    delete unbound;
}

TEST_F(ScriptObjectTest, ObjectReadersReportWhatIsWrong)
{
    TestObject& object = MakeObject();
    PushTwin(ScriptManager::GetOrCreateScriptObject(&object, TestType()), "obj");
    EXPECT_EQ(Run("f = io.stdout"), "");
    // A userdata of no size and no metatable, as newproxy(false) made one.
    lua_newuserdata(L(), 0);
    SetGlobal("proxy");
    const struct {
        const char* mpValue; // nothing: the argument is absent
        // Quiet silences only the message for a table without a script object; the other messages
        // appear in rows where it is set. Nil is accepted without a message even when it is not
        // set.
        bool mbQuiet;
        bool mbFound;
        const char* mpMessage;
    } cases[] = {
        {"obj", false, true, nullptr},
        {"nil", false, false, nullptr},
        {"{}", true, false, nullptr},
        {"{}", false, false, ": Parameter at index 1 is not a valid Z6 object! (no script object)"},
        {"5", true, false, ": Parameter at index 1 is not a valid Z6 object! (no table)"},
        {nullptr, true, false, ": Parameter at index 1 is not a valid Z6 object! (no table)"},
        {"{__ScriptObject = 1}", true, false,
         ": Parameter at index 1 is not a valid Z6 object! (script object not userdata)"},
        // Somebody else's userdata is not taken for a script object.
        {"{__ScriptObject = f}", true, false,
         ": Parameter at index 1 is not a valid Z6 object! (script object not userdata)"},
        {"{__ScriptObject = proxy}", true, false,
         ": Parameter at index 1 is not a valid Z6 object! (script object not userdata)"},
    };
    for (const auto& c : cases) {
        mCapture.Clear();
        if (c.mpValue) {
            EXPECT_EQ(Run(std::string("arg = ") + c.mpValue), "");
        }
        // The stack is emptied after the chunk has run. In the row without a value nothing is
        // pushed, so index 1 lies above the top.
        lua_settop(L(), 0);
        if (c.mpValue)
            lua_getfield(L(), LUA_GLOBALSINDEX, "arg");
        const int top = lua_gettop(L());
        const bool found = static_cast<bool>(ScriptManager::GetScriptObjectParam(L(), 1, c.mbQuiet));
        EXPECT_EQ(found, c.mbFound) << (c.mpValue ? c.mpValue : "(none)");
        // This check must log nothing itself: the lines compared below still hold at most the one
        // message from the reader above.
        EXPECT_EQ(ScriptManager::IsScriptObjectParam(L(), 1), c.mbFound) << (c.mpValue ? c.mpValue : "(none)");
        EXPECT_EQ(lua_gettop(L()), top);
        const Lines expected = c.mpMessage ? Lines{{0, "ScriptError", c.mpMessage}} : Lines{};
        EXPECT_EQ(mCapture.Lines(), expected) << (c.mpValue ? c.mpValue : "(none)");
    }
    lua_settop(L(), 0);
    // A negative index names the same value but is reported as given.
    lua_newtable(L());
    // With nil on top the table is at index -2, so the message can show the index as the caller
    // wrote it.
    lua_pushnil(L());
    mCapture.Clear();
    EXPECT_FALSE(ScriptManager::GetScriptObjectParam(L(), -2));
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "ScriptError", ": Parameter at index -2 is not a valid Z6 object! (no script object)"}}));
    lua_settop(L(), 0);
}

TEST_F(ScriptObjectTest, SymbolReaderTakesTextNumbersAndSymbolObjects)
{
    TestObject& object = MakeObject();
    // The six values stay on the stack at the noted indexes. The first three can be read as
    // symbols, the last three cannot and give an empty symbol.
    PushSymbolObject(L(), "Name");                                                      // 1
    lua_pushstring(L(), "NAME");                                                        // 2
    lua_pushnumber(L(), 12);                                                            // 3
    ScriptManager::GetOrCreateScriptObject(&object, TestType())->PushToLua(L(), false); // 4
    lua_pushboolean(L(), true);                                                         // 5
    lua_pushnil(L());                                                                   // 6

    EXPECT_EQ(ScriptManager::GetSymbolParam(L(), 1), Symbol("name"));
    EXPECT_EQ(ScriptManager::GetSymbolParam(L(), 2), Symbol("name"));
    EXPECT_EQ(ScriptManager::GetSymbolParam(L(), 3), Symbol("12"));
    // Lua's own text conversion changes a number on the stack into a string, which would upset a
    // script walking a table with that value as its key.
    EXPECT_EQ(lua_type(L(), 3), LUA_TNUMBER); // read from a copy
    EXPECT_EQ(mCapture.Lines(), Lines{});
    EXPECT_EQ(ScriptManager::GetSymbolParam(L(), 4), Symbol());
    EXPECT_EQ(ScriptManager::GetSymbolParam(L(), 5), Symbol());
    EXPECT_EQ(ScriptManager::GetSymbolParam(L(), 6), Symbol());
    // Four lines for three failures: the boolean gives one from the object reader and one from the
    // symbol reader, while the bound object and nil give one each.
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "ScriptError", ":Invalid Symbol"},
                     {0, "ScriptError", ": Parameter at index 5 is not a valid Z6 object! (no table)"},
                     {0, "ScriptError", ":Invalid Symbol"},
                     {0, "ScriptError", ":Invalid Symbol"}}));
    EXPECT_EQ(lua_gettop(L()), 6);
    lua_settop(L(), 0);
}

TEST_F(ScriptObjectTest, WrongTypeIsReportedOnlyInsideAThread)
{
    // Called here from the main state, with no script thread running, so nothing is logged.
    ScriptObject::ReportWrongType();
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

// Scripts can rewrite the "__ScriptObject" entry and reach the collector's
// finaliser; neither may reach a deleted object or delete a live one.
TEST_F(ScriptObjectTest, ScriptsCannotMisuseTheUserData)
{
    // One object per role: the first stays attached throughout, the second is detached so that its
    // userdata carries the finaliser, and the third has its table entry replaced.
    TestObject& attachedObject = MakeObject();
    TestObject& detachedObject = MakeObject();
    TestObject& swappedObject = MakeObject();
    PushTwin(ScriptManager::GetOrCreateScriptObject(&attachedObject, TestType()), "attached");
    Ptr<ScriptObject> detached = ScriptManager::GetOrCreateScriptObject(&detachedObject, TestType());
    PushTwin(detached, "detached");
    detached->SetObject(nullptr, nullptr);
    // Only detaching gives the userdata the collector's metatable, and through that the chunks
    // below reach __gc.
    detached->DetachFromLua(L(), false);

    // The finaliser acts only on a userdata handed to the collector.
    EXPECT_EQ(Run("getmetatable(detached.__ScriptObject).__gc(attached.__ScriptObject)\n"
                  "getmetatable(detached.__ScriptObject).__gc({})\n"
                  "getmetatable(detached.__ScriptObject).__gc()"),
              "");
    // The finaliser was called with the attached twin's userdata, with a plain table and with
    // nothing; the attached twin must still be found.
    EXPECT_TRUE(ScriptManager::FindScriptObject(&attachedObject));

    // Called early on its own userdata it deletes the object once; the
    // collector's later call finds nothing.
    detached.reset();
    EXPECT_EQ(Run("copy = detached.__ScriptObject\n"
                  "getmetatable(copy).__gc(copy)"),
              "");
    // The early call took the twin off the dead list, yet the table still holds the same userdata.
    // The collector finalises that userdata again in the next chunk, and this second call must not
    // delete anything.
    EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), 0);
    EXPECT_EQ(Eval("detached.__ScriptObject == copy"), "true");
    EXPECT_EQ(Run("detached = nil copy = nil collectgarbage('collect')"), "");

    // A table whose userdata was replaced still detaches; its object waits
    // for the shutdown.
    const Ptr<ScriptObject> swapped = ScriptManager::GetOrCreateScriptObject(&swappedObject, TestType());
    PushTwin(swapped, "swapped");
    // Now two tables share one userdata, and the swapped twin's own userdata is no longer
    // reachable from its table.
    EXPECT_EQ(Run("swapped.__ScriptObject = attached.__ScriptObject"), "");
    swapped->DetachFromLua(L(), false);
    EXPECT_TRUE(swapped->HasFlag(ScriptObject::eOnDeadList));
    // The detach must not give the collector's metatable to a userdata of another twin, or
    // collecting it would delete the attached twin.
    EXPECT_EQ(Eval("getmetatable(attached.__ScriptObject)"), "nil");
    EXPECT_EQ(Run("swapped = nil collectgarbage('collect')"), "");
    // No finaliser deleted the swapped twin, so it is the one entry left on the dead list although
    // its table has gone.
    EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), 1);
}

} // namespace
} // namespace script_test

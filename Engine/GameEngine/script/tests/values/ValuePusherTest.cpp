/*
 * Pushes engine values to the Lua stack, by type-specific calls or by PushMetaValue with a type
 * description, and checks both what scripts then see and which ScriptObject twin the caller gets
 * back. Plain values become Lua values or tables with no twin, symbols and containers get a fresh
 * detached twin per push, and engine objects and loaded handles keep one shared twin. Fake types
 * and seams stand in for the animation and localization libraries, so their descriptions can be
 * recognised by the push. The tests use absolute stack indexes, so each relies on the exact number
 * of values pushed before it.
 */
#include <string>

#include "containers/DCArray.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "script/tests/ValueBridgeTestSupport.h"
#include "script/values/PushToLua.h"
#include "shell/seams/LocalizationSeam.h"

namespace script_test {
namespace {

// A value type laid out as a String.
struct TextLike {
    // Must stay the sole member: the test passes the address of the whole struct as a void
    // pointer, and the text is expected to be found there as if it were a plain String.
    String mText;
    static const char* GetMetaTypeName() { return "ScriptTest::TextLike"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mFlags |= 0x200;
        return d;
    }
};

// The value types of the libraries above: a proxy with a text form and an
// animation-or-chore that names one cache record.
using FakeProxy = WithTextForm<"LanguageResProxy", "Hello there">;

struct FakeAnimOrChore {
    HandleObjectInfo* mpRecord = nullptr;
    static const char* GetMetaTypeName() { return "AnimOrChore"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mLifecycle = &MetaLifecycle<FakeAnimOrChore>::kTable;
        return d;
    }
};

struct FakeControllerType {
    static const char* GetMetaTypeName() { return "PlaybackController"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d) { return d; }
};

// Supplies the animation-or-chore description that a pushed value's type can be matched against,
// and gives access to the record inside. The void pointers must point to a FakeAnimOrChore, since
// the casts check nothing.
class FakeValueSeam : public AnimationSeam {
public:
    MetaClassDescription* GetAnimOrChoreDescription() override { return GetMetaClassDescription<FakeAnimOrChore>(); }
    HandleObjectInfo* AnimOrChoreGetRecord(void* value) override
    {
        return static_cast<FakeAnimOrChore*>(value)->mpRecord;
    }
    bool AnimOrChoreSetFromRecord(void* value, HandleObjectInfo* record) override
    {
        // A record for anything but a PropertySet is refused, and the value keeps the record it
        // had.
        if (record->mpObjectDescription != GetMetaClassDescription<PropertySet>())
            return false;
        static_cast<FakeAnimOrChore*>(value)->mpRecord = record;
        return true;
    }
};

class FakeProxySeam : public LocalizationSeam {
public:
    MetaClassDescription* GetLanguageResProxyDescription() override { return GetMetaClassDescription<FakeProxy>(); }
};

// Swaps in the description of FakeControllerType, so a push with that type is taken for a
// controller; the rest of the controller behaviour comes from FakeControllerSeam.
class ControllerTypeSeam : public FakeControllerSeam {
public:
    MetaClassDescription* GetPlaybackControllerDescription() override
    {
        return GetMetaClassDescription<FakeControllerType>();
    }
};

using ValuePusherTest = ValueBridgeTest;

TEST_F(ValuePusherTest, MathTablesReadBackUnchanged)
{
    const Vector2 v2(1.5f, -2);
    const Vector3 v3(1, 2.25f, -3);
    const Quaternion q(0.5f, -0.5f, 0.25f, 1);
    const Color c(0.1f, 0.2f, 0.3f, 0.4f);
    const Polar p(2, 0.75f, -0.5f);
    const TRange<float> r{-1, 4.5f};

    // Occupies slot 1, so the six tables land in slots 2 to 7. Each push must return the absolute
    // index of its table; a result that was really a count of pushed values would be 1 and fail.
    lua_pushnil(L());
    EXPECT_EQ(ScriptManager::PushVector2(L(), v2), 2);
    EXPECT_EQ(ScriptManager::PushVector3(L(), v3), 3);
    EXPECT_EQ(ScriptManager::PushQuaternion(L(), q), 4);
    EXPECT_EQ(ScriptManager::PushColor(L(), c), 5);
    EXPECT_EQ(ScriptManager::PushPolar(L(), p), 6);
    EXPECT_EQ(ScriptManager::PushRange(L(), r), 7);

    Vector2 v2b;
    Vector3 v3b;
    Quaternion qb;
    Color cb;
    Polar pb;
    TRange<float> rb;
    ScriptManager::GetVector2Param(L(), 2, v2b);
    ScriptManager::GetVector3Param(L(), 3, v3b);
    ScriptManager::GetQuaternionParam(L(), 4, qb);
    ScriptManager::GetColorParam(L(), 5, cb);
    ScriptManager::GetPolarParam(L(), 6, pb);
    ScriptManager::GetRangeParam(L(), 7, rb);
    EXPECT_EQ(Text(v2b), Text(v2));
    EXPECT_EQ(Text(v3b), Text(v3));
    EXPECT_EQ(Text(qb), Text(q));
    EXPECT_EQ(Text(cb), Text(c));
    EXPECT_EQ(Text(pb), Text(p));
    EXPECT_EQ(Text(rb), Text(r));

    // The tables carry exactly the readers' keys.
    SetGlobalValue("polar", 6);
    SetGlobalValue("range", 7);
    EXPECT_EQ(Eval("polar.r .. ' ' .. polar.yaw .. ' ' .. polar.pitch"), "2 0.75 -0.5");
    EXPECT_EQ(Eval("polar.mR == nil and polar.mTheta == nil and polar.mPhi == nil"), "true");
    // Counting the pairs shows that r, yaw and pitch are the whole table: an extra key under some
    // other name would make this 4, even if the nil checks above did not list it.
    EXPECT_EQ(Eval("(function(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end)(polar)"), "3");
    EXPECT_EQ(Eval("range.min .. ' ' .. range.max"), "-1 4.5");
    EXPECT_EQ(mCapture.Lines(), Lines{});
    lua_settop(L(), 0);
}

TEST_F(ValuePusherTest, PlainValuesByType)
{
    // One more than 2 to the power 24, the first whole number a single-precision float cannot
    // hold. The expected text is 16777216, which pins down that integers reach scripts rounded to
    // float precision.
    int bigInt = 16777217;
    float half = 0.5f;
    unsigned char boolByte = 2; // a bool written by something other than the compiler
    unsigned char falseByte = 0;
    String text("abc");
    TextLike textLike{String("like a string")};
    FakeProxy proxy;
    DlgObjID zero(0);
    Vector3 v(1, 2, 3);
    FakeValueSeam values;
    // Each scope is declared after the fake it points to, so it is destroyed first and the seam
    // never refers to a dead object.
    ScopedSeam<AnimationSeam> valueScope(&values);
    FakeProxySeam proxies;
    ScopedSeam<LocalizationSeam> proxyScope(&proxies);

    const struct {
        void* mpValue;
        MetaClassDescription* mpType;
        const char* mpExpected; // tostring of what was pushed
    } cases[] = {
        {&bigInt, GetMetaClassDescription<int>(), "16777216"},
        {&half, GetMetaClassDescription<float>(), "0.5"},
        {&boolByte, GetMetaClassDescription<bool>(), "true"},
        {&falseByte, GetMetaClassDescription<bool>(), "false"},
        {&text, GetMetaClassDescription<String>(), "abc"},
        {&textLike, GetMetaClassDescription<TextLike>(), "like a string"},
        {&proxy, GetMetaClassDescription<FakeProxy>(), "Hello there"},
        {nullptr, GetMetaClassDescription<int>(), "nil"},
        {&bigInt, nullptr, "nil"},
    };
    for (const auto& c : cases) {
        // A null value or a null type must still push something, namely nil, so callers can count
        // on one stack slot per call.
        const Ptr<ScriptObject> twin = ScriptManager::PushMetaValue(L(), c.mpValue, c.mpType);
        EXPECT_FALSE(twin) << c.mpExpected;
        // Exactly one value may be on the stack here. SetGlobal then takes it off, so every case
        // starts from an empty stack; a push that left extra values would stop the test at the
        // case that caused it.
        ASSERT_EQ(lua_gettop(L()), 1) << c.mpExpected;
        SetGlobal("v");
        EXPECT_EQ(Eval("v"), c.mpExpected);
    }
    // Math types come out as tables but still have no twin. The joined text 123 also shows that
    // whole floats print without a decimal point.
    EXPECT_FALSE(ScriptManager::PushMetaValue(L(), &v, GetMetaClassDescription<Vector3>()));
    SetGlobal("v");
    EXPECT_EQ(Eval("v.x .. v.y .. v.z"), "123");

    EXPECT_EQ(PushDlgObjIDToLua(L(), zero), 1);
    EXPECT_STREQ(lua_tostring(L(), 1), "dlg_id: 0");
    // The largest 64-bit value, 2 to the power 64 minus 1. A Lua number is a floating-point value
    // and could not hold all its digits, so the id travels as text and must read back exactly.
    DlgObjID big(18446744073709551615ull);
    EXPECT_EQ(PushDlgObjIDToLua(L(), big), 2);
    EXPECT_STREQ(lua_tostring(L(), 2), "dlg_id: 18446744073709551615");
    DlgObjID readBack;
    Symbol name;
    ScriptManager::GetDlgObjIDParam(L(), 2, readBack, name);
    EXPECT_EQ(readBack, big);
    lua_settop(L(), 0);
}

TEST_F(ValuePusherTest, SymbolsGetANewCollectedTableEveryPush)
{
    Symbol symbol("Hero");
    // The list may already hold objects, so later counts are compared with this starting value
    // instead of zero.
    const size_t dead = ScriptObject::GetDeadList().GetCount();
    {
        // The Ptr lives in its own block so that no C++ reference to the first twin is left when
        // the collector runs below; from then on the global a is what holds it.
        const Ptr<ScriptObject> first = ScriptManager::PushMetaValue(L(), &symbol, GetMetaClassDescription<Symbol>());
        SetGlobal("a");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->GetKind(), ScriptObject::eKindSymbol);
        EXPECT_TRUE(first->IsDetached());
    }
    EXPECT_EQ(PushSymbolToLua(L(), symbol), 1);
    SetGlobal("b");
    EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), dead + 2);
    EXPECT_EQ(Eval("rawequal(a, b)"), "false");
    // The symbol was made from Hero, so this comparison with lower-case text shows that scripts
    // compare symbols by name without regard to case.
    EXPECT_EQ(Eval("a == 'hero'"), "true");
    EXPECT_EQ(Eval("b == 'Hero'"), "true");
    // Once scripts let go, the collector takes them.
    EXPECT_EQ(Run("a = nil b = nil collectgarbage('collect')"), "");
    EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), dead);
}

TEST_F(ValuePusherTest, EngineObjectsKeepOneTable)
{
    TestObject& object = MakeObject();
    MetaClassDescription* type = GetMetaClassDescription<TestObject>();
    const Ptr<ScriptObject> first = ScriptManager::PushMetaValue(L(), &object, type);
    SetGlobal("a");
    const Ptr<ScriptObject> second = ScriptManager::PushMetaValue(L(), &object, type);
    SetGlobal("b");
    ASSERT_TRUE(first);
    // The second push finds the twin made by the first instead of making another, so identity
    // holds on the C++ side here and on the Lua side in the rawequal check.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, ScriptManager::FindScriptObject(&object));
    EXPECT_FALSE(first->IsDetached());
    EXPECT_EQ(Eval("rawequal(a, b)"), "true");

    // A controller's twin follows its type's rule for the collector.
    ControllerTypeSeam controllers;
    ScopedSeam<AnimationSeam> controllerScope(&controllers);
    FakeController controller;
    const Ptr<ScriptObject> controllerTwin =
        ScriptManager::PushMetaValue(L(), controller.AsController(), GetMetaClassDescription<FakeControllerType>());
    ASSERT_TRUE(controllerTwin);
    EXPECT_EQ(controllerTwin->GetObject(), static_cast<void*>(&controller));
    EXPECT_EQ(lua_gettop(L()), 1);
    lua_settop(L(), 0);
    // Scripts or the collector may keep the twin after this test, while the controller is a local
    // about to be destroyed, so the twin's pointer to it is cleared first.
    controllerTwin->SetObject(nullptr, nullptr);
}

TEST_F(ValuePusherTest, ContainersGetADetachedTwinPerPush)
{
    DCArray<String> names;
    names.Add(String("one"));
    MetaClassDescription* type = GetMetaClassDescription<DCArray<String>>();
    const size_t dead = ScriptObject::GetDeadList().GetCount();
    const Ptr<ScriptObject> first = ScriptManager::PushMetaValue(L(), &names, type);
    const Ptr<ScriptObject> second = ScriptManager::PushMetaValue(L(), &names, type);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->IsDetached());
    EXPECT_EQ(first->GetObjectDescription(), GetMetaClassDescription<ContainerInterface>());
    // The twin stores the address of the ContainerInterface part, matching the description above.
    // Comparing with the plain array address would be wrong wherever the two differ.
    EXPECT_EQ(first->GetObject(), static_cast<ContainerInterface*>(&names));
    EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), dead + 2);
    EXPECT_FALSE(lua_rawequal(L(), 1, 2));
    lua_settop(L(), 0);
}

TEST_F(ValuePusherTest, HandlesArePushedOnlyWhenTheirResourceCanBeHad)
{
    const Handle<PropertySet> loaded = NewSet("here.prop").GetHandle();
    const Handle<PropertySet> missing("nowhere.prop");
    const Handle<PropertySet> empty;
    MetaClassDescription* type = GetMetaClassDescription<Handle<PropertySet>>();
    FakeValueSeam values;
    ScopedSeam<AnimationSeam> valueScope(&values);
    FakeProxySeam proxies;
    ScopedSeam<LocalizationSeam> proxyScope(&proxies);

    // PushMetaValue takes a non-const pointer, hence the casts. The stack is left to grow through
    // this test: slot 1 is the loaded handle, 2 the missing one, 3 the empty one, and 4 and 5 the
    // animation-or-chore values.
    const Ptr<ScriptObject> twin = ScriptManager::PushMetaValue(L(), const_cast<Handle<PropertySet>*>(&loaded), type);
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin, ScriptManager::GetHandleScriptObject(loaded));
    EXPECT_FALSE(ScriptManager::PushMetaValue(L(), const_cast<Handle<PropertySet>*>(&missing), type));
    EXPECT_FALSE(ScriptManager::PushMetaValue(L(), const_cast<Handle<PropertySet>*>(&empty), type));
    EXPECT_EQ(lua_type(L(), 1), LUA_TTABLE);
    EXPECT_EQ(lua_type(L(), 2), LUA_TNIL);
    EXPECT_EQ(lua_type(L(), 3), LUA_TNIL);

    // An animation-or-chore is its record's handle object, which the caller
    // does not get back; with no record it is nil.
    FakeAnimOrChore withRecord{loaded.GetHandleObjectInfo()};
    FakeAnimOrChore without;
    EXPECT_FALSE(ScriptManager::PushMetaValue(L(), &withRecord, GetMetaClassDescription<FakeAnimOrChore>()));
    EXPECT_FALSE(ScriptManager::PushMetaValue(L(), &without, GetMetaClassDescription<FakeAnimOrChore>()));
    // Slot 4 came from the record of the handle in slot 1, so both must be the very same table,
    // even though that push returned no twin.
    EXPECT_TRUE(lua_rawequal(L(), 1, 4));
    EXPECT_EQ(lua_type(L(), 5), LUA_TNIL);
    EXPECT_EQ(lua_gettop(L()), 5);
    lua_settop(L(), 0);
}

} // namespace
} // namespace script_test

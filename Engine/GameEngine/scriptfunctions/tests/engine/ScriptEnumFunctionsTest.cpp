/*
 * Checks that `ScriptEnumSetValues` builds enumeration types at run time which the meta system can
 * find, describe and operate on. A script call registers a type under "ScriptEnum:" plus the given
 * name; the test looks it up by symbol, makes instances with `New` and drives them through
 * `PerformMetaOperation`. The type registry outlives the script runtime, so the fixture shuts it
 * down and registers the engine types again after a test. The playback fixture adds the animation
 * install, under which the types also offer a mixer and a computed value.
 */
#include <memory>

#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "animvalues/CreateAnimationMixerInfo.h"
#include "Install/EngineInstall.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/ScriptEnum.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace scriptfunctions_test {
namespace {

using Strings = std::vector<std::string>;

class ScriptEnumFunctionsTest : public ScriptFunctionTest {
protected:
    void TearDown() override
    {
        ScriptFunctionTest::TearDown();
        // Run-time types live until the registry shuts down.
        MetaClassDescription::ShutdownAll();
        // The shutdown takes the engine's own types along, so they are registered anew for the
        // next test.
        RegisterEngineTypes<EngineLibrary::eMeta>();
    }

    // Follows the linked list of value descriptions on the type's first member and keeps its
    // order. The type must have a member; one without values gives an empty list.
    static Strings ValueNames(MetaClassDescription* type)
    {
        Strings names;
        for (MetaEnumDescription* e = type->mFirstMember->GetEnumValues(); e; e = e->mNext)
            names.emplace_back(e->mName);
        return names;
    }
};

TEST_F(ScriptEnumFunctionsTest, DefinesAReflectedTypeOnce)
{
    // `select('#', ...)` counts results, so "0" means the call returns nothing at all; a returned
    // nil would count as 1.
    EXPECT_EQ(Results("select('#', ScriptEnumSetValues('Mood', 'happy', 'sad'))"), Strings{"0"});
    MetaClassDescription* mood = MetaClassDescription::FindBySymbol(Symbol("ScriptEnum:Mood"));
    ASSERT_NE(mood, nullptr);
    EXPECT_EQ(mood->GetTypeName(), "ScriptEnum:Mood");
    // The initialized bit is masked out and the rest must match exactly. 0x60C includes the 0x200
    // bit that the playback test looks for.
    EXPECT_EQ(mood->mFlags & ~eMetaClass_Initialized, 0x60Cu);
    EXPECT_EQ(mood->mSize, sizeof(ScriptEnum));
    EXPECT_STREQ(mood->mExtension, "");
    MetaMemberDescription* member = mood->mFirstMember;
    ASSERT_NE(member, nullptr);
    EXPECT_STREQ(member->mName, "mCurValue");
    // One `String` at offset 0 and the size of `ScriptEnum` give instances the layout of
    // `ScriptEnum`, which the casts in the later tests depend on.
    EXPECT_EQ(member->mOffset, 0u);
    EXPECT_EQ(member->mNext, nullptr);
    EXPECT_EQ(member->GetMemberTypeDescription(), GetMetaClassDescription<String>());
    EXPECT_EQ(ValueNames(mood), (Strings{"happy", "sad"}));

    // A second definition changes nothing.
    Results("ScriptEnumSetValues('Mood', 'angry')");
    // The same description with the old names: the first definition wins and 'angry' is dropped.
    EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol("ScriptEnum:Mood")), mood);
    EXPECT_EQ(ValueNames(mood), (Strings{"happy", "sad"}));

    // Values that are not strings give empty names; no name gives "ScriptEnum:".
    Results("ScriptEnumSetValues('Odd', 'a', 5, {}, 'b')");
    MetaClassDescription* odd = MetaClassDescription::FindBySymbol(Symbol("ScriptEnum:Odd"));
    ASSERT_NE(odd, nullptr);
    // The number and the table still take up a place each, so 'b' stays the fourth value.
    EXPECT_EQ(ValueNames(odd), (Strings{"a", "", "", "b"}));
    Results("ScriptEnumSetValues()");
    MetaClassDescription* bare = MetaClassDescription::FindBySymbol(Symbol("ScriptEnum:"));
    ASSERT_NE(bare, nullptr);
    // Even the nameless type has its one member, which `ValueNames` reads without a check.
    EXPECT_EQ(ValueNames(bare), Strings{});
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

TEST_F(ScriptEnumFunctionsTest, ValuesOfTheTypeBehaveAsText)
{
    Results("ScriptEnumSetValues('Weather', 'rain', 'sun')");
    MetaClassDescription* weather = MetaClassDescription::FindBySymbol(Symbol("ScriptEnum:Weather"));
    ASSERT_NE(weather, nullptr);
    // `New` gives an untyped object, which goes back through `Delete` of the same type.
    auto* a = static_cast<ScriptEnum*>(weather->New());
    auto* b = static_cast<ScriptEnum*>(weather->New());
    ASSERT_TRUE(a && b);
    String text("sun");
    EXPECT_EQ(PerformMetaOperation(a, weather, nullptr, eMetaOpFromString, nullptr, &text), eMetaOp_Succeed);
    EXPECT_EQ(a->mCurValue, "sun");
    String out;
    PerformMetaOperation(a, weather, nullptr, eMetaOpToString, nullptr, &out);
    EXPECT_EQ(out, "sun");
    EquivalenceRequest same{false, b};
    PerformMetaOperation(a, weather, nullptr, eMetaOpEquivalence, nullptr, &same);
    EXPECT_FALSE(same.mbEqual);
    b->mCurValue = "sun";
    // The request is reused and still holds false, so a true result was written by this call.
    PerformMetaOperation(a, weather, nullptr, eMetaOpEquivalence, nullptr, &same);
    EXPECT_TRUE(same.mbEqual);
    weather->Delete(a);
    weather->Delete(b);
}

// With animation playback installed, every named enumeration a script makes
// and `ScriptEnum` itself get comparison, text, a mixer and a computed value.
class ScriptEnumPlaybackTest : public ScriptEnumFunctionsTest {
protected:
    // As a member it is built before `SetUp` and destroyed after `TearDown`, so it is still in
    // place while the engine types are registered again.
    EngineInstallWithTypes<EngineLibrary::eAnimation> mPlaybackInstall;
};

TEST_F(ScriptEnumPlaybackTest, TwoNamedTypesAndScriptEnumCarryAllFiveOperations)
{
    Results("ScriptEnumSetValues('Mood', 'happy', 'sad'), ScriptEnumSetValues('Weather', 'rain', 'sun')");
    MetaClassDescription* scriptEnum = GetMetaClassDescription<ScriptEnum>();
    // The built-in type goes through the same checks as the two made by script.
    MetaClassDescription* types[] = {MetaClassDescription::FindBySymbol(Symbol("ScriptEnum:Mood")),
                                     MetaClassDescription::FindBySymbol(Symbol("ScriptEnum:Weather")), scriptEnum};
    for (MetaClassDescription* type : types) {
        ASSERT_NE(type, nullptr);
        SCOPED_TRACE(type->GetTypeName().c_str());
        EXPECT_EQ(type->mFlags & 0x200u, 0x200u);

        auto* a = static_cast<ScriptEnum*>(type->New());
        auto* b = static_cast<ScriptEnum*>(type->New());
        ASSERT_TRUE(a && b);
        // "Sun" is no listed value of these types and is still taken: the names do not limit what
        // an instance can hold.
        String text("Sun");
        EXPECT_EQ(PerformMetaOperation(a, type, nullptr, eMetaOpFromString, nullptr, &text), eMetaOp_Succeed);
        String out;
        EXPECT_EQ(PerformMetaOperation(a, type, nullptr, eMetaOpToString, nullptr, &out), eMetaOp_Succeed);
        EXPECT_EQ(out, "Sun");
        b->mCurValue = "sun";
        // Starts as true, so the false below must have been written by the operation.
        EquivalenceRequest same{true, b};
        EXPECT_EQ(PerformMetaOperation(a, type, nullptr, eMetaOpEquivalence, nullptr, &same), eMetaOp_Succeed);
        EXPECT_FALSE(same.mbEqual) << "letter case counts";
        type->Delete(a);
        type->Delete(b);

        MetaOperation createMixer = type->GetOperation(eMetaOpCreateAnimationMixer);
        ASSERT_NE(createMixer, nullptr);
        CreateAnimationMixerInfo info;
        // The object pointer is null because creation works from the type alone.
        EXPECT_EQ(createMixer(nullptr, type, nullptr, &info), eMetaOp_Succeed);
        // The created object belongs to the caller, and the unique_ptr deletes it even when a
        // later assertion leaves the test.
        std::unique_ptr<AnimationValueInterfaceBase> mixer(info.mpResult);
        ASSERT_NE(mixer, nullptr);
        // The mixer works on `ScriptEnum` for the named types too, not on the named type itself.
        EXPECT_EQ(mixer->GetValueType(), scriptEnum);

        MetaOperation createComputed = type->GetOperation(eMetaOpCreateComputedValue);
        ASSERT_NE(createComputed, nullptr);
        CreateComputedValueRequest request;
        EXPECT_EQ(createComputed(nullptr, type, nullptr, &request), eMetaOp_Succeed);
        std::unique_ptr<ComputedValueBase> computed(request.mpResult);
        ASSERT_NE(computed, nullptr);
        // Nothing has been mixed in yet, so the contribution is zero.
        EXPECT_EQ(computed->HasContribution(), 0.0f);
    }
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

} // namespace
} // namespace scriptfunctions_test

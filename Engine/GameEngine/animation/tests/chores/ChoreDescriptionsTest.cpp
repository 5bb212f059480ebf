/*
 * Pins down the reflected descriptions of the chore types: member names and their order, flags,
 * enum values, operations and lookup by name or extension. The checks walk the linked lists inside
 * the descriptions or search by string, so a renamed or reordered member shows up here. One test
 * also sends a chore curve through a memory stream, using those same descriptions for writing and
 * reading.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/tests/chores/ChoreTestSupport.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"

namespace chore_test {
namespace {

using testing::ElementsAre;

// Follows the mNext links from the first member, so the result keeps the order of the description
// and ElementsAre checks that order along with the names.
std::vector<std::string> MemberNames(const MetaClassDescription* d)
{
    std::vector<std::string> names;
    for (MetaMemberDescription* m = d->mFirstMember; m; m = m->mNext)
        names.push_back(m->mName);
    return names;
}

using ChoreDescriptionsTest = ChoreTest;
using ChoreKeys = KeyframedValue<Handle<Chore>>;

TEST_F(ChoreDescriptionsTest, TheChoreCurveListsItsMembersAsStored)
{
    MetaClassDescription* curve = GetMetaClassDescription<ChoreKeys>();
    EXPECT_STREQ(curve->mTypeName, "KeyframedValue<Handle<Chore>>");
    // Base classes are listed as members too and come before the curve's own. The first one's name
    // holds the literal text "<T>", not the type the curve is made for.
    EXPECT_THAT(MemberNames(curve), ElementsAre("Baseclass_AnimatedValueInterface<T>",
                                                "Baseclass_KeyframedValueInterface", "mMinVal", "mMaxVal", "mSamples"));
    EXPECT_EQ(curve->mFirstMember->mFlags & eMetaMember_BaseClass, uint32_t(eMetaMember_BaseClass));
    EXPECT_TRUE(curve->mLifecycle->GetDynamicClassDescription);
    EXPECT_TRUE(curve->GetOperation(eMetaOpSerialize));
    EXPECT_STREQ(curve->FindMember("mSamples")->GetMemberTypeDescription()->mTypeName,
                 "DCArray<KeyframedValue<Handle<Chore>>::Sample>");
    // Both bits have to be set; the mask leaves the other flags open.
    EXPECT_EQ(GetMetaClassDescription<Handle<Chore>>()->mFlags & 0x20004u, 0x20004u);
}

TEST_F(ChoreDescriptionsTest, TheChoreKeyListsItsMembersAndStartsUnknown)
{
    MetaClassDescription* key = GetMetaClassDescription<ChoreKeys::Sample>();
    EXPECT_THAT(MemberNames(key),
                ElementsAre("mTime", "mbInterpolateToNextKey", "mTangentMode", "mValue", "mRecipTimeToNextSample"));
    std::vector<std::pair<std::string, int>> names;
    // The enum list is linked from the highest value down to 0, and the expected pairs follow that
    // order.
    for (MetaEnumDescription* e = key->FindMember("mTangentMode")->GetEnumValues(); e; e = e->mNext)
        names.emplace_back(e->mName, e->mValue);
    EXPECT_THAT(names, ElementsAre(std::pair<std::string, int>{"eTangentFlat", 4},
                                   std::pair<std::string, int>{"eTangentSmooth", 3},
                                   std::pair<std::string, int>{"eTangentKnot", 2},
                                   std::pair<std::string, int>{"eTangentStepped", 1},
                                   std::pair<std::string, int>{"eTangentUnknown", 0}));
    // Goes through the description's New, which returns an untyped pointer, so the object has to
    // be released by the matching Delete at the end.
    auto* fresh = static_cast<ChoreKeys::Sample*>(key->New());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->mTime, 0.0f);
    // The reciprocal starts at 1 rather than 0, even though no next sample is known yet.
    EXPECT_EQ(fresh->mRecipTimeToNextSample, 1.0f);
    EXPECT_TRUE(fresh->mbInterpolateToNextKey);
    EXPECT_EQ(fresh->mTangentMode, 0);
    EXPECT_FALSE(fresh->mValue.GetHandleObjectInfo());
    key->Delete(fresh);
}

TEST_F(ChoreDescriptionsTest, AChoreCurveReadsBackWithItsHandles)
{
    ChoreKeys curve;
    auto* key = curve.mSamples.AddDefault();
    key->mTime = 0.5f;
    key->mValue = Handle<Chore>(String("talk.chore"));
    curve.UpdateRecipTimes();
    MetaStreamMemory out;
    PerformMetaOperation(&curve, GetMetaClassDescription<ChoreKeys>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &out);
    // Reads from a second stream over the written bytes, so nothing but those bytes can reach the
    // new curve.
    MetaStreamMemory in(out.GetBytes().data(), out.GetBytes().size());
    ChoreKeys read;
    PerformMetaOperation(&read, GetMetaClassDescription<ChoreKeys>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &in);
    ASSERT_EQ(read.mSamples.GetSize(), 1);
    EXPECT_EQ(read.mSamples[0].mTime, 0.5f);
    // Compares records, not names: the handle read back has to be bound to the very record the
    // cache holds for "talk.chore".
    EXPECT_EQ(read.mSamples[0].mValue.GetHandleObjectInfo(), mpCache->FindObject("talk.chore"));
}

TEST_F(ChoreDescriptionsTest, TheChoreTypesAreFoundByNameAndExtension)
{
    EXPECT_EQ(MetaClassDescription::FindByExtension("chore"), GetMetaClassDescription<Chore>());
    // These lookups go by the exact type name, including template arguments and nested class
    // names, so a type that is not registered under that spelling fails here with its name
    // printed.
    for (const char* name :
         {"ChoreResource", "ChoreResource::Block", "ChoreAgent", "ChoreAgent::Attachment", "ActorAgentBinding",
          "Chore::EnumExtentsMode", "DependencyLoader<1>", "AnimOrChore", "Handle<AnimOrChore>",
          "DCArray<Handle<Chore>>", "DCArray<Handle<AnimOrChore>>", "KeyframedValue<AnimOrChore>"})
        EXPECT_TRUE(MetaClassDescription::FindByTypeName(name)) << name;
    EXPECT_THAT(MemberNames(GetMetaClassDescription<ChoreAgent>()),
                ElementsAre("mAgentName", "mFlags", "mResources", "mAttachment", "mAABinding"));
    Chore::EnumExtentsMode mode;
    // The enum is set from the name of its value, without a number in the text.
    String text("eSpillout");
    PerformMetaOperation(&mode, GetMetaClassDescription<Chore::EnumExtentsMode>(), nullptr, eMetaOpFromString, nullptr,
                         &text);
    EXPECT_EQ(mode.mVal, Chore::EnumExtentsMode::eSpillout);
    // An AnimOrChore key mixes and computes like any value type.
    MetaClassDescription* pair = GetMetaClassDescription<AnimOrChore>();
    EXPECT_TRUE(pair->GetOperation(eMetaOpCreateAnimationMixer));
    EXPECT_TRUE(pair->GetOperation(eMetaOpCreateComputedValue));
    // A plain chore handle is only checked for computed values here, not for a mixer.
    EXPECT_TRUE(GetMetaClassDescription<Handle<Chore>>()->GetOperation(eMetaOpCreateComputedValue));
}

} // namespace
} // namespace chore_test

/*
 * Checks the acting types through their descriptions alone: lookup by name, the order of the
 * stored members, and making and copying a palette. StoredMembers walks a type's member list and
 * gives the names the order tests compare. A member that is added, dropped or moved in a fully
 * listed type fails its test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "acting/palettes/ActingPaletteClass.h"
#include "acting/tests/ActingTestSupport.h"

namespace acting_test {
namespace {

using testing::ElementsAre;

// The acting types as reflection shows them: names, stored members in order,
// and the arrays the record table reflects.
class ActingDescriptionsTest : public ActingTest {
protected:
    // The members a default Serialize writes, in order.
    static std::vector<std::string> StoredMembers(MetaClassDescription* type)
    {
        std::vector<std::string> names;
        // The list is linked in declaration order of the description; members flagged as not
        // serialized are passed over.
        for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
            if (!(m->mFlags & eMetaMember_NotSerialized))
                names.emplace_back(m->mName);
        return names;
    }
};

TEST_F(ActingDescriptionsTest, TypesAreFoundByTheirNames)
{
    for (const char* name :
         {"ActingOverridablePropOwner", "ActingResource", "ActingPalette", "ActingPaletteGroup", "ActingPaletteClass",
          "ResourceGroups", "EnumeTangentModes", "ActingPalette::EnumActiveDuring", "ActingPalette::EnumEndRelativeTo",
          "ActingPaletteGroup::EnumIdleTransition"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(MetaClassDescription::FindByTypeName(name), nullptr);
    }
    // For the arrays a name is not enough: they must also be marked as containers and have a
    // serialize operation.
    for (const char* name : {"DCArray<Ptr<ActingResource>>", "DCArray<Ptr<ActingPalette>>"}) {
        SCOPED_TRACE(name);
        MetaClassDescription* array = MetaClassDescription::FindByTypeName(name);
        ASSERT_NE(array, nullptr);
        EXPECT_TRUE(array->mFlags & eMetaClass_Container);
        EXPECT_NE(array->GetOperation(eMetaOpSerialize), nullptr);
    }
}

TEST_F(ActingDescriptionsTest, StoredMembersAreInTheFilesOrder)
{
    EXPECT_THAT(StoredMembers(GetMetaClassDescription<ActingPaletteClass>()),
                ElementsAre("Baseclass_UID::Generator", "Baseclass_UID::Owner", "Baseclass_ActingOverridablePropOwner",
                            "mName", "mAlternateNames", "mDefaultPaletteGroupID", "mFlags", "mInstantChange"));
    EXPECT_THAT(StoredMembers(GetMetaClassDescription<ActingPalette>()),
                ElementsAre("Baseclass_ActingOverridablePropOwner", "Baseclass_UID::Owner", "mName", "mActiveDuring",
                            "mTimeBetweenActions", "mFirstActionDelayRange", "mSpilloutBufPreRange",
                            "mSpilloutBufPostRange", "mGroupMembershipUID", "mFlags", "mFirstActionEndRel",
                            "mOverrunAllowed", "mDisableAct", "mJunket"));
    EXPECT_THAT(StoredMembers(GetMetaClassDescription<ActingResource>()),
                ElementsAre("Baseclass_ActingOverridablePropOwner", "mResource"));
    const std::vector<std::string> group = StoredMembers(GetMetaClassDescription<ActingPaletteGroup>());
    // Stops before the indexing below if the size is off. Nine members, the transition kind at
    // index 9 and five sets of three make 25. The first set is checked in full, and of the fifth
    // just its last name.
    ASSERT_EQ(group.size(), 25u);
    EXPECT_EQ(group[9], "mIdleTransitionKind");
    EXPECT_THAT(std::vector<std::string>(group.begin() + 10, group.begin() + 13),
                ElementsAre("mTransition1", "mTransitionIn1", "mCenterOffset1"));
    EXPECT_EQ(group.back(), "mCenterOffset5");
}

// A palette made through its description is a palette, copies included.
TEST_F(ActingDescriptionsTest, LifecycleMakesAndCopiesPalettes)
{
    MetaClassDescription* type = GetMetaClassDescription<ActingPalette>();
    auto* palette = static_cast<ActingPalette*>(type->New());
    ASSERT_NE(palette, nullptr);
    palette->AddResource("a.anm");
    // Raw memory for the copy, which is why it ends with Destroy while the palette from New ends
    // with Delete.
    alignas(ActingPalette) unsigned char storage[sizeof(ActingPalette)];
    type->CopyConstruct(storage, palette);
    auto* copy = reinterpret_cast<ActingPalette*>(storage);
    EXPECT_EQ(copy->GetResourceCount(), 1);
    // The copy must hold a resource object of its own; a shared one would let a change in one
    // palette show in the other.
    EXPECT_NE(copy->GetResource(0), palette->GetResource(0));
    type->Destroy(copy);
    type->Delete(palette);
}

} // namespace
} // namespace acting_test

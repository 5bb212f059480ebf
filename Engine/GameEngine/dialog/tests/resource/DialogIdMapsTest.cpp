/*
 * Checks the maps from int ids to element pointers in which a DialogResource keeps its dialogs,
 * branches, items and other parts. They are exercised mostly through their type descriptions:
 * naming, copying, streaming, state and equivalence. A map entry is only a reference, so changing
 * or destroying a copy leaves the elements alive. Streaming likewise carries the ids without the
 * elements, which leaves null pointers after a read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dialog/resource/DialogResource.h"
#include "dialog/tests/DialogTestSupport.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"

namespace dialog_test {
namespace {

class DialogIdMapsTest : public DialogTest {
protected:
    // The second map travels inside the request, and the answer comes back in the same object.
    template <class M>
    static bool Equivalent(M& a, M& b)
    {
        EquivalenceRequest request;
        request.mpOther = &b;
        PerformMetaOperation(&a, GetMetaClassDescription<M>(), nullptr, eMetaOpEquivalence, nullptr, &request);
        return request.mbEqual;
    }
    // Reduces a map to a checksum. Equal values mean equal state, not that two maps hold the same
    // objects, which is what Equivalent tells.
    template <class M>
    static uint32_t State(M& map)
    {
        ObjectStateAccumulator state;
        PerformMetaOperation(&map, GetMetaClassDescription<M>(), nullptr, eMetaOpObjectState, nullptr, &state);
        return state.mCrc;
    }

    DialogResource mResource;
};

// The map is ordered by less<int>, so the ids come out ascending whatever the order of insertion.
std::vector<int> IdsOf(const Map<int, Ptr<DialogDialog>>& map)
{
    std::vector<int> ids;
    for (const auto& [id, element] : map)
        ids.push_back(id);
    return ids;
}

TEST_F(DialogIdMapsTest, TheMapsAreDescribedAsPointerMaps)
{
    const struct {
        MetaClassDescription* type;
        const char* name;
    } cases[] = {
        {GetMetaClassDescription<Map<int, Ptr<DialogDialog>>>(), "Map<int,Ptr<DialogDialog>,less<int>>"},
        {GetMetaClassDescription<Map<int, Ptr<DialogBranch>>>(), "Map<int,Ptr<DialogBranch>,less<int>>"},
        {GetMetaClassDescription<Map<int, Ptr<DialogItem>>>(), "Map<int,Ptr<DialogItem>,less<int>>"},
        {GetMetaClassDescription<Map<int, Ptr<DialogExchange>>>(), "Map<int,Ptr<DialogExchange>,less<int>>"},
        {GetMetaClassDescription<Map<int, Ptr<DialogLine>>>(), "Map<int,Ptr<DialogLine>,less<int>>"},
        {GetMetaClassDescription<Map<int, Ptr<DialogText>>>(), "Map<int,Ptr<DialogText>,less<int>>"},
        {GetMetaClassDescription<Map<int, Ptr<Note>>>(), "Map<int,Ptr<Note>,less<int>>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.type->mTypeName, c.name);
        EXPECT_EQ(c.type->mFlags & 0x100u, 0x100u);
        EXPECT_THAT(dlg_test::MemberNames(c.type), testing::ElementsAre("Baseclass_ContainerInterface"));
        // Streaming, state and equivalence must each resolve to an operation for the map type; the
        // later tests run all three.
        for (MetaOperationId id : {eMetaOpSerialize, eMetaOpObjectState, eMetaOpEquivalence})
            EXPECT_NE(c.type->GetOperation(id), nullptr) << id;
    }
    EXPECT_STREQ(GetMetaClassDescription<DCArray<Ptr<DialogItem>>>()->mTypeName, "DCArray<Ptr<DialogItem>>");
    Map<int, Ptr<DialogItem>> items;
    // The data type reported is Ptr<PtrBase>, not Ptr<DialogItem>, so code that goes through the
    // container interface cannot learn the element's class from it.
    EXPECT_EQ(items.GetContainerDataClassDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
}

TEST_F(DialogIdMapsTest, DestroyingCopyingErasingOrOverwritingNeverDeletesAnElement)
{
    // The raw pointers are kept so that both dialogs can be touched again after the copies are
    // gone.
    auto* dialog = new DialogDialog(&mResource);
    auto* other = new DialogDialog(&mResource);
    mResource.mResDialogs[4] = Ptr<DialogDialog>(dialog);
    mResource.mResDialogs[9] = Ptr<DialogDialog>(other);
    {
        Map<int, Ptr<DialogDialog>> copy(mResource.mResDialogs);
        EXPECT_EQ(copy.Find(4)->get(), dialog);
        // GetElement takes a position, not an id: with ids 4 and 9, position 1 is the entry for 9.
        EXPECT_EQ(*static_cast<Ptr<DialogDialog>*>(copy.GetElement(1)),
                  *static_cast<Ptr<DialogDialog>*>(mResource.mResDialogs.GetElement(1)));
        // Erasing by position, then overwriting with null.
        copy.RemoveElement(0);
        EXPECT_THAT(IdsOf(copy), testing::ElementsAre(9));
        const int key = 9;
        // After the removal, position 0 is id 9. A null value pointer keeps the entry but stores a
        // null Ptr in it.
        copy.SetElement(0, &key, nullptr, nullptr);
        EXPECT_EQ(copy.Find(9)->get(), nullptr);
        Map<int, Ptr<DialogDialog>> assigned;
        assigned = mResource.mResDialogs;
        assigned.ClearElements();
        // The copies go here, the elements stay.
    }
    // The sanitizer sees a use of a deleted element.
    dialog->mName = "still here";
    other->mName = "and here";
    // An element's name is its id as text. Both entries are still here, since the removal touched
    // only the copy; position 2 is past the end and gives an empty name.
    EXPECT_EQ(mResource.mResDialogs.GetElementName(0), "4");
    EXPECT_EQ(mResource.mResDialogs.GetElementName(2), "");
}

TEST_F(DialogIdMapsTest, AMapStreamsAsItsCountAndIdsOnly)
{
    Map<int, Ptr<DialogItem>> items;
    items[3] = Ptr<DialogItem>(new DialogItem(&mResource));
    items[7] = Ptr<DialogItem>(new DialogItem(&mResource));
    mResource.mResItems = items;
    const std::vector<uint8_t> bytes = Write(items);
    // The count 2, then the ids 3 and 7, four bytes each: 12 bytes in all, with nothing of the
    // items themselves.
    const uint32_t expected[] = {2, 3, 7};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);

    Map<int, Ptr<DialogItem>> read;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    ASSERT_EQ(read.size(), 2u);
    // Find succeeds because the key exists, but the pointer in the entry is null until someone
    // fills it in.
    EXPECT_EQ(read.Find(3)->get(), nullptr);
    EXPECT_EQ(read.Find(7)->get(), nullptr);

    Map<int, Ptr<DialogItem>> empty;
    // An empty map still writes its count, so a reader finds four zero bytes rather than nothing.
    EXPECT_EQ(Write(empty), std::vector<uint8_t>(4, 0));
}

TEST_F(DialogIdMapsTest, TwoMapsAreEquivalentOnlyWhenTheyPointAtTheSameObjects)
{
    auto* first = new DialogDialog(&mResource);
    mResource.mResDialogs[1] = Ptr<DialogDialog>(first);
    Map<int, Ptr<DialogDialog>> copy(mResource.mResDialogs);
    EXPECT_TRUE(Equivalent(mResource.mResDialogs, copy));

    // Equal contents, other objects: not equivalent, but the same state.
    DialogResource other;
    other.mResDialogs[1] = Ptr<DialogDialog>(new DialogDialog(&other));
    EXPECT_FALSE(Equivalent(mResource.mResDialogs, other.mResDialogs));
    EXPECT_EQ(State(mResource.mResDialogs), State(other.mResDialogs));
    other.mResDialogs[2] = Ptr<DialogDialog>(new DialogDialog(&other));
    EXPECT_FALSE(Equivalent(copy, other.mResDialogs));
    // The second id is enough to change the state.
    EXPECT_NE(State(copy), State(other.mResDialogs));
}

} // namespace
} // namespace dialog_test

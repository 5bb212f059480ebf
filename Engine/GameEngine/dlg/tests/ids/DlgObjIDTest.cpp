/*
 * Tests dialog ids and the small types built on them: owners, task owners, id and dialog pairs,
 * and typed values. An unset id is the hash of a fixed string and not zero, and much of what
 * follows depends on that difference. The tests go from comparing, ordering and hashing ids to
 * their stored form, then to renewal through a class's members and to containers that create ids
 * from a null value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "containers/DCArray.h"
#include "containers/Set.h"
#include "dlg/conditions/DlgCondition.h"
#include "dlg/conditions/DlgConditionSet.h"
#include "dlg/ids/DlgObjIDAndDlg.h"
#include "dlg/ids/DlgObjIDOwner.h"
#include "dlg/ids/DlgTypedValue.h"
#include "dlg/ids/TaskOwner.h"
#include "dlg/tests/DlgTestSupport.h"

namespace dlg_test {
namespace {

using DlgObjIDTest = DlgTest;

TEST_F(DlgObjIDTest, DefaultIdsAreEqualAndUnset)
{
    DlgObjID a, b;
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.IsNull());
    // The null id is this symbol's hash, so IsNull is not a test for zero.
    EXPECT_EQ(a.GetID(), Symbol("_*_**_TheEnd_**_*_").mCrc64);
    EXPECT_NE(a.GetID(), 0u);
    EXPECT_TRUE(DlgObjIDOwner().GetID().IsNull());
}

TEST_F(DlgObjIDTest, RenewedIdsDifferFromEachOtherFromZeroAndFromNull)
{
    std::set<uint64_t> seen;
    for (int i = 0; i < 1000; ++i) {
        DlgObjID id;
        id.NewID();
        EXPECT_FALSE(id.IsNull());
        EXPECT_NE(id.GetID(), 0u);
        seen.insert(id.GetID());
    }
    // The set drops duplicates, so a size of 1000 means that no two renewed ids were equal.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST_F(DlgObjIDTest, OrderComparesTheHighHalfFirst)
{
    // Each value singles out one half. The low half of lowMax is larger than that of highOne, yet
    // it sorts first because its high half is 0 against 1. The high half of top would be -1 if it
    // were signed and would sort before 1, so the comparison has to be unsigned.
    const DlgObjID lowMax(0x00000000FFFFFFFFull), highOne(0x0000000100000000ull), top(0xFFFFFFFF00000000ull);
    DlgObjIDLess less;
    EXPECT_TRUE(less(lowMax, highOne));
    EXPECT_FALSE(less(highOne, lowMax));
    EXPECT_TRUE(less(highOne, top));
    EXPECT_FALSE(less(lowMax, lowMax));

    Set<DlgObjID, DlgObjIDLess> ids;
    ids.insert(top);
    ids.insert(highOne);
    ids.insert(lowMax);
    std::vector<uint64_t> order;
    for (const DlgObjID& id : ids)
        order.push_back(id.GetID());
    EXPECT_THAT(order, testing::ElementsAre(lowMax.GetID(), highOne.GetID(), top.GetID()));
}

TEST_F(DlgObjIDTest, IdsDifferingInTheHighHalfHashAlikeAndCompareUnequal)
{
    const DlgObjID a(0x00000001DEADBEEFull), b(0x00000002DEADBEEFull);
    // Both ids have the low half 0xDEADBEEF. Equal hashes therefore do not mean equal ids, and a
    // hashed lookup still has to compare the full value.
    EXPECT_EQ(DlgObjIDHash()(a), DlgObjIDHash()(b));
    EXPECT_NE(a, b);
    EXPECT_TRUE(DlgObjIDLess()(a, b));
}

TEST_F(DlgObjIDTest, AnIdIsStoredExactlyAsItsSymbol)
{
    MetaClassDescription* type = GetMetaClassDescription<DlgObjID>();
    ASSERT_TRUE(type->mFirstMember);
    EXPECT_STREQ(type->mFirstMember->mName, "mID");
    // With mID as the only member nothing else can enter the stream, which is why the bytes below
    // can equal those of a bare symbol.
    EXPECT_FALSE(type->mFirstMember->mNext);
    DlgObjID id(String("node 7"));
    Symbol symbol("node 7");
    EXPECT_EQ(Write(id), Write(symbol));

    String text;
    EXPECT_TRUE(ToString(text, id));
    String symbolText;
    ToString(symbolText, symbol);
    EXPECT_EQ(text, symbolText);
}

TEST_F(DlgObjIDTest, AnOwnerWritesOnlyItsIdAndReadsItBack)
{
    MetaClassDescription* type = GetMetaClassDescription<DlgObjIDOwner>();
    ASSERT_TRUE(type->mFirstMember);
    EXPECT_STREQ(type->mFirstMember->mName, "mDlgObjID");
    EXPECT_EQ(type->mFirstMember->mFlags & 0xFFFFu, 0x20u);
    EXPECT_FALSE(type->mFirstMember->mNext);

    DlgObjIDOwner owner(DlgObjID(0x1234567890ABCDEFull));
    std::vector<uint8_t> bytes = Write(owner);
    DlgObjID id = owner.GetID();
    std::vector<uint8_t> idBytes = Write(id);
    // The member may be framed; its content is the id alone.
    ASSERT_GE(bytes.size(), idBytes.size());
    // Compares from the end, because any framing stands before the content.
    EXPECT_TRUE(std::equal(idBytes.begin(), idBytes.end(), bytes.end() - idBytes.size()));

    DlgObjIDOwner read;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_EQ(read.GetID(), owner.GetID());
}

TEST_F(DlgObjIDTest, OperationThirtyOneRenewsIdsThroughMembers)
{
    DlgConditionSet set;
    for (int i = 0; i < 3; ++i) {
        auto* condition = static_cast<DlgConditionInput*>(GetMetaClassDescription<DlgConditionInput>()->New());
        // Known ids 100 to 102 make it possible to see that each one was replaced.
        condition->GetID() = DlgObjID(uint64_t(100 + i));
        set.AddCondition(condition);
    }
    // The operation is started on the set alone and has to reach the conditions through the set's
    // description.
    EXPECT_EQ(PerformMetaOperation(&set, GetMetaClassDescription<DlgConditionSet>(), nullptr, eMetaOpResetDlgObjIDs,
                                   &MetaOperation_ResetDlgObjIDs, nullptr),
              eMetaOp_Succeed);
    std::set<uint64_t> ids;
    for (int i = 0; i < 3; ++i) {
        const DlgObjID& id = set.GetCondition(i)->GetID();
        EXPECT_FALSE(id.IsNull());
        // Being different from the old id is not enough, so the ids are also gathered to show that
        // the conditions did not all receive the same new one.
        EXPECT_NE(id.GetID(), uint64_t(100 + i));
        ids.insert(id.GetID());
    }
    EXPECT_EQ(ids.size(), 3u);

    // An empty set renews nothing and succeeds.
    DlgConditionSet empty;
    EXPECT_EQ(PerformMetaOperation(&empty, GetMetaClassDescription<DlgConditionSet>(), nullptr, eMetaOpResetDlgObjIDs,
                                   &MetaOperation_ResetDlgObjIDs, nullptr),
              eMetaOp_Succeed);
}

TEST_F(DlgObjIDTest, ATaskOwnerAnswersFalseAndStoresItsTask)
{
    TaskOwner owner;
    EXPECT_FALSE(owner.IsTaskQuery());
    EXPECT_EQ(owner.mTaskID, 0u);
    MetaClassDescription* type = GetMetaClassDescription<TaskOwner>();
    EXPECT_STREQ(type->mFirstMember->mName, "mTaskID");
    EXPECT_EQ(type->mFirstMember->mFlags & 0xFFFFu, 0x20u);
    // The operation is called straight from the description below, so a null result must stop the
    // test here.
    ASSERT_TRUE(type->GetOperation(eMetaOpFour));
    EXPECT_EQ(type->GetOperation(eMetaOpFour)(&owner, type, nullptr, nullptr), eMetaOp_Succeed);
    owner.mTaskID = 42;
    TaskOwner read;
    EXPECT_EQ(Read(read, Write(owner)), eMetaOp_Succeed);
    EXPECT_EQ(read.mTaskID, 42u);
}

TEST_F(DlgObjIDTest, ThePairsStartNullAndStoreIdThenDialog)
{
    DlgObjIDAndDlg pair;
    EXPECT_TRUE(pair.mID.IsNull());
    // A new pair refers to no dialog, so its handle has no object info yet.
    EXPECT_FALSE(pair.mDlg.GetHandleObjectInfo());
    MetaClassDescription* type = GetMetaClassDescription<DlgObjIDAndDlg>();
    // Checks both links of the member list before the lines below follow them; the second is
    // looked at only if the first is there.
    ASSERT_TRUE(type->mFirstMember && type->mFirstMember->mNext);
    EXPECT_STREQ(type->mFirstMember->mName, "mID");
    EXPECT_STREQ(type->mFirstMember->mNext->mName, "mDlg");
    EXPECT_STREQ(type->mFirstMember->mNext->GetMemberTypeDescription()->mTypeName, "Handle<Dlg>");
    EXPECT_STREQ(GetMetaClassDescription<Dlg>()->mExtension, "dlog");

    DlgNodeRef ref;
    EXPECT_FALSE(ref.mpNode);
    EXPECT_FALSE(ref.mDlg.GetHandleObjectInfo());
}

TEST_F(DlgObjIDTest, ANullValueInsertedIntoIdContainersIsTheNullId)
{
    Set<DlgObjID, DlgObjIDLess> ids;
    // A null value pointer asks the container for a default element, which for an id is the null
    // id and not zero. The second insertion adds nothing, because the set already holds an equal
    // id.
    ids.InsertElement(0, nullptr, nullptr, nullptr);
    ids.InsertElement(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(ids.GetNumElements(), 1);
    EXPECT_TRUE(static_cast<DlgObjID*>(ids.GetElement(0))->IsNull());
    EXPECT_EQ(ids.GetContainerDataClassDescription(), GetMetaClassDescription<DlgObjID>());

    DCArray<DlgObjID> array;
    const DlgObjID one(1);
    array.InsertElement(0, nullptr, &one, nullptr);
    // Overwrites the id 1 put in just before, so the null id found afterwards must come from this
    // call and not from the insertion.
    array.SetElement(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(array.GetSize(), 1);
    EXPECT_TRUE(array[0].IsNull());
    EXPECT_EQ(array.GetContainerDataClassDescription(), GetMetaClassDescription<DlgObjID>());
}

TEST_F(DlgObjIDTest, ATypedValueIsItsClassSymbolThenItsDataAndIsNeverRead)
{
    auto* condition = static_cast<DlgConditionTime*>(GetMetaClassDescription<DlgConditionTime>()->New());
    condition->GetID() = DlgObjID(7);
    MetaStreamMemory writer;
    EXPECT_TRUE(SerializeTypedValue(&writer, condition));
    const std::vector<uint8_t>& bytes = writer.GetBytes();
    uint64_t crc = 0;
    // Guarantees that the eight copied bytes exist and that some data follows the class symbol.
    ASSERT_GT(bytes.size(), 8u);
    std::memcpy(&crc, bytes.data(), 8);
    EXPECT_EQ(crc, GetMetaClassDescription<DlgConditionTime>()->GetTypeSymbol().mCrc64);

    MetaStreamMemory reader(bytes.data(), bytes.size());
    // Given a reading stream, the function returns false and consumes nothing, so the position
    // stays at 0 and the caller's stream is not disturbed.
    EXPECT_FALSE(SerializeTypedValue(&reader, condition));
    EXPECT_EQ(reader.GetPosition(), 0u);
    // No condition set owns this object, so the test deletes it itself.
    DeleteDlgObject(condition);
}

} // namespace
} // namespace dlg_test

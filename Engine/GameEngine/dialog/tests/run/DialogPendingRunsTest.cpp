// The record of a run that waits to start and the id map that holds it: its
// description and lifecycle, the container operations, the stream form of
// the map and the manager's own store.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dialog/run/DialogManager.h"
#include "dialog/tests/DialogTestSupport.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaStreamMemory.h"

namespace dialog_test {
namespace {

using Pending = DialogManager::Pending;
using PendingMap = Map<int, Pending>;

// Different values keep records apart, so a test can tell whose address a copied entry carries.
DialogInstance* FakeInstance(uintptr_t value)
{
    // Never followed: the record only carries the address.
    return reinterpret_cast<DialogInstance*>(value);
}

// The null check is fatal only to this helper: it returns before the record is dereferenced, but
// the calling test goes on with its next line.
void ExpectRecord(const Pending* record, DialogInstance* instance, const char* name, const char* second)
{
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mpInstance, instance);
    EXPECT_EQ(record->mName, String(name));
    EXPECT_EQ(record->mSecondName, String(second));
}

class DialogPendingRunsTest : public DialogTest {};

TEST_F(DialogPendingRunsTest, TheRecordIsDescribedByItsSizeAndLifecycleOnly)
{
    MetaClassDescription* type = GetMetaClassDescription<Pending>();
    EXPECT_STREQ(type->mTypeName, "DialogManager::Pending");
    EXPECT_EQ(type->mSize, sizeof(Pending));
    // With no member described, a record gives the map's stream nothing to write besides its id;
    // the stream test below checks that byte for byte.
    EXPECT_EQ(type->mFirstMember, nullptr);
    EXPECT_EQ(type->mFirstOperation, nullptr);

    auto* made = static_cast<Pending*>(type->New());
    ExpectRecord(made, nullptr, "", "");

    const Pending source{FakeInstance(0x40), String("Greeting"), String("Second")};
    // Raw storage, aligned for the type, on which the description's lifecycle calls work directly.
    // Each construction here is matched by a Destroy before the storage is used again or goes out
    // of scope, because the record holds strings that need their destructors run.
    alignas(Pending) unsigned char place[sizeof(Pending)];
    type->CopyConstruct(place, &source);
    ExpectRecord(reinterpret_cast<Pending*>(place), source.mpInstance, "Greeting", "Second");
    type->Destroy(place);
    type->Construct(place);
    ExpectRecord(reinterpret_cast<Pending*>(place), nullptr, "", "");
    type->Destroy(place);
    // Delete pairs with New and also frees the memory; the stack storage above gets Destroy alone.
    type->Delete(made);
}

TEST_F(DialogPendingRunsTest, TheContainerOperationsCopyWholeRecords)
{
    Map<int, Pending> runs;
    EXPECT_EQ(runs.GetContainerDataClassDescription(), GetMetaClassDescription<Pending>());
    EXPECT_EQ(runs.GetContainerKeyClassDescription(), GetMetaClassDescription<int>());

    const Pending asked{FakeInstance(0x80), String("Solo"), String("Branch")};
    const int first = 42;
    const int second = 7;
    // The key decides where an entry lands, not the index passed. Both calls pass 0, yet 7 ends up
    // at index 0 and 42 at index 1, since the map is ordered by id.
    runs.SetElement(0, &first, &asked, nullptr);
    runs.InsertElement(0, &second, &asked, nullptr);
    ASSERT_EQ(runs.GetNumElements(), 2);
    EXPECT_EQ(runs.GetElementName(0), String("7"));
    EXPECT_EQ(runs.GetElementName(1), String("42"));
    // Index 2 is one past the last entry: it yields an empty name and a null element.
    EXPECT_EQ(runs.GetElementName(2), String());
    EXPECT_EQ(runs.GetElement(2), nullptr);
    // The element is the stored record itself, not a copy, so its address matches the one Find
    // returns.
    EXPECT_EQ(runs.GetElement(1), static_cast<void*>(runs.Find(42)));
    ExpectRecord(static_cast<Pending*>(runs.GetElement(1)), asked.mpInstance, "Solo", "Branch");

    // No value: the default record, under the same id.
    runs.SetElement(5, &first, nullptr, nullptr);
    // Index 5 is out of range, but key 42 exists, so its record is overwritten and the count stays
    // at 2.
    EXPECT_EQ(runs.GetNumElements(), 2);
    ExpectRecord(runs.Find(42), nullptr, "", "");

    // Copies and erasures leave the instance alone: only the address moves.
    Map<int, Pending> copy(runs);
    ExpectRecord(copy.Find(7), asked.mpInstance, "Solo", "Branch");
    // Index 0 is id 7, the smallest key. The copied map keeps its own record for it.
    runs.RemoveElement(0);
    EXPECT_EQ(runs.Find(7), nullptr);
    ExpectRecord(copy.Find(7), asked.mpInstance, "Solo", "Branch");
}

TEST_F(DialogPendingRunsTest, TheMapStreamsItsIdsAndReadsThemBackAsDefaultRecords)
{
    Map<int, Pending> runs;
    runs[3] = Pending{FakeInstance(0x10), String("A"), String()};
    runs[7] = Pending{FakeInstance(0x20), String("B"), String("C")};

    MetaStreamMemory writer;
    // The stream sets the direction: one made empty is written to, one made from bytes is read
    // from, through the same operation.
    ASSERT_EQ(PendingMap::MetaOperation_Serialize(&runs, nullptr, nullptr, &writer), eMetaOp_Succeed);
    const std::vector<uint8_t> bytes = writer.GetBytes();
    // The entry count, then the ids in ascending order, four bytes each: 12 bytes for two runs,
    // with no trace of names or addresses.
    const uint32_t expected[] = {2, 3, 7};
    // Fatal on a mismatch, so that memcmp never reads beyond a shorter buffer.
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);

    // Read into a map that has entries: they stay, the read ids join as
    // default records (a run's instance and names never live in a file).
    Map<int, Pending> read;
    read[1] = Pending{FakeInstance(0x30), String("Kept"), String()};
    MetaStreamMemory reader(bytes.data(), bytes.size());
    ASSERT_EQ(PendingMap::MetaOperation_Serialize(&read, nullptr, nullptr, &reader), eMetaOp_Succeed);
    EXPECT_FALSE(reader.HasFailed());
    // One entry kept plus two read; reading does not clear the map first.
    ASSERT_EQ(read.size(), 3u);
    ExpectRecord(read.Find(1), FakeInstance(0x30), "Kept", "");
    ExpectRecord(read.Find(3), nullptr, "", "");
    ExpectRecord(read.Find(7), nullptr, "", "");

    Map<int, Pending> empty;
    MetaStreamMemory emptyWriter;
    ASSERT_EQ(PendingMap::MetaOperation_Serialize(&empty, nullptr, nullptr, &emptyWriter), eMetaOp_Succeed);
    // An empty map still writes its count, four zero bytes.
    EXPECT_EQ(emptyWriter.GetBytes(), std::vector<uint8_t>(4, 0));
}

TEST_F(DialogPendingRunsTest, TheManagerStoresACopyOfEachRequestUnderItsRunId)
{
    DialogManager* manager = DialogManager::Get();
    ASSERT_NE(manager, nullptr);
    // The instance is null, not a fake address: the manager acts on this record when the run is
    // stopped below.
    Pending request{nullptr, String("Solo"), String("Second")};
    manager->SetPendingRun(12, request);
    // Changing the caller's record after the call shows that the stored one is independent of it.
    request.mName = String("Changed");
    ExpectRecord(manager->GetPendingRuns().Find(12), nullptr, "Solo", "Second");
    EXPECT_TRUE(manager->IsPending(12));

    // A second request under the same id replaces the first, so one entry remains.
    manager->SetPendingRun(12, Pending{nullptr, String("Other"), String()});
    EXPECT_EQ(manager->GetPendingRuns().size(), 1u);
    ExpectRecord(manager->GetPendingRuns().Find(12), nullptr, "Other", "");

    EXPECT_TRUE(manager->StopInstance(12));
    EXPECT_FALSE(manager->IsPending(12));
    // The first stop removed the entry, so a repeated stop finds no run 12 and returns false.
    EXPECT_FALSE(manager->StopInstance(12));
}

} // namespace
} // namespace dialog_test

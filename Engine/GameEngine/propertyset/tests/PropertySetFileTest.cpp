/*
 * Checks the stored form of a property set byte by byte, and what loading does to parents, locks
 * and the load pass. Version 1 data comes from the real writer through Payload; version 0 data is
 * built by hand, since the writer turns such a set into version 1. Payloads are read directly into
 * a set, or written to a file and loaded through a handle when links to parents matter. Damaged
 * and circular input must fail or end cleanly with the set in a known state.
 */
#include "PropertySetTestSupport.h"

#include <cstring>

#include "core/checksum/CRC64.h"

using prop_test::Bytes;
using prop_test::PropertySetTest;

namespace {

const Symbol kA("a"), kB("b"), kC("c");

// Lowest byte first, whatever the machine: 0x0102 becomes 02 01 00 00.
void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A 4-byte length and then the characters, with no terminating zero: "int" takes 7 bytes.
void PutText(Bytes& out, const char* text)
{
    PutU32(out, uint32_t(std::strlen(text)));
    out.insert(out.end(), text, text + std::strlen(text));
}

// Fixture generator: the version-0 payload, where types and keys are stored as
// their names. `groups` are (type name, [(key, 4 value bytes)]).
struct OldGroup {
    const char* mType;
    std::vector<std::pair<const char*, uint32_t>> mKeys;
};

Bytes MakeVersion0Payload(uint32_t flags, const std::vector<const char*>& parents, const std::vector<OldGroup>& groups)
{
    Bytes out;
    PutU32(out, 0); // version
    PutU32(out, flags);
    // Built in its own buffer, because the size written in front of it is known only when it is
    // complete. The key block is done the same way.
    Bytes parentBlock;
    PutU32(parentBlock, uint32_t(parents.size()));
    for (const char* p : parents)
        PutText(parentBlock, p);
    // A block's size includes its own four bytes. Without parents the block is just a 4-byte
    // count, so the size is 8.
    PutU32(out, uint32_t(parentBlock.size() + 4));
    out.insert(out.end(), parentBlock.begin(), parentBlock.end());
    Bytes keys;
    PutU32(keys, uint32_t(groups.size()));
    for (const OldGroup& g : groups) {
        PutText(keys, g.mType);
        PutU32(keys, uint32_t(g.mKeys.size()));
        for (const auto& [name, value] : g.mKeys) {
            PutText(keys, name);
            PutU32(keys, value);
        }
    }
    PutU32(out, uint32_t(keys.size() + 4));
    out.insert(out.end(), keys.begin(), keys.end());
    return out;
}

TEST_F(PropertySetTest, EmptyAndOneKeySetsReadBackEqual)
{
    PropertySet& empty = NewSet();
    const Bytes emptyBytes = Payload(empty);
    // version 1, flags 0, parent block (size 8, count 0), key block (size 8, count 0)
    EXPECT_EQ(emptyBytes, (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(empty.mPropVersion, 1);
    PropertySet& back = NewSet();
    EXPECT_EQ(ReadPayload(back, emptyBytes), eMetaOp_Succeed);
    EXPECT_EQ(back.GetNumKeys(false), 0);

    PropertySet& one = NewSet();
    one.mPropVersion = 3;
    one.SetKeyValue(kA, String("hello"), true);
    const Bytes oneBytes = Payload(one);
    PropertySet& oneBack = NewSet();
    EXPECT_EQ(ReadPayload(oneBack, oneBytes), eMetaOp_Succeed);
    EXPECT_EQ(oneBack.mPropVersion, 3);
    String s;
    ASSERT_TRUE(oneBack.GetKeyValue(kA, s, 0));
    EXPECT_EQ(std::string(s.c_str()), "hello");
    // Writing the set that was read gives the same bytes again, so nothing was lost or reordered
    // on the way.
    EXPECT_EQ(Payload(oneBack), oneBytes);
}

TEST_F(PropertySetTest, KeysAreGroupedByTypeInAscendingKeyOrder)
{
    PropertySet& set = NewSet();
    // The float keys are set as c and then b, with an int before them, so neither the grouping nor
    // the order in the file can come from the order of the calls.
    set.SetKeyValue(kA, 1, true);
    set.SetKeyValue(kC, 3.0f, true);
    set.SetKeyValue(kB, 2.0f, true);
    const Bytes bytes = Payload(set);
    // Key block: after version, flags and the 8-byte parent block.
    size_t at = 16;
    auto u32 = [&](size_t pos) {
        return uint32_t(bytes[pos] | bytes[pos + 1] << 8 | bytes[pos + 2] << 16 | bytes[pos + 3] << 24);
    };
    auto u64 = [&](size_t pos) { return uint64_t(u32(pos)) | uint64_t(u32(pos + 4)) << 32; };
    // The size runs from the size field itself to the end of the payload. Here 16 + 88 = 104
    // bytes.
    EXPECT_EQ(u32(at), bytes.size() - at);
    EXPECT_EQ(u32(at + 4), 2u);
    size_t pos = at + 8;
    std::vector<std::pair<uint64_t, uint32_t>> groups;
    std::vector<uint64_t> floatKeys;
    for (int g = 0; g < 2; ++g) {
        // The order of the groups is not assumed. The type's hash tells which group this is, and
        // only float keys are collected.
        const uint64_t type = u64(pos);
        pos += 8 + 4; // Symbol, empty debug text
        const uint32_t count = u32(pos);
        pos += 4;
        groups.push_back({type, count});
        for (uint32_t k = 0; k < count; ++k) {
            if (type == GetMetaClassDescription<float>()->mTypeSymbol.mCrc64)
                floatKeys.push_back(u64(pos));
            // Key hash, empty debug text, and a value that is four bytes for both int and float,
            // so one step fits both groups.
            pos += 8 + 4 + 4;
        }
    }
    // Landing exactly on the end proves the counts match the data: 24 bytes up to the first group,
    // two group headers of 16 and three keys of 16 make 104.
    EXPECT_EQ(pos, bytes.size());
    ASSERT_EQ(floatKeys.size(), 2u);
    EXPECT_LT(floatKeys[0], floatKeys[1]);
    for (const auto& [type, count] : groups)
        EXPECT_EQ(count, type == GetMetaClassDescription<float>()->mTypeSymbol.mCrc64 ? 2u : 1u);
}

TEST_F(PropertySetTest, PassBitsAreNeverStoredNorTakenFromAFile)
{
    PropertySet& set = NewSet();
    set.mPropertyFlags.Set(PropertySet::eReadKeepsBit | 0x10);
    Bytes stored = Payload(set);
    stored[4] |= 0x00;
    // The flags follow the 4-byte version, so byte 5 holds bits 8 to 15 and 0x30 there means
    // 0x3000. Reading must drop these bits and take over only 0x10.
    stored[5] |= 0x30; // 0x1000 | 0x2000 in the stored flags
    PropertySet& back = NewSet();
    EXPECT_EQ(ReadPayload(back, stored), eMetaOp_Succeed);
    EXPECT_EQ(back.mPropertyFlags.mFlags, 0x10u); // 0x8000 kept as it was (clear)
}

TEST_F(PropertySetTest, VersionZeroFilesReadByName)
{
    // Stands in for a type whose name has changed: the file says "D3DTexture", and the reader must
    // map that to the name given here.
    struct Renamed {
        int mValue = 0;
        static const char* GetMetaTypeName() { return "Z6Texture"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
        {
            static MetaMemberDescription sValue;
            d->mFlags |= eMetaClass_NoSizeBlock;
            d->mLifecycle = &MetaLifecycle<Renamed>::kTable;
            d->AddMember(&sValue, "mValue", 0, 0, &GetMetaClassDescription<int>);
            return d;
        }
    };
    // Called for its side effect. The description has to exist before the file is loaded, because
    // the reader finds types by name.
    GetMetaClassDescription<Renamed>();
    const Bytes payload =
        MakeVersion0Payload(0, {}, {{"int", {{"Alpha", 5}, {"beta", 6}}}, {"D3DTexture", {{"tex", 9}}}});
    WriteRawFile("old.prop", payload);
    Handle<PropertySet> h(String("old.prop"));
    PropertySet* set = h.GetObject();
    ASSERT_NE(set, nullptr) << mCapture.Text();
    EXPECT_EQ(set->mPropVersion, 0);
    int v = 0;
    EXPECT_TRUE(set->GetKeyValue(Symbol("alpha"), v, 0)); // keys hash case-blind
    EXPECT_EQ(v, 5);
    ASSERT_NE(set->GetKeyValuePtr<Renamed>(Symbol("tex"), false), nullptr);
    EXPECT_EQ(set->GetKeyValuePtr<Renamed>(Symbol("tex"), false)->mValue, 9);
    // Written again it becomes version 1.
    EXPECT_EQ(Payload(*set)[0], 1);
}

TEST_F(PropertySetTest, UnknownValueTypeFailsAndKeepsWhatCameBefore)
{
    // The unknown type stands between two good groups. Its values cannot be read without a
    // description, so the reader stops there: "kept" is already in the set, "after" is not
    // reached.
    const Bytes payload =
        MakeVersion0Payload(0, {}, {{"int", {{"kept", 1}}}, {"NoSuchType", {{"lost", 2}}}, {"int", {{"after", 3}}}});
    PropertySet& set = NewSet();
    EXPECT_EQ(ReadPayload(set, payload), eMetaOp_Fail);
    EXPECT_TRUE(set.ExistKey(Symbol("kept"), false));
    EXPECT_FALSE(set.ExistKey(Symbol("after"), false));
    EXPECT_TRUE(set.IsIncomplete());
    EXPECT_EQ(mCapture.Lines().size(), 1u);
    // Such a set is never written back over its file.
    EXPECT_TRUE(Payload(set).empty());

    PropertySet& refused = NewSet();
    refused.mPropertyFlags.Set(PropertySet::eNoSerialize);
    // Drops the line logged by the failed read, so that the count below sees only the refusal. The
    // quotes in that message are empty as the set has no name.
    mCapture.Clear();
    EXPECT_TRUE(Payload(refused).empty());
    EXPECT_EQ(CountLines("Cannot serialize \"\"."), 1);
}

TEST_F(PropertySetTest, HugeCountsFailWithoutReading)
{
    Bytes payload = MakeVersion0Payload(0, {}, {});
    // Without groups the payload ends in the 4-byte group count. Setting its lowest and highest
    // bytes gives 0x7F0000FF, over two billion groups with no bytes behind them.
    payload[payload.size() - 4] = 0xFF; // type count
    payload[payload.size() - 1] = 0x7F;
    PropertySet& set = NewSet();
    EXPECT_EQ(ReadPayload(set, payload), eMetaOp_Fail);
    Bytes parents = MakeVersion0Payload(0, {}, {});
    // The parent count comes after the version, the flags and the parent block's size, four bytes
    // each, so it fills bytes 12 to 15.
    parents[12] = 0xFF; // parent count
    parents[15] = 0x7F;
    PropertySet& other = NewSet();
    EXPECT_EQ(ReadPayload(other, parents), eMetaOp_Fail);
}

TEST_F(PropertySetTest, LoadingASetLinksItsParentAndLeavesNoLock)
{
    PropertySet& parentFile = NewSet();
    parentFile.SetKeyValue(kB, 2, true);
    WriteFile("parent.prop", parentFile);
    PropertySet& runtime = NewSet();
    runtime.mPropertyFlags.Set(PropertySet::eRunTimeSet);
    PropertySet& childFile = NewSet();
    childFile.SetKeyValue(kA, 1, true);
    // Puts the name straight into the list without linking the sets. AddParent on the next line
    // does link, and it adds the run-time parent that must not reach the file.
    childFile.mParentList.PushBack(Handle<PropertySet>(String("parent.prop")));
    ASSERT_TRUE(childFile.AddParent(runtime.GetHandle(), false));
    WriteFile("child.prop", childFile);
    EXPECT_EQ(childFile.GetParentList().size(), 2u); // the run-time parent is only left out of the file

    Handle<PropertySet> child(String("child.prop"));
    PropertySet* set = child.GetObject();
    ASSERT_NE(set, nullptr) << mCapture.Text();
    ASSERT_EQ(set->GetParentList().size(), 1u);
    Handle<PropertySet> parent(String("parent.prop"));
    PropertySet* p = parent.GetObject();
    ASSERT_NE(p, nullptr);
    // Writing at depth 0 linked the written set too.
    bool linked = false;
    for (PropertySet* c : p->GetChildList())
        linked = linked || c == set;
    EXPECT_TRUE(linked);
    int b = 0;
    // The last argument lets the search go on into the parents. The child file holds only a, so
    // the 2 can only come from parent.prop.
    EXPECT_TRUE(set->GetKeyValue(kB, b, 1));
    EXPECT_EQ(b, 2);
    // The parent is locked by its child link only; the pass left nothing.
    EXPECT_EQ(parent.GetHandleObjectInfo()->mLockCount, 1);
    EXPECT_EQ(child.GetHandleObjectInfo()->mLockCount, 0);
    // The pass marks and locks sets while it runs, and both marks must be cleared on the loaded
    // set and on its parent.
    for (PropertySet* s : {set, p})
        EXPECT_FALSE(s->mPropertyFlags.Test(PropertySet::eInLoadPass | PropertySet::eLoadPassLock));
    EXPECT_EQ(PropertySet::GetLoadDepth(), 0);
    EXPECT_EQ(PropertySet::GetLoadPassSetCount(), 0);
}

TEST_F(PropertySetTest, FilesNamingEachOtherAsParentsEndWithoutACycle)
{
    WriteRawFile("a.prop", MakeVersion0Payload(0, {"b.prop"}, {{"int", {{"a", 1}}}}));
    WriteRawFile("b.prop", MakeVersion0Payload(0, {"a.prop"}, {}));

    Handle<PropertySet> ha(String("a.prop"));
    PropertySet* sa = ha.GetObject();
    ASSERT_NE(sa, nullptr);
    Handle<PropertySet> hb(String("b.prop"));
    PropertySet* sb = hb.GetObject();
    ASSERT_NE(sb, nullptr);
    // Lookups end, and only one direction of the link survives.
    EXPECT_FALSE(sa->ExistKey(kC, true));
    EXPECT_FALSE(sb->ExistKey(kC, true));
    // Each file names the other, but just one of the two links may be kept, so the list sizes add
    // up to 1. The refused link must leave at least one line in the log.
    EXPECT_EQ(sa->GetParentList().size() + sb->GetParentList().size(), 1u);
    EXPECT_EQ(mCapture.Lines().empty(), false);
}

TEST_F(PropertySetTest, ATemporarySetDestroyedDuringAPassLeavesNoEntry)
{
    PropertySet& file = NewSet();
    file.SetKeyValue(kA, 1, true);
    const Bytes payload = Payload(file);
    // Holds a pass open around both reads. Otherwise each read would complete a pass of its own
    // and the sets would not be left waiting in the list.
    PropertySet::BeginLoad();
    auto temp = std::make_unique<PropertySet>();
    auto cancelled = std::make_unique<PropertySet>();
    EXPECT_EQ(ReadPayload(*temp, payload), eMetaOp_Succeed);
    EXPECT_EQ(ReadPayload(*cancelled, payload), eMetaOp_Succeed);
    EXPECT_EQ(PropertySet::GetLoadPassSetCount(), 2);
    // One set leaves the pass by asking, the other by being destroyed. Both must be out before
    // EndLoad, which would otherwise find an entry for a dead set.
    cancelled->CancelPendingLoad();
    EXPECT_FALSE(cancelled->mPropertyFlags.Test(PropertySet::eInLoadPass));
    temp.reset(); // forgot to cancel: the destructor takes it out
    EXPECT_EQ(PropertySet::GetLoadPassSetCount(), 0);
    PropertySet::EndLoad();
    EXPECT_EQ(PropertySet::GetLoadDepth(), 0);
}

} // namespace

/*
 * Pins down the bytes of the animation format for writing and reading. Payload gives the bytes the
 * engine writes and ReadPayload reads bytes back; the tests make the round trip or compare with a
 * layout put together by hand with ByteWriter. The current layout holds the members, then a block
 * with the value count, key data size, type entry count, type entries, values, flag words and
 * names. A change to that order has to be made in the hand-written layouts as well. Older versions
 * are written by hand and must still read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animation/resource/Animation.h"
#include "AnimationTestSupport.h"
#include "animvalues/compressed/CompressedKeys.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/packed/CompressedVector3Keys2.h"
#include "animvalues/tests/support/PackedKeyEncoder.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "meta/MetaOperationRequests.h"
#include "resource/Handle.h"

namespace animation_test {
namespace {

using AnimationLayoutTest = AnimationFileTest;

// Text from which Build makes an animation with six values of mixed types. The order matters,
// since the round trip test looks values up by index: fog is value 2 and must be additive, and
// tint is value 4. The two float values stand next to each other, so they make one run of a single
// type.
const char* const kWalk = "name walk\n"
                          "length 2\n"
                          "flags 0x3\n"
                          "value hip 3 Transform\n"
                          "key 0 knot 0 0 0 1 0 1 0\n"
                          "key 1 smooth 0 0.5 0 0.866 0 1.2 0\n"
                          "value fov 5 float\n"
                          "key 0 stepped 45\n"
                          "key 2 knot 60\n"
                          "value fog 5 float additive\n"
                          "key 0.5 flat 0.25\n"
                          "value visible 5 bool\n"
                          "key 0 stepped true\n"
                          "value tint 16 Color\n"
                          "key 0.5 smooth 1 0.5 0.25 1\n"
                          "value label 5 String\n"
                          "key 1 stepped door\n";

// Runs the object state operation over the animation and returns the CRC it gathers. Two
// animations with the same state give the same number, which compares their contents without a
// check for each field.
uint32_t StateOf(Animation& animation)
{
    ObjectStateAccumulator accumulator;
    PerformMetaOperation(&animation, GetMetaClassDescription<Animation>(), nullptr, eMetaOpObjectState, nullptr,
                         &accumulator);
    return accumulator.mCrc;
}

uint64_t TypeSymbol(MetaClassDescription* type)
{
    return type->GetTypeSymbol().mCrc64;
}

TEST_F(AnimationLayoutTest, WhatTheWriterWritesReadsBackEqualAndWritesTheSameBytes)
{
    Animation written;
    Build(kWalk, written);
    // Kept for the end of the test, where the animation that was read is written again and must
    // give exactly these bytes.
    const Bytes payload = Payload(written);
    EXPECT_EQ(written.mVersion, Animation::kCurrentVersion);

    Animation read;
    ASSERT_EQ(ReadPayload(payload, read), eMetaOp_Succeed) << ConsoleText();
    EXPECT_EQ(read.mName, Symbol("walk"));
    EXPECT_EQ(read.mLength, 2.0f);
    EXPECT_EQ(read.mFlags.mFlags, 3u);
    EXPECT_EQ(read.mVersion, 4);
    ASSERT_EQ(read.mValues.GetSize(), written.mValues.GetSize());
    for (int i = 0; i < read.mValues.GetSize(); ++i) {
        // Compares type, name, flags and number of keys for each pair, and checks that the values
        // read live in the animation's block. The keys themselves are covered by the state CRC
        // below.
        AnimationValueInterfaceBase* a = written.mValues[i].get();
        AnimationValueInterfaceBase* b = read.mValues[i].get();
        EXPECT_EQ(b->GetMetaClassDescription(), a->GetMetaClassDescription()) << i;
        EXPECT_EQ(b->mName, a->mName) << i;
        EXPECT_EQ(b->mFlags, a->mFlags) << i;
        EXPECT_EQ(b->GetKeys(nullptr, nullptr, nullptr), a->GetKeys(nullptr, nullptr, nullptr)) << i;
        EXPECT_TRUE(read.IsInValueBlock(b)) << i;
    }
    EXPECT_EQ(StateOf(read), StateOf(written));
    auto* fov = KeyframedValue<float>::FromValue(read.FindValue(Symbol("fov")).get());
    ASSERT_NE(fov, nullptr);
    EXPECT_EQ(fov->mSamples[1].mValue, 60.0f);
    EXPECT_EQ(fov->mSamples[0].mTangentMode, eTangentStepped);
    // The 16 is the kind given to tint in the text, so the search has to match the name and the
    // kind.
    EXPECT_EQ(read.FindValue(Symbol("tint"), nullptr, 16).get(), read.mValues[4].get());
    EXPECT_TRUE(read.mValues[2]->IsAdditive());

    // Writing what was read must not change a byte, otherwise files would drift each time they are
    // saved.
    EXPECT_EQ(Payload(read), payload);
    EXPECT_EQ(mCapture.Text(), "");
}

// One type entry per run of values of one type, each value through its own
// Serialize, no key data, the flag words and the plain names.
TEST_F(AnimationLayoutTest, TheWriterWritesTheCompleteCurrentLayout)
{
    // The animation is made in code and not read from a file, so the bytes checked at the end come
    // from the writer alone.
    Animation animation;
    animation.mName = Symbol("clip");
    animation.mLength = 1.5f;
    const StoredValue stored[] = {
        {"a", 0x05000000, 1.0f, {}}, {"b", 0x03000000, 2.0f, {}}, {"c", 0x05010000, 3.0f, {}}};
    // The values a and b are level values and c is a keyed one, so the writer must make two type
    // entries, with counts of 2 and 1.
    const bool keyed[] = {false, false, true};
    for (int i = 0; i < 3; ++i)
        animation.mValues.Add(Ptr<AnimationValueInterfaceBase>(MakeStoredValue(stored[i], keyed[i])));

    ByteWriter w;
    WriteMembers(w, 4, "clip", 1.5f);
    // Three values, no key data and two type entries. The key data size is 0 because the one keyed
    // value has no keys.
    w.Begin().U32(3).U32(0).U32(2);
    w.Sym(TypeSymbol(GetMetaClassDescription<LevelTestValue>())).U16(2).U16(0);
    w.Sym(TypeSymbol(GetMetaClassDescription<KeyedTestValue>())).U16(1).U16(0);
    for (int i = 0; i < 3; ++i)
        WriteStoredValue(w, stored[i], keyed[i]);
    // The flag words repeat what the values already stored, after the last value and in the same
    // order.
    for (const StoredValue& v : stored)
        w.U32(v.mFlags);
    w.U16(0);
    for (const StoredValue& v : stored)
        w.Sym(Symbol(v.mName.c_str()).mCrc64);
    w.End();
    // The whole payload is compared, so a field that moves, grows or goes missing shows up here.
    EXPECT_EQ(Payload(animation), w.Get());
}

// Every value of a current file sits in one block, in file order, at the
// position the registered sizes give: 3 keyed values, then 2 level values
// (40 and 24 bytes on a 64-bit build: offsets 0, 40, 80, 120, 144).
TEST_F(AnimationLayoutTest, CurrentLayoutPlacesTheValuesBackToBackInOneBlock)
{
    // The sizes come from the type descriptions, as the block is laid out by them, and not from
    // fixed numbers that would hold for one build only.
    const uint32_t keyedSize = GetMetaClassDescription<KeyedTestValue>()->mSize;
    const uint32_t levelSize = GetMetaClassDescription<LevelTestValue>()->mSize;
    const StoredValue keyed[] = {{"k0", 0, 0.5f, {1.0f, 2.0f}}, {"k1", 0, 1.5f, {}}, {"k2", 0, 2.5f, {3.0f}}};
    const StoredValue level[] = {{"l0", 0, 10.0f, {}}, {"l1", 0, 20.0f, {}}};

    ByteWriter w;
    WriteMembers(w, 4, "block", 1.0f);
    // Five values, two type entries and 12 bytes of key data: k0 has two floats, k1 none and k2
    // one, and 3 × 4 = 12.
    w.Begin().U32(5).U32(12).U32(2);
    w.Sym(TypeSymbol(GetMetaClassDescription<KeyedTestValue>())).U16(3).U16(7);
    w.Sym(TypeSymbol(GetMetaClassDescription<LevelTestValue>())).U16(2).U16(0);
    for (const StoredValue& v : keyed)
        WriteStoredValue(w, v, true);
    for (const StoredValue& v : level)
        WriteStoredValue(w, v, false);
    // These words differ from the zero flags stored in the values, so the checks below can tell
    // which of the two the read kept.
    for (uint32_t flags : {0x08000000u, 0x08000000u, 0x03000000u, 0x05000000u, 0x05100000u})
        w.U32(flags);
    w.U16(0);
    // Names are given in the order of the values, across the type entries: bone0 to bone2 go to
    // the keyed values, key0 and key1 to the level values.
    for (const char* name : {"bone0", "bone1", "bone2", "key0", "key1"})
        w.Sym(Symbol(name).mCrc64);
    w.End();

    Animation animation;
    ASSERT_EQ(ReadPayload(w.Get(), animation), eMetaOp_Succeed) << ConsoleText();
    ASSERT_EQ(animation.mValues.GetSize(), 5);
    // With sizes of 40 and 24 this is 3 × 40 + 2 × 24 = 168 bytes, with no gap between the two
    // types.
    EXPECT_EQ(uint32_t(animation.GetValueBlockSize()), 3 * keyedSize + 2 * levelSize);
    const uint8_t* block = animation.GetValueBlock();
    const uint32_t offsets[] = {0, keyedSize, 2 * keyedSize, 3 * keyedSize, 3 * keyedSize + levelSize};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<const uint8_t*>(animation.mValues[i]->GetObjectAddress()), block + offsets[i]) << i;

    // The key with the value 3 belongs to k2 although k1 in between has no keys: a value without
    // keys must not shift the keys of the next one.
    auto* k0 = static_cast<KeyedTestValue*>(animation.mValues[0].get());
    auto* k2 = static_cast<KeyedTestValue*>(animation.mValues[2].get());
    EXPECT_EQ(k0->mLevel, 0.5f);
    ASSERT_EQ(k0->mKeyCount, 2u);
    EXPECT_EQ(k0->mpKeys[1], 2.0f);
    ASSERT_EQ(k2->mKeyCount, 1u);
    EXPECT_EQ(k2->mpKeys[0], 3.0f);
    EXPECT_EQ(static_cast<LevelTestValue*>(animation.mValues[4].get())->mLevel, 20.0f);
    // The flag words and the names replace what the values stored.
    EXPECT_EQ(animation.mValues[2]->GetValueKind(), 3);
    EXPECT_EQ(animation.mValues[4]->mFlags, 0x05100000u);
    EXPECT_EQ(animation.mValues[3]->mName, Symbol("key0"));
    // The kind is the top byte of the flag word: 0x08000000 gives the 8 searched for here, and
    // 0x03000000 the 3 checked above.
    EXPECT_EQ(animation.FindValue(Symbol("bone1"), nullptr, 8).get(), animation.mValues[1].get());
}

// Values whose keys live in the key-data block are saved again with the
// block's size they count, so the saved file loads back whole: the test
// types, and the engine's compressed list and bit-packed curve.
TEST_F(AnimationLayoutTest, ValuesWithKeyDataAreSavedWithTheirBlockAndReadBackEqual)
{
    // Six positions that move in x and z and stand still in y, packed below into a curve with the
    // same number of times.
    std::vector<Vector3> keys;
    for (int i = 0; i < 6; ++i)
        keys.emplace_back(float(i) * 0.5f, 1.0f, -float(i));
    const animvalues_test::Bytes curve = animvalues_test::PackedValueBytes(
        animvalues_test::EncodeValues(keys, {{6, false, {14, 14, 14}, 4.0f, 1}}),
        animvalues_test::EncodeTimes({0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}, {{6, false, 12, 1.5f}}));

    // A value's type and the bytes its own Serialize reads and writes.
    struct Entry {
        MetaClassDescription* type;
        std::vector<uint8_t> stored;
    };
    // A group of values that makes up one file, with the key data size its head must state. The
    // size has to be exact, because the saved bytes are compared with the hand-made ones.
    struct Case {
        const char* name;
        uint32_t keyDataSize;
        std::vector<Entry> values;
    };
    // Stored as they read back: their own names and flags are replaced by the ones after them.
    auto keyed = [](const char* name, float level, std::vector<float> keyList) {
        ByteWriter w;
        WriteStoredValue(w, {name, 0x05000000u, level, std::move(keyList)}, true);
        return w.Get();
    };
    // Two keys in 19 bytes: a count of 2, four floats and one last byte.
    const std::vector<uint8_t> floats = ByteWriter().U16(2).F32(0.5f).F32(0.0f).F32(2.5f).F32(1.0f).U8(0x05).Get();
    // The first size is three floats of 4 bytes. In the second, the list and the curve each count
    // their bytes without the leading 2 and rounded up to a multiple of 4: the list's 19 bytes
    // give 17 and so 20, and a curve of 25 bytes would give 23 and so 24.
    const Case cases[] = {
        {"test values",
         12,
         {{GetMetaClassDescription<KeyedTestValue>(), keyed("v0", 0.5f, {1.0f, 2.0f})},
          {GetMetaClassDescription<KeyedTestValue>(), keyed("v1", 1.5f, {})},
          {GetMetaClassDescription<KeyedTestValue>(), keyed("v2", 2.5f, {3.0f})}}},
        {"compressed list and packed curve",
         20 + ((uint32_t(curve.size()) - 2 + 3) & ~3u),
         {{GetMetaClassDescription<CompressedKeys<float>>(), floats},
          {GetMetaClassDescription<CompressedVector3Keys2>(), curve}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteWriter w;
        WriteMembers(w, 4, "keys", 1.0f);
        // One type entry per run of one type, as the writer makes them.
        std::vector<std::pair<MetaClassDescription*, uint16_t>> runs;
        // Neighbours of the same type join the last run, others start a new one. The first case
        // gives one run of 3, the second two runs of 1. Any other grouping would still describe
        // the values but would not match the bytes the writer makes.
        for (const Entry& e : c.values)
            if (runs.empty() || runs.back().first != e.type)
                runs.emplace_back(e.type, 1);
            else
                ++runs.back().second;
        w.Begin().U32(uint32_t(c.values.size())).U32(c.keyDataSize).U32(uint32_t(runs.size()));
        for (const auto& [type, count] : runs)
            w.Sym(TypeSymbol(type)).U16(count).U16(0);
        for (const Entry& e : c.values)
            for (uint8_t b : e.stored)
                w.U8(b);
        for (size_t i = 0; i < c.values.size(); ++i)
            w.U32(0x05000000u);
        w.U16(0);
        // The names v0, v1 and so on are the ones the keyed values hold inside, so saving them
        // after the read gives the same bytes again.
        for (size_t i = 0; i < c.values.size(); ++i)
            w.Sym(Symbol(("v" + std::to_string(i)).c_str()).mCrc64);
        w.End();

        // The first read takes the hand-made file, the second takes what the engine saved from it.
        // Key data counted too small would make the second read fail.
        Animation read;
        ASSERT_EQ(ReadPayload(w.Get(), read), eMetaOp_Succeed) << ConsoleText();
        const Bytes saved = Payload(read);
        Animation again;
        ASSERT_EQ(ReadPayload(saved, again), eMetaOp_Succeed) << ConsoleText();
        EXPECT_EQ(StateOf(again), StateOf(read));
        ASSERT_EQ(again.mValues.GetSize(), int(c.values.size()));
        // Values are compared by number of keys and by last key time, which would differ if a
        // value got the wrong part of the key data.
        for (int i = 0; i < again.mValues.GetSize(); ++i) {
            EXPECT_EQ(again.mValues[i]->GetKeys(nullptr, nullptr, nullptr),
                      read.mValues[i]->GetKeys(nullptr, nullptr, nullptr))
                << i;
            EXPECT_EQ(again.mValues[i]->GetMaxTime(), read.mValues[i]->GetMaxTime()) << i;
        }
        // What was read is what is saved, its key-data size included.
        EXPECT_EQ(saved, w.Get());
    }
    EXPECT_EQ(mCapture.Text(), "");
}

// The older layouts, as their writers laid them out: version 0 names each
// type by its text, 1 to 3 by its Symbol with u32 counts and values made one
// by one on the heap; 3 adds the flag words, 2 the names.
TEST_F(AnimationLayoutTest, OlderLayoutsRead)
{
    const StoredValue stored[] = {
        {"arm", 0x08000000, 1.0f, {}}, {"leg", 0x08000000, 2.0f, {}}, {"fov", 0x05000000, 3.0f, {}}};
    // One file is built for each old version from the same three values. The parts that came later
    // are added step by step: Symbols for types from 1, names from 2 and flag words from 3.
    for (int version = 0; version <= 3; ++version) {
        SCOPED_TRACE(version);
        ByteWriter w;
        WriteMembers(w, version, "old", 4.0f);
        // The older head has just the value count and the type entry count, without a key data
        // size.
        w.Begin().U32(3).U32(2);
        // Two entries of the same type, with 2 values and 1 value. The inner loop takes values 0
        // and 1 for the first entry and value 2 for the second, so the values read must continue
        // across entries.
        for (int entry = 0; entry < 2; ++entry) {
            MetaClassDescription* type = GetMetaClassDescription<LevelTestValue>();
            if (version == 0)
                w.Str("LevelTestValue");
            else
                w.Sym(TypeSymbol(type));
            w.U32(entry == 0 ? 2 : 1);
            for (int i = entry * 2; i < (entry == 0 ? 2 : 3); ++i)
                WriteStoredValue(w, stored[i], false);
        }
        if (version >= 3)
            // A stored word that hands the value to someone else is the
            // engine's to decide: the read keeps the value the animation's.
            w.U32(0x03020000).U32(0x03000000).U32(0x05000001);
        if (version >= 2)
            w.U16(0).Sym(Symbol("upper").mCrc64).Sym(Symbol("lower").mCrc64).Sym(Symbol("zoom").mCrc64);
        w.End();

        Animation animation;
        ASSERT_EQ(ReadPayload(w.Get(), animation), eMetaOp_Succeed) << ConsoleText();
        // Reading keeps the version found in the file and does not raise it to the current one.
        EXPECT_EQ(animation.mVersion, version);
        EXPECT_EQ(animation.mLength, 4.0f);
        // Values of the old layouts are made one by one, so there is no block and its size stays
        // 0.
        EXPECT_EQ(animation.GetValueBlockSize(), 0);
        ASSERT_EQ(animation.mValues.GetSize(), 3);
        const char* names[] = {"upper", "lower", "zoom"};
        // The first word was stored as 0x03020000 and loses the bit 0x00020000 on reading, while
        // the low bit of the third word is kept.
        const uint32_t flags[] = {0x03000000, 0x03000000, 0x05000001};
        for (int i = 0; i < 3; ++i) {
            AnimationValueInterfaceBase* value = animation.mValues[i].get();
            EXPECT_EQ(value->GetMetaClassDescription(), GetMetaClassDescription<LevelTestValue>());
            EXPECT_EQ(static_cast<LevelTestValue*>(value)->mLevel, stored[i].mLevel);
            // Versions 0 and 1 have no list of names, so the name stored inside the value stays.
            // From version 2 on the list replaces it.
            EXPECT_EQ(value->mName, Symbol(version >= 2 ? names[i] : stored[i].mName.c_str())) << i;
            EXPECT_EQ(value->mFlags, version >= 3 ? flags[i] : stored[i].mFlags) << i;
            EXPECT_FALSE(animation.IsInValueBlock(value));
        }
    }
    EXPECT_EQ(mCapture.Text(), "");
}

TEST_F(AnimationLayoutTest, AnEmptyNameBecomesTheFileNameWithoutItsFolder)
{
    Animation types;
    Build("value fov 5 float\nkey 0 knot 1\n", types);
    // Makes an animation without values: the three counts are zero, and the U16 that introduces
    // the names is zero too.
    auto payload = [](const std::string& name) {
        ByteWriter w;
        WriteMembers(w, 4, name, 1.0f);
        w.Begin().U32(0).U32(0).U32(0).U16(0).End();
        return w.Get();
    };

    // Loaded through the cache from a folder.
    WriteDiskFile("Hero_Walk.anm", PlainFile(payload(""), types));
    Handle<Animation> handle(String("Hero_Walk.anm"));
    Animation* loaded = handle.GetObject();
    ASSERT_NE(loaded, nullptr) << ConsoleText();
    EXPECT_EQ(loaded->mName, Symbol("hero_walk.anm"));

    // Either separator ends the folder; a stored name stays.
    struct Case {
        // The path the file is opened under, the name stored in it and the name expected after the
        // read. The first two paths mix both separators in either order, so the last one has to
        // end the folder whichever kind it is: anims\sub/guard_walk.anm gives guard_walk.anm.
        const char* mPath;
        std::string mStored;
        const char* mExpected;
    } cases[] = {{"anims\\sub/guard_walk.anm", "", "guard_walk.anm"},
                 {"anims/sub\\guard_run.anm", "", "guard_run.anm"},
                 {"anims\\guard_idle.anm", "idle", "idle"}};
    for (const Case& c : cases) {
        Bytes bytes = PlainFile(payload(c.mStored), types);
        FileInterface_MemBuffer file;
        file.SetBuffer(bytes.data(), int(bytes.size()), 0, false);
        // The name is set before the stream is opened, because Serialize takes it from there when
        // the stored one is empty.
        file.SetName(String(c.mPath));
        MetaStream stream;
        ASSERT_TRUE(stream.Open(&file, MetaStream::eMetaStream_Read));
        Animation animation;
        EXPECT_EQ(Serialize(animation, stream), eMetaOp_Succeed) << c.mPath;
        EXPECT_EQ(animation.mName, Symbol(c.mExpected)) << c.mPath;
        stream.Close();
    }
}

} // namespace
} // namespace animation_test

/*
 * Builds animation files byte by byte, breaks them in one place and checks that the read fails,
 * says why on the console and leaves the Animation empty. LevelFile and Head write the current
 * layout, the tests add the faulty part, and ReadFile puts a header in front and runs Serialize
 * over a file in memory. A second fixture packs payloads into an archive with a Symbol table, to
 * read value names that are stored as codes. Expected messages are compared as text, so a reworded
 * message has to be changed here as well.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/mixing/AnimationMixer.h"
#include "animation/resource/Animation.h"
#include "AnimationTestSupport.h"
#include "core/codec/HuffmanTree.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "filesys/KVArchive.h"
#include "meta/Flags.h"
#include "resource/Handle.h"

namespace animation_test {
namespace {

using velmora_test::ConsoleLine;

// Files from version 1 on name a value type by this hash, so the tests need it to write type
// entries.
uint64_t TypeSymbol(MetaClassDescription* type)
{
    return type->GetTypeSymbol().mCrc64;
}

// A current file holding `count` level values "v0", "v1"... by name; the
// names part is left to `names` (plain Symbols when null).
Bytes LevelFile(int count, void (*names)(ByteWriter&) = nullptr)
{
    ByteWriter w;
    WriteMembers(w, 4, "clip", 1.0f);
    // The block starts with the value count, the key data size (0, as level values have no keys)
    // and the number of type entries, which is 1 because the values share one type.
    w.Begin().U32(uint32_t(count)).U32(0).U32(1);
    w.Sym(TypeSymbol(GetMetaClassDescription<LevelTestValue>())).U16(uint16_t(count)).U16(0);
    for (int i = 0; i < count; ++i)
        WriteStoredValue(w, {"v" + std::to_string(i), 0x05000000, float(i), {}}, false);
    // One flag word for each value follows, in the order of the values.
    for (int i = 0; i < count; ++i)
        w.U32(0x05000000);
    if (names) {
        names(w);
    } else {
        // A zero here says that plain Symbols follow, one per value. Any other number is the size
        // in bytes of the coded names.
        w.U16(0);
        for (int i = 0; i < count; ++i)
            w.Sym(Symbol(("v" + std::to_string(i)).c_str()).mCrc64);
    }
    return w.End().Get();
}

// Gives the tests a console capture and ReadFile, which reads one payload as a complete file. The
// archive fixture below builds on it.
class AnimationBadFileTest : public AnimationFileTest {
protected:
    void SetUp() override
    {
        AnimationFileTest::SetUp();
        Build("value fov 5 float\nkey 0 knot 1\n", mTypes);
        // The level and keyed test values join the float value so that the header made by
        // PlainFile is built from an animation holding the value types the payloads use.
        mTypes.mValues.Add(Ptr<AnimationValueInterfaceBase>(new LevelTestValue));
        mTypes.mValues.Add(Ptr<AnimationValueInterfaceBase>(new KeyedTestValue));
    }

    // Reads the payload as the whole file `name` (a plain header, then the
    // payload) into `animation`.
    MetaOpResult ReadFile(const Bytes& payload, Animation& animation, const char* name = "bad.anm")
    {
        // The bytes stay in a local variable because the memory file is given a pointer to them
        // and must be able to read them until the stream is closed.
        Bytes bytes = PlainFile(payload, mTypes);
        FileInterface_MemBuffer file;
        file.SetBuffer(bytes.data(), int(bytes.size()), 0, false);
        file.SetName(String(name));
        MetaStream stream;
        if (!stream.Open(&file, MetaStream::eMetaStream_Read))
            return eMetaOp_Fail;
        // Serialize's result is not enough by itself: a stream that ran into an error also counts
        // as a failed read.
        MetaOpResult result = Serialize(animation, stream);
        if (stream.HasFailed())
            result = eMetaOp_Fail;
        stream.Close();
        return result;
    }

    // Source of the header for the files in these tests. The values a file really holds come from
    // its payload.
    Animation mTypes;
};

// The current layout's head: members, block, value count, key data size and
// type entry count, then the given type entries.
ByteWriter Head(uint32_t values, uint32_t keyData, uint32_t types)
{
    ByteWriter w;
    WriteMembers(w, 4, "clip", 1.0f);
    // The block is left open on purpose: the caller appends type entries and values and then calls
    // End.
    w.Begin().U32(values).U32(keyData).U32(types);
    return w;
}

TEST_F(AnimationBadFileTest, BadFilesFailWithOneLineAndKeepNothing)
{
    const uint64_t level = TypeSymbol(GetMetaClassDescription<LevelTestValue>());
    const uint64_t keyed = TypeSymbol(GetMetaClassDescription<KeyedTestValue>());
    const uint64_t unknown = Symbol("NoSuchValue").mCrc64;
    // A valid file with two values, from which the first case cuts off the end.
    const Bytes good = LevelFile(2);
    // Up to the end of the type entries: members, 12 bytes of head and an
    // entry of 12 bytes (its Symbol) and 4 (count and parameter).
    const size_t typeEntriesEnd = good.size() - (2 * 16 + 2 * 4 + 2 + 2 * 12);
    // A broken payload, the text its last console line must contain and how many lines the read
    // may print.
    struct Case {
        const char* mWhat;
        Bytes mPayload;
        std::string mLine;
        // A value that refuses its bytes says why first.
        size_t mLines = 1;
    };
    std::vector<Case> cases;
    // The cut removes the 66 bytes counted above, but the block still states its old size. The
    // read therefore stops at the block itself, before any value is looked at, and the message is
    // not one of the animation's own.
    cases.push_back({"cut after the type entries",
                     ByteWriter().Append(Bytes(good.begin(), good.begin() + typeEntriesEnd)).Get(), "bad block size"});
    // Here End closes the block right after the entries, so its size is correct and the lack of
    // data is noticed only when the two values are read.
    cases.push_back({"the block ends after the type entries", Head(2, 0, 1).Sym(level).U16(2).U16(0).End().Get(),
                     "Animation \"bad.anm\": the file ends inside the animation's values"});
    cases.push_back(
        {"an unknown type", Head(1, 0, 1).Sym(unknown).U16(1).U16(0).End().Get(),
         String::Format("Animation \"bad.anm\": the value type 0x%016" PRIx64 " is not registered", unknown).c_str()});
    // Being registered is not enough: Flags has a description, but an animation cannot hold it as
    // a value.
    cases.push_back({"a type that is no animated value",
                     Head(1, 0, 1).Sym(TypeSymbol(GetMetaClassDescription<Flags>())).U16(1).U16(0).End().Get(),
                     "Animation \"bad.anm\": the type Flags is not an animated value"});
    cases.push_back({"the base of the values",
                     Head(1, 0, 1)
                         .Sym(TypeSymbol(GetMetaClassDescription<AnimationValueInterfaceBase>()))
                         .U16(1)
                         .U16(0)
                         .End()
                         .Get(),
                     "Animation \"bad.anm\": the type AnimationValueInterfaceBase is not an animated value"});
    cases.push_back(
        {"a mixer",
         Head(1, 0, 1).Sym(TypeSymbol(GetMetaClassDescription<AnimationMixer<float>>())).U16(1).U16(0).End().Get(),
         "Animation \"bad.anm\": the type AnimationMixer<float> is not an animated value"});
    // 0x10000000 is 268435456. The check comes right after the value count is read, when the key
    // data size and the type entry count are still ahead, which makes the 8 bytes left.
    cases.push_back({"a value count past the stream", Head(0x10000000, 0, 0).End().Get(),
                     "Animation \"bad.anm\": 268435456 values cannot fit in the 8 bytes left"});
    cases.push_back({"a type entry count past the stream", Head(0, 0, 0x01000000).End().Get(),
                     "Animation \"bad.anm\": 16777216 type entries cannot fit in the 0 bytes left"});
    // 0xFFFFFF00 is 4294967040. This size is checked after the type entry count has been read too,
    // so 0 bytes are left. Such sizes must be refused rather than used for an allocation.
    cases.push_back({"a huge key data size", Head(0, 0xFFFFFF00u, 0).End().Get(),
                     "Animation \"bad.anm\": 4294967040 bytes of key data cannot fit in the 0 bytes left"});
    // The 40 zero bytes give the two counted values enough room, so the read gets past the size
    // check and reports that the entry holds 1 value while the head counts 2.
    cases.push_back({"fewer values in the entries than counted",
                     Head(2, 0, 1).Sym(level).U16(1).U16(0).Append(Bytes(40, 0)).End().Get(),
                     "Animation \"bad.anm\": the type entries hold 1 values, not the 2 the file counts"});
    {
        ByteWriter w = Head(2, 4, 1);
        w.Sym(keyed).U16(2).U16(0);
        // One float fills the 4 bytes of key data, so the second value finds no room and refuses
        // its bytes. It prints its own line first and the animation's line comes last, hence the 2
        // expected lines.
        WriteStoredValue(w, {"a", 0, 1.0f, {1.0f}}, true);
        WriteStoredValue(w, {"b", 0, 1.0f, {2.0f}}, true); // no room left in 4 bytes of key data
        // The flag words and names are complete, so the refused value is the one thing wrong with
        // this file.
        w.U32(0).U32(0).U16(0).Sym(1).Sym(2).End();
        cases.push_back({"a value that refuses what it reads", w.Get(),
                         "Animation \"bad.anm\": a value of the type KeyedTestValue could not be read", 2});
    }
    {
        ByteWriter w;
        WriteMembers(w, -1, "clip", 1.0f);
        cases.push_back({"an unknown version", w.Begin().U32(0).U32(0).End().Get(),
                         "Animation \"bad.anm\": unknown format version -1"});
    }
    cases.push_back({"cut inside the members", ByteWriter().I32(4).U32(0).Get(),
                     "Animation \"bad.anm\": the file ends inside the animation's members"});

    // Clearing the capture before each read matters, because the number of lines is compared
    // exactly and earlier cases would add theirs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mCapture.Clear();
        Animation animation;
        EXPECT_EQ(ReadFile(c.mPayload, animation), eMetaOp_Fail);
        const std::vector<ConsoleLine> lines = mCapture.Lines();
        ASSERT_EQ(lines.size(), c.mLines) << mCapture.Text();
        EXPECT_NE(lines.back().text.find(c.mLine), std::string::npos) << lines.back().text;
        EXPECT_NE(lines.back().text.find("bad.anm"), std::string::npos) << lines.back().text;
        // A failed read must drop whatever it had already built: the values, their block and the
        // key data.
        EXPECT_EQ(animation.mValues.GetSize(), 0);
        EXPECT_EQ(animation.GetValueBlock(), nullptr);
        EXPECT_EQ(animation.GetKeyDataSize(), 0);
    }
}

TEST_F(AnimationBadFileTest, AnOldFileNamingAnUnknownTypeByTextSaysItsName)
{
    // Version 0 stores a type's name as text, so the message can show the name itself, where a
    // newer file has just the hash. The whole console text is compared, so nothing else may be
    // printed.
    ByteWriter w;
    WriteMembers(w, 0, "old", 1.0f);
    w.Begin().U32(1).U32(1).Str("NoSuchValue").U32(1).F32(0.0f).End();
    Animation animation;
    EXPECT_EQ(ReadFile(w.Get(), animation), eMetaOp_Fail);
    EXPECT_EQ(mCapture.Text(), "Animation \"bad.anm\": the value type NoSuchValue is not registered\n");
}

// Loads through a Handle from the disk instead of calling Serialize, to show that the cache gives
// no object when the read fails.
TEST_F(AnimationBadFileTest, TheCacheKeepsNoObjectOfABadFile)
{
    WriteDiskFile("broken.anm",
                  PlainFile(Head(1, 0, 1).Sym(Symbol("NoSuchValue").mCrc64).U16(1).U16(0).End().Get(), mTypes));
    Handle<Animation> handle(String("broken.anm"));
    EXPECT_EQ(handle.GetObject(), nullptr);
    EXPECT_NE(mCapture.Text().find("Animation \"broken.anm\": the value type"), std::string::npos) << mCapture.Text();
}

// The names of a file inside an archive may be coded with the archive's
// Symbol table: least significant bit first, as many bytes as they take.
class AnimationArchiveNamesTest : public AnimationBadFileTest {
protected:
    // Builds a new tree on each call. The archive takes one over and Code uses another, and the
    // two agree because they are made from the same counts in the same order.
    static std::unique_ptr<HuffmanTree> Table()
    {
        auto table = std::make_unique<HuffmanTree>();
        // By Huffman's method the counts 5, 3, 1 and 1 give hip a code of one bit, fov two bits,
        // and tint and knee three bits each.
        table->AddCount(Symbol("hip"), 5);
        table->AddCount(Symbol("fov"), 3);
        table->AddCount(Symbol("tint"), 1);
        table->AddCount(Symbol("knee"), 1);
        table->Build();
        return table;
    }

    // Packs the names' codes one after another with no padding between them. The names hip, tint,
    // fov, hip and knee take 1 + 3 + 2 + 1 + 3 = 10 bits, so the result is 2 bytes with the last 6
    // bits left at zero.
    static Bytes Code(const std::vector<const char*>& names)
    {
        std::unique_ptr<HuffmanTree> table = Table();
        Bytes bytes;
        uint32_t bit = 0;
        for (const char* name : names) {
            const HuffmanTree::Node* leaf = table->FindLeaf(Symbol(name));
            for (uint32_t i = 0; i < leaf->mCodeLength; ++i, ++bit) {
                // A byte is added just when a bit needs it, at bits 0, 8 and so on, so the line
                // below has a byte to write to.
                if (bit % 8 == 0)
                    bytes.push_back(0);
                bytes.back() |= uint8_t(((leaf->mCode >> i) & 1u) << (bit % 8));
            }
        }
        return bytes;
    }

    // The payload's file inside an archive that carries the table.
    MetaOpResult ReadFromArchive(const Bytes& payload, Animation& animation)
    {
        Bytes bytes = PlainFile(payload, mTypes);
        FileInterface_MemBuffer member;
        member.SetBuffer(bytes.data(), int(bytes.size()), 0, false);
        member.SetName(String("walk.anm"));
        KVArchive writer;
        writer.SetName(FolderFile("names.kvarch"));
        writer.SetSymbolTable(Table());
        // These are EXPECT checks because ASSERT returns without a value and cannot be used in a
        // function that returns a result.
        EXPECT_TRUE(writer.QueueOpenFile(&member, false));
        EXPECT_TRUE(writer.BuildFromQueue(nullptr));

        // A second archive object opens the file from the disk, so the table used for decoding is
        // the one that was stored, not the one held by the writer.
        KVArchive archive;
        archive.Open(FolderFile("names.kvarch"));
        EXPECT_NE(archive.GetSymbolTable(), nullptr);
        FileInterface* file = archive.OpenFile(String("walk.anm"), FileInterface::eModeRead);
        if (!file)
            return eMetaOp_Fail;
        MetaStream stream;
        MetaOpResult result = eMetaOp_Fail;
        if (stream.Open(file, MetaStream::eMetaStream_Read)) {
            result = Serialize(animation, stream);
            if (stream.HasFailed())
                result = eMetaOp_Fail;
            // The stream is closed before the file it reads from.
            stream.Close();
        }
        file->Close();
        return result;
    }
};

TEST_F(AnimationArchiveNamesTest, CodedNamesReadWithTheArchivesSymbolTable)
{
    // The list is static because LevelFile takes a plain function pointer, and a lambda that
    // captures a local variable cannot be turned into one. The repeated hip shows that two values
    // may carry the same name.
    static const std::vector<const char*> kNames = {"hip", "tint", "fov", "hip", "knee"};
    const Bytes payload = LevelFile(5, [](ByteWriter& w) {
        const Bytes coded = Code(kNames);
        w.U16(uint16_t(coded.size())).Append(coded);
    });
    Animation animation;
    ASSERT_EQ(ReadFromArchive(payload, animation), eMetaOp_Succeed) << mCapture.Text();
    ASSERT_EQ(animation.mValues.GetSize(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(animation.mValues[i]->mName, Symbol(kNames[size_t(i)])) << i;

    // The same file outside an archive.
    mCapture.Clear();
    // The coded names mean nothing without the table, so the same payload must fail here and keep
    // no values, rather than load with wrong names.
    Animation outside;
    EXPECT_EQ(ReadFile(payload, outside, "walk.anm"), eMetaOp_Fail);
    EXPECT_EQ(mCapture.Text(), "Animation \"walk.anm\": its value names are coded with the symbol table of an "
                               "archive, and it is not read from one that has one\n");
    EXPECT_EQ(outside.mValues.GetSize(), 0);
}

TEST_F(AnimationArchiveNamesTest, CodedNamesThatEndEarlyFail)
{
    // One byte holds fewer than the 12 names' codes.
    const Bytes payload = LevelFile(12, [](ByteWriter& w) { w.U16(1).U8(0); });
    // A code takes at least one bit, so 12 names need 12 bits or more and the single byte has 8.
    Animation animation;
    EXPECT_EQ(ReadFromArchive(payload, animation), eMetaOp_Fail);
    EXPECT_NE(mCapture.Text().find("Animation \"walk.anm\": the coded names end before the 12 values do"),
              std::string::npos)
        << mCapture.Text();
    EXPECT_EQ(animation.mValues.GetSize(), 0);
}

} // namespace
} // namespace animation_test

/*
 * Checks the container stream against a second encoder written by hand, so that reader and writer
 * cannot agree on a shared mistake. The helpers lay out header and payload field by field, then
 * encipher or invert the blocks, and the tests either feed the result to MetaStream or compare it
 * with what MetaStream wrote. The fixture has to install the key and register the engine types
 * first, since both encoders need the same key and the fixtures ask the type system for Record's
 * symbol and version. Later tests turn to damaged input, streams in memory, load requests and
 * files in mounted temporary folders. Console lines are compared too, in text and often in level,
 * so they count as part of the behaviour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/codec/Blowfish.h"
#include "core/codec/EngineKey.h"
#include "core/text/String.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "filesys/FileMemory.h"
#include "filesys/FileSysBase.h"
#include "filesys/SystemPath.h"
#include "Install/EngineInstall.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaSerializePlan.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "meta/SerializedVersionInfo.h"
#include "MetaTestTypes.h"
#include "Platform/os/PosixFileSystem.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

using meta_test::Record;
using velmora_test::ConsoleCapture;
using velmora_test::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the lowest byte first whatever the host's own order: 0x64AFDEAA goes out as AA DE AF 64.
void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutU64(Bytes& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The length counts bytes and no terminator follows, so "bare" becomes 04 00 00 00 and four
// letters.
void PutText(Bytes& out, const std::string& text)
{
    PutU32(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// The framing of a container file, built by hand from the format: magic
// plain, then count, entries and payload cut into blocks. A full block i is
// enciphered when i is a multiple of the cipher period, else inverted unless
// i is a multiple of the plain period; a short last block stays plain.
struct Format {
    uint32_t magic;
    // Decides what an entry holds: format 3 stores the 64-bit type symbol, the older ones the
    // type's name as text.
    int format;
    int blockSize; // 0: no transform
    // Used as a divisor, so it may be 0 only where blockSize is 0 and the block loop is never
    // reached. The same holds for plainPeriod.
    int cipherPeriod;
    int plainPeriod;
};

// Tests pick rows by index, so the order matters. Row 6 is the layout MetaStream writes, row 5 is
// format 3 without a transform, and rows 0 and 2 store type names.
const Format kFormats[] = {
    {0x4D42494E, 1, 0, 0, 0},     {0x4D424553, 1, 64, 64, 100}, {0x64AFDEFB, 2, 128, 32, 80},
    {0xEB794091, 2, 128, 32, 80}, {0xFB4A1764, 2, 128, 32, 80}, {0x4D545245, 3, 0, 0, 0},
    {0x64AFDEAA, 3, 256, 8, 24},
};

enum class BlockKind { Enciphered, Inverted, Plain };

// The cipher period is tested first and wins where both periods meet. With periods 64 and 100,
// block 0 is enciphered, block 1 inverted, block 100 plain (100 % 64 is 36) and block 1600
// enciphered again.
BlockKind ExpectedKind(const Format& f, size_t index)
{
    if (index % size_t(f.cipherPeriod) == 0)
        return BlockKind::Enciphered;
    if (index % size_t(f.plainPeriod) != 0)
        return BlockKind::Inverted;
    return BlockKind::Plain;
}

// Works on its own copy of the body. Inversion undoes itself, so only the enciphered blocks depend
// on the encode flag.
Bytes ApplyBlocks(const Format& f, Bytes body, bool encode)
{
    if (f.blockSize == 0)
        return body;
    Blowfish cipher;
    EXPECT_TRUE(cipher.Initialize());
    const size_t bs = size_t(f.blockSize);
    // Only whole blocks pass this test. With 256-byte blocks a body of 300 bytes has bytes 0 to
    // 255 transformed and the last 44 left plain, while a body of exactly 256 bytes is transformed
    // in full.
    for (size_t i = 0; (i + 1) * bs <= body.size(); ++i) {
        uint8_t* block = body.data() + i * bs;
        switch (ExpectedKind(f, i)) {
        case BlockKind::Enciphered:
            if (encode)
                cipher.EncryptBuffer(block, uint32_t(bs));
            else
                cipher.DecryptBuffer(block, uint32_t(bs));
            break;
        case BlockKind::Inverted:
            for (size_t k = 0; k < bs; ++k)
                block[k] = uint8_t(~block[k]);
            break;
        case BlockKind::Plain: break;
        }
    }
    return body;
}

struct Entry {
    // Written only for formats 1 and 2; fixtures for format 3 may leave it empty.
    std::string name;
    // Written only for format 3, so changing the name alone is enough to vary an older fixture.
    uint64_t symbol;
    uint32_t crc;
};

// Blocks are numbered from the byte after the magic: block 0 starts at file offset 4 with the
// entry count. The payload follows the entries without padding, so a block may hold the end of the
// header and the start of the payload.
Bytes BuildFile(const Format& f, const std::vector<Entry>& entries, const Bytes& payload)
{
    Bytes body;
    PutU32(body, uint32_t(entries.size()));
    for (const Entry& e : entries) {
        if (f.format == 3)
            PutU64(body, e.symbol);
        else
            PutText(body, e.name);
        PutU32(body, e.crc);
    }
    body.insert(body.end(), payload.begin(), payload.end());
    Bytes file;
    PutU32(file, f.magic);
    const Bytes encoded = ApplyBlocks(f, body, true);
    file.insert(file.end(), encoded.begin(), encoded.end());
    return file;
}

// int a; size block around String s; bool b as '0' or '1'.
Bytes RecordPayload(int a, const std::string& s, bool b)
{
    Bytes out;
    PutU32(out, uint32_t(a));
    // The size field counts itself, the length field and the text: "abc" gives 4 + 4 + 3 = 11.
    PutU32(out, uint32_t(4 + 4 + s.size()));
    PutText(out, s);
    out.push_back(b ? '1' : '0');
    return out;
}

// Symbol and version CRC come from the running type system, not from fixed numbers, so the
// fixtures match whatever Record looks like in this build.
Entry RecordEntry()
{
    MetaClassDescription* type = GetMetaClassDescription<Record>();
    SerializedVersionInfo* info = MetaClassDescription::GetSerializedVersionInfo(type);
    return Entry{"MetaTest::Record", type->mTypeSymbol.mCrc64, info->mVersionCrc};
}

// The same length gives the same text on each call, so a test can call it again for the expected
// value. The i / 13 term shifts the pattern: it repeats only after 169 letters, which shares no
// factor with the block sizes, so neighbouring blocks differ and a swapped block would show.
std::string LongText(size_t n)
{
    std::string s(n, 'x');
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + (i * 7 + i / 13) % 26);
    return s;
}

// One call serves both directions; whether the record is read or written depends on the stream
// that is passed in.
MetaOpResult SerializeRecord(Record& r, MetaStream& stream)
{
    return PerformMetaOperation(&r, GetMetaClassDescription<Record>(), nullptr, eMetaOpSerialize,
                                MetaOperation_Serialize, &stream);
}

Bytes ReadAll(FileInterface* f)
{
    Bytes out(size_t(f->GetSize()));
    // Writing leaves the position wherever the last write ended, so go back to the start before
    // reading.
    f->Seek(0, 0);
    // An empty vector may have a null data pointer, so an empty file is not read at all.
    if (!out.empty())
        f->Read(out.data(), int(out.size()));
    return out;
}

// Reads a record out of bytes through the container; the stream's flags out.
bool ReadRecord(const Bytes& file, Record& out, uint32_t* flags = nullptr, bool* opened = nullptr)
{
    FileInterface_MemBuffer buffer;
    // The buffer points into the caller's vector, which has to stay alive and unchanged until the
    // stream is closed.
    buffer.SetBuffer(const_cast<uint8_t*>(file.data()), int(file.size()), 0, false);
    // The console lines about version problems quote this name, and tests compare them word for
    // word.
    buffer.SetName("Fixture.rec");
    MetaStream stream;
    const bool ok = stream.Open(&buffer, MetaStream::eMetaStream_Read);
    // Lets a caller tell a refused header from a payload that failed later; the return value is
    // false for both.
    if (opened)
        *opened = ok;
    // When the open fails, out is left untouched.
    if (ok)
        SerializeRecord(out, stream);
    if (flags)
        *flags = stream.mFlags;
    stream.Close();
    // The failure bit is looked at after Close, so a problem noticed only while closing counts as
    // well.
    return ok && !(stream.mFlags & MetaStream::eMetaStream_Failed);
}

Bytes WriteRecordToMemory(Record& r)
{
    // Declared outside the inner scope so that it outlives the stream writing into it; the bytes
    // are collected only once that stream is closed and gone.
    FileMemory target;
    target.SetName("Out.rec");
    {
        MetaStream stream;
        EXPECT_TRUE(stream.Open(&target, MetaStream::eMetaStream_Write));
        SerializeRecord(r, stream);
        EXPECT_TRUE(stream.Close());
    }
    return ReadAll(&target);
}

class MetaStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project's test key keys every enciphered block here.
        if (!std::getenv("VELMORA_KEY_FILE")) {
            // A key file already named in the environment wins. The variable stays set for the
            // rest of the process, so later tests skip this branch and the key is reset at most
            // once here.
            setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
            EngineKey::Reset();
        }
        RegisterEngineTypes<EngineLibrary::eMeta>();
    }
    // Each test gets a new fixture object and with it a new capture, so a test that has not yet
    // cleared it sees no lines from the test before.
    ConsoleCapture mCapture;
};

// ---- round trips ------------------------------------------------------------

TEST_F(MetaStreamTest, WrittenRecordReadsBackEqualAtEveryLength)
{
    // Around the text the body holds 29 bytes: 16 of header and 13 of payload. Length 5 thus stays
    // below one 256-byte block, 230 gives 259 bytes, one full block and three more, and 70000
    // gives 273 full blocks. Length 0 covers the empty string.
    for (size_t length : {size_t(0), size_t(5), size_t(230), size_t(300), size_t(5000), size_t(70000)}) {
        Record in;
        in.a = -12345;
        in.s = LongText(length).c_str();
        in.b = true;
        const Bytes file = WriteRecordToMemory(in);
        ASSERT_GE(file.size(), 4u);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0xAA, 0xDE, 0xAF, 0x64}));

        Record out;
        uint32_t flags = 0;
        EXPECT_TRUE(ReadRecord(file, out, &flags)) << length;
        EXPECT_EQ(out.a, in.a);
        EXPECT_EQ(out.s, in.s);
        EXPECT_EQ(out.b, in.b);
        EXPECT_TRUE(flags & MetaStream::eMetaStream_VersionsCurrent);
    }
}

TEST_F(MetaStreamTest, WrittenBytesMatchTheIndependentFraming)
{
    Record in;
    in.a = 7;
    in.s = LongText(3000).c_str();
    in.b = false;
    const Bytes file = WriteRecordToMemory(in);
    // The body is 3000 + 29 = 3029 bytes: eleven full blocks, of which 0 and 8 are enciphered and
    // the others inverted, then a plain tail of 213 bytes.
    const Bytes expected = BuildFile(kFormats[6], {RecordEntry()}, RecordPayload(7, LongText(3000), false));
    EXPECT_EQ(file, expected);
}

TEST_F(MetaStreamTest, ShortStreamHasNoTransformedBlock)
{
    Record in;
    in.a = 1;
    in.s = "hi";
    const Bytes file = WriteRecordToMemory(in);
    // The four bytes of magic do not count towards the first block. The body here is 31 bytes, far
    // below 256, so the file must equal the plain bytes.
    ASSERT_LT(file.size(), 4u + 256u);
    Bytes plain;
    PutU32(plain, 0x64AFDEAA);
    PutU32(plain, 1);
    PutU64(plain, RecordEntry().symbol);
    PutU32(plain, RecordEntry().crc);
    const Bytes payload = RecordPayload(1, "hi", false);
    plain.insert(plain.end(), payload.begin(), payload.end());
    EXPECT_EQ(file, plain);
}

// Blocks of a long written stream, each compared with the three candidate
// encodings of the plain bytes: exactly the expected one must match.
TEST_F(MetaStreamTest, EncipheredAndInvertedBlocksFollowThePeriods)
{
    Record in;
    // Makes a body of 15360 + 29 bytes: sixty full blocks and a tail of 29.
    in.s = LongText(256 * 60).c_str();
    const Bytes file = WriteRecordToMemory(in);
    Bytes body;
    PutU32(body, 1);
    PutU64(body, RecordEntry().symbol);
    PutU32(body, RecordEntry().crc);
    const Bytes payload = RecordPayload(0, LongText(256 * 60), false);
    body.insert(body.end(), payload.begin(), payload.end());
    // Neither transform changes a length, so the file is the plain body plus the magic. The
    // offsets below rely on this.
    ASSERT_EQ(file.size(), body.size() + 4);

    Blowfish cipher;
    ASSERT_TRUE(cipher.Initialize());
    const size_t blocks = body.size() / 256;
    ASSERT_GE(blocks, 50u);
    for (size_t i = 0; i < blocks; ++i) {
        Bytes plainBlock(body.begin() + long(i * 256), body.begin() + long((i + 1) * 256));
        Bytes stored(file.begin() + 4 + long(i * 256), file.begin() + 4 + long((i + 1) * 256));
        Bytes enciphered = plainBlock;
        // Each block is enciphered here, while a written file has only one in eight enciphered.
        // The results can match only because EncryptBuffer carries nothing over from one call to
        // the next.
        cipher.EncryptBuffer(enciphered.data(), 256);
        Bytes inverted = plainBlock;
        for (auto& c : inverted)
            c = uint8_t(~c);
        const bool isEnciphered = stored == enciphered;
        const bool isInverted = stored == inverted;
        // There is no plain case among the full blocks: the plain period of this format, 24, is a
        // multiple of 8, so the cipher rule takes those blocks first.
        if (i % 8 == 0)
            EXPECT_TRUE(isEnciphered) << "block " << i;
        else
            EXPECT_TRUE(isInverted) << "block " << i;
    }
    // The last short block stays plain.
    const size_t tail = body.size() % 256;
    EXPECT_TRUE(std::equal(file.end() - long(tail), file.end(), body.end() - long(tail)));
}

// ---- fixtures in every readable format ----------------------------------------

TEST_F(MetaStreamTest, FixturesInEveryFormatDecodeToTheSameRecord)
{
    // Long enough to reach the plain blocks of every period (block 100 of 64 bytes).
    const std::string text = LongText(70000);
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.magic);
        const Bytes file = BuildFile(f, {RecordEntry()}, RecordPayload(99, text, true));
        Record out;
        uint32_t flags = 0;
        // Cleared for each format so that the check for silence below covers this read alone.
        mCapture.Clear();
        EXPECT_TRUE(ReadRecord(file, out, &flags));
        EXPECT_EQ(out.a, 99);
        EXPECT_EQ(std::string(out.s.c_str()), text);
        EXPECT_TRUE(out.b);
        EXPECT_TRUE(flags & MetaStream::eMetaStream_VersionsCurrent);
        EXPECT_TRUE(mCapture.Lines().empty());
    }
}

// Seeds of the stream fuzzer: the fixtures above, short and long, written
// when VELMORA_DUMP_FIXTURES names a folder.
TEST_F(MetaStreamTest, DumpFixturesWhenAsked)
{
    const char* folder = std::getenv("VELMORA_DUMP_FIXTURES");
    if (!folder)
        GTEST_SKIP();
    for (const Format& f : kFormats) {
        // With 9 letters no format fills a single block, so the file is plain throughout; with 700
        // each format that has blocks gets several transformed ones.
        for (size_t length : {size_t(9), size_t(700)}) {
            const Bytes file = BuildFile(f, {RecordEntry()}, RecordPayload(7, LongText(length), true));
            char name[64];
            // Magic and text length make the name unique, for example 4d42494e-9.rec, so no
            // fixture overwrites another.
            std::snprintf(name, sizeof(name), "/%08x-%zu.rec", unsigned(f.magic), length);
            FILE* out = std::fopen((std::string(folder) + name).c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(file.data(), 1, file.size(), out);
            std::fclose(out);
        }
    }
}

TEST_F(MetaStreamTest, StreamReportsBlockValuesOfItsMagic)
{
    for (const Format& f : kFormats) {
        // With no entries and no payload the body is just the four bytes of a zero count.
        const Bytes file = BuildFile(f, {}, {});
        FileInterface_MemBuffer buffer;
        buffer.SetBuffer(const_cast<uint8_t*>(file.data()), int(file.size()), 0, false);
        MetaStream stream;
        ASSERT_TRUE(stream.Open(&buffer, MetaStream::eMetaStream_Read));
        EXPECT_EQ(stream.GetFormat(), f.format);
        EXPECT_EQ(stream.IsEncrypted(), f.blockSize != 0);
        // The block size is compared only for formats that have a transform; for the others the
        // test makes no demand on it.
        if (f.blockSize) {
            EXPECT_EQ(stream.GetBlockSize(), f.blockSize);
        }
        // An empty header counts as current.
        EXPECT_TRUE(stream.mFlags & MetaStream::eMetaStream_VersionsCurrent);
    }
}

TEST_F(MetaStreamTest, OldFormatTypeNamesResolveThroughCleaning)
{
    Entry entry = RecordEntry();
    // Old files may store the name with its C++ keyword in front. The lookup has to drop "struct "
    // to find the type, and the entry then counts as current like one with the bare name.
    entry.name = "struct MetaTest::Record";
    const Bytes file = BuildFile(kFormats[2], {entry}, RecordPayload(3, "abc", false));
    Record out;
    uint32_t flags = 0;
    EXPECT_TRUE(ReadRecord(file, out, &flags));
    EXPECT_EQ(out.a, 3);
    EXPECT_TRUE(flags & MetaStream::eMetaStream_VersionsCurrent);

    entry.name = "NoSuchTypeAnywhere";
    // The unknown entry stands first and the right one second. Reading must get past the first and
    // still find Record, so the object loads and only the versions-current flag is lost.
    const Bytes unknown = BuildFile(kFormats[0], {entry, RecordEntry()}, RecordPayload(4, "abc", false));
    mCapture.Clear();
    EXPECT_TRUE(ReadRecord(unknown, out, &flags));
    EXPECT_EQ(out.a, 4);
    EXPECT_FALSE(flags & MetaStream::eMetaStream_VersionsCurrent);
    ASSERT_EQ(mCapture.Lines().size(), 1u);
    EXPECT_EQ(mCapture.Lines()[0].level, 2);
    EXPECT_EQ(mCapture.Lines()[0].text, "Warning! Didn't find meta class desription for \"NoSuchTypeAnywhere\"");
}

// ---- header problems ----------------------------------------------------------

TEST_F(MetaStreamTest, EntryCountLimit)
{
    // All the entries share one symbol, and the version list must still hold 1000 of them:
    // duplicates are counted, not merged.
    std::vector<Entry> entries(1000, Entry{"", 0x1234, 5});
    Bytes file = BuildFile(kFormats[6], entries, {});
    FileInterface_MemBuffer buffer;
    buffer.SetBuffer(file.data(), int(file.size()), 0, false);
    {
        MetaStream stream;
        EXPECT_TRUE(stream.Open(&buffer, MetaStream::eMetaStream_Read));
        EXPECT_EQ(stream.GetVersionList().size(), 1000u);
        EXPECT_FALSE(stream.HasFailed());
    }
    // One more entry, 1001 in all, is the smallest count that must be refused, and it is refused
    // without a console line.
    entries.push_back(entries.back());
    file = BuildFile(kFormats[6], entries, {});
    // The assignment above replaced the vector's contents and possibly its storage, so the buffer
    // needs the new pointer and size. The first stream ended with its scope, before the bytes
    // under it changed.
    buffer.SetBuffer(file.data(), int(file.size()), 0, false);
    mCapture.Clear();
    MetaStream stream;
    EXPECT_FALSE(stream.Open(&buffer, MetaStream::eMetaStream_Read));
    EXPECT_TRUE(stream.HasFailed());
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(MetaStreamTest, UnknownMagicIsRefusedWithTheLine)
{
    Bytes file = BuildFile(kFormats[5], {}, {});
    // The first stored byte is the lowest of 0x4D545245, the letter 'E'. Changing it gives a magic
    // that is in no row of the table.
    file[0] = 'X';
    FileInterface_MemBuffer buffer;
    buffer.SetBuffer(file.data(), int(file.size()), 0, false);
    buffer.SetName("Odd.rec");
    MetaStream stream;
    EXPECT_FALSE(stream.Open(&buffer, MetaStream::eMetaStream_Read));
    EXPECT_TRUE(stream.HasFailed());
    ASSERT_EQ(mCapture.Lines().size(), 1u);
    EXPECT_EQ(mCapture.Lines()[0].level, 0);
    EXPECT_EQ(mCapture.Lines()[0].channel, "FileSystem");
    EXPECT_EQ(mCapture.Lines()[0].text, "MetaStream::Open: \"Odd.rec\" is not a meta stream file.");
}

TEST_F(MetaStreamTest, VersionProblemsGiveTheirLinesAndTheSkipFlagSkipsThem)
{
    Entry wrong = RecordEntry();
    // Flipping one bit makes sure the value differs from the real one, whatever that is in this
    // build.
    wrong.crc ^= 1;
    const Bytes badCrc = BuildFile(kFormats[6], {wrong}, RecordPayload(5, "abc", true));
    // Record's own symbol is missing from this header, so the type has no version entry at all,
    // which gives a different line from an entry with a wrong CRC.
    const Bytes missing = BuildFile(kFormats[6], {Entry{"", 0x77, 1}}, RecordPayload(5, "abc", true));

    Record out;
    EXPECT_FALSE(ReadRecord(badCrc, out));
    // The payload holds 5. The value is still 0 because the version is checked before any member
    // is read.
    EXPECT_EQ(out.a, 0);
    ASSERT_EQ(mCapture.Lines().size(), 1u);
    EXPECT_EQ(mCapture.Lines()[0].text, "Need to remap Fixture.rec");
    EXPECT_EQ(mCapture.Lines()[0].level, 0);

    mCapture.Clear();
    EXPECT_FALSE(ReadRecord(missing, out));
    ASSERT_EQ(mCapture.Lines().size(), 1u);
    EXPECT_EQ(mCapture.Lines()[0].text, "(\"Fixture.rec\") Version information \"MetaTest::Record\" not found.");

    // With the versions-current flag set no check runs.
    for (const Bytes* file : {&badCrc, &missing}) {
        mCapture.Clear();
        FileInterface_MemBuffer buffer;
        buffer.SetBuffer(const_cast<uint8_t*>(file->data()), int(file->size()), 0, false);
        MetaStream stream;
        ASSERT_TRUE(stream.Open(&buffer, MetaStream::eMetaStream_Read));
        EXPECT_FALSE(stream.mFlags & MetaStream::eMetaStream_VersionsCurrent);
        // Has to be set after Open, which works out the flag from the header and, as checked just
        // above, leaves it clear for both files.
        stream.mFlags |= MetaStream::eMetaStream_VersionsCurrent;
        Record r;
        EXPECT_EQ(SerializeRecord(r, stream), eMetaOp_Succeed);
        EXPECT_FALSE(stream.HasFailed());
        EXPECT_EQ(r.a, 5);
        EXPECT_TRUE(mCapture.Lines().empty());
    }
}

// ---- bad data -------------------------------------------------------------------

TEST_F(MetaStreamTest, EveryTruncationFailsCleanly)
{
    for (const Format& f : kFormats) {
        const Bytes full = BuildFile(f, {RecordEntry()}, RecordPayload(1, LongText(700), true));
        // Cuts run from an empty file to one that lacks only its last byte, the bool, so they fall
        // in the magic, the entries and each payload field. A cut inside a transformed block also
        // turns it into a short one, which by the format's rule is taken as plain, so the reader
        // may meet garbled lengths and must still fail.
        for (size_t cut = 0; cut < full.size(); ++cut) {
            Bytes part(full.begin(), full.begin() + long(cut));
            Record out;
            EXPECT_FALSE(ReadRecord(part, out)) << f.magic << " cut " << cut;
        }
    }
}

TEST_F(MetaStreamTest, AbsurdLengthsFailWithoutAllocating)
{
    for (const Format& f : {kFormats[5], kFormats[6], kFormats[0]}) {
        Bytes payload;
        PutU32(payload, 8);
        // The block size is right for the three letters that follow, so the string length after it
        // is the only wrong value.
        PutU32(payload, 4 + 4 + 3);
        PutU32(payload, 0xFFFFFFFF);
        payload.insert(payload.end(), {'a', 'b', 'c', '1'});
        const Bytes file = BuildFile(f, {RecordEntry()}, payload);
        Record out;
        out.s = "kept";
        mCapture.Clear();
        EXPECT_FALSE(ReadRecord(file, out));
        // The old text must survive: the length has to be rejected before the target is changed.
        EXPECT_EQ(out.s, "kept");
        ASSERT_FALSE(mCapture.Lines().empty());
        EXPECT_NE(mCapture.Lines()[0].text.find("string length 4294967295"), std::string::npos);
    }
    // A block size past the end and a format-1 type name longer than the file.
    Bytes payload;
    PutU32(payload, 8);
    // This fits a signed 32-bit int, but adding the block's offset in the body, 20, would overflow
    // it. A check of the form start + size against the end has to cope with that.
    PutU32(payload, 0x7FFFFFF0);
    const Bytes file = BuildFile(kFormats[6], {RecordEntry()}, payload);
    Record out;
    EXPECT_FALSE(ReadRecord(file, out));

    // Built without BuildFile, which would write the true length of the name.
    Bytes header;
    PutU32(header, 0x4D42494E);
    PutU32(header, 1);
    PutU32(header, 0xFFFFFFFF);
    header.push_back('x');
    bool opened = true;
    EXPECT_FALSE(ReadRecord(header, out, nullptr, &opened));
    // The bad length lies in the header, so the open itself is refused and no payload is read.
    EXPECT_FALSE(opened);
}

// A stored length of 0 does not clear the string. Reading into an object that is already in use
// therefore keeps its old text, and only a new object ends up empty.
TEST_F(MetaStreamTest, ZeroLengthStringLeavesTheTargetAsItWas)
{
    const Bytes file = BuildFile(kFormats[5], {RecordEntry()}, RecordPayload(1, "", false));
    Record out;
    out.s = "before";
    EXPECT_TRUE(ReadRecord(file, out));
    EXPECT_EQ(out.s, "before");
}

TEST_F(MetaStreamTest, EndBlockSkipsWhatTheReaderLeft)
{
    for (const Format& f : {kFormats[5], kFormats[6]}) {
        Bytes payload;
        // The size includes its own four bytes, so the block ends 304 bytes after it began and the
        // marker follows at once.
        PutU32(payload, 4 + 300);
        for (int i = 0; i < 300; ++i)
            payload.push_back(uint8_t(i));
        PutU32(payload, 0xCAFEF00D);
        const Bytes file = BuildFile(f, {}, payload);
        FileInterface_MemBuffer buffer;
        buffer.SetBuffer(const_cast<uint8_t*>(file.data()), int(file.size()), 0, false);
        MetaStream stream;
        ASSERT_TRUE(stream.Open(&buffer, MetaStream::eMetaStream_Read));
        stream.BeginBlock();
        // Preset to a value other than the expected 0, so a read that does nothing is noticed.
        uint8_t first = 0xFF;
        stream.ReadData(&first, 1);
        EXPECT_EQ(first, 0);
        // Moves to the end of the block although one byte of 300 was read. In the format with
        // blocks, the skip also leaves the enciphered block 0 and lands in the plain tail, where
        // the marker sits at body offset 308.
        stream.EndBlock();
        uint32_t after = 0;
        stream.ReadData(&after, 4);
        EXPECT_EQ(after, 0xCAFEF00Du);
        EXPECT_FALSE(stream.HasFailed());
        if (f.blockSize) {
            // In a stream with transformed blocks Seek answers 0 and does not move. Everything has
            // been read by now, so Tell still gives the file's size, 316.
            EXPECT_EQ(stream.Seek(0, 0), 0);
            EXPECT_EQ(stream.Tell(), int(file.size()));
        }
    }
}

// ---- member-wise layout ----------------------------------------------------------

class NoMemberBlocksFile : public FileInterface_MemBuffer {
public:
    // The stream asks its file whether members are wrapped in size blocks. With false, the reader
    // takes the string's length directly after the int, as laid out in the payload below.
    bool HasMemberBlocks() const override { return false; }
};

TEST_F(MetaStreamTest, FileWithoutMemberBlocksHasNoSizeFields)
{
    Bytes payload;
    PutU32(payload, 42);
    PutText(payload, "bare");
    payload.push_back('1');
    const Bytes file = BuildFile(kFormats[5], {RecordEntry()}, payload);
    NoMemberBlocksFile buffer;
    buffer.SetBuffer(const_cast<uint8_t*>(file.data()), int(file.size()), 0, false);
    MetaStream stream;
    ASSERT_TRUE(stream.Open(&buffer, MetaStream::eMetaStream_Read));
    Record out;
    SerializeRecord(out, stream);
    EXPECT_FALSE(stream.HasFailed());
    EXPECT_EQ(out.a, 42);
    EXPECT_EQ(out.s, "bare");
    EXPECT_TRUE(out.b);
}

TEST_F(MetaStreamTest, PlanIsBuiltOnceAndSkipsUnserializedMembers)
{
    MetaClassDescription* type = GetMetaClassDescription<meta_test::RecordFlagged>();
    meta_test::RecordFlagged in;
    in.a = 3;
    in.s = "flag";
    in.b = true;
    // Were this member written, its bytes would break the comparison with the expected ones.
    in.skipped = 77;
    MetaStreamMemory out;
    PerformMetaOperation(&in, type, nullptr, eMetaOpSerialize, MetaOperation_Serialize, &out);
    // The first serialization builds the plan and keeps it on the type description, so it is
    // shared by later calls for the same type. A null mSerialize marks its end, which makes the
    // end mark part of what a walker relies on.
    MetaSerializePlanEntry* plan = type->mSerializePlan;
    ASSERT_NE(plan, nullptr);
    // a, s unwrapped (member flag 0x2), b: three steps and the end mark.
    EXPECT_NE(plan[2].mSerialize, nullptr);
    EXPECT_EQ(plan[3].mSerialize, nullptr);
    EXPECT_EQ(plan[3].mpMember, nullptr);
    Bytes expected;
    PutU32(expected, 3);
    PutText(expected, "flag");
    expected.push_back('1');
    EXPECT_EQ(out.GetBytes(), expected);
    PerformMetaOperation(&in, type, nullptr, eMetaOpSerialize, MetaOperation_Serialize, &out);
    // The same pointer after a second run shows that the plan was reused and not built again.
    EXPECT_EQ(type->mSerializePlan, plan);
}

TEST_F(MetaStreamTest, PayloadStreamInMemoryPatchesBlockSizes)
{
    Record in;
    in.a = 8;
    in.s = "payload";
    in.b = true;
    MetaStreamMemory out;
    SerializeRecord(in, out);
    // The size in front of the string, 4 + 4 + 7 = 15, must be the final one once the block has
    // ended.
    EXPECT_EQ(out.GetBytes(), RecordPayload(8, "payload", true));
    EXPECT_NE(out.FindVersionInfo(GetMetaClassDescription<Record>()->mTypeSymbol), nullptr);

    // A named copy, because the reading stream is given a pointer into these bytes and they must
    // outlive it.
    const Bytes bytes = out.GetBytes();
    MetaStreamMemory back(bytes.data(), bytes.size());
    Record r;
    SerializeRecord(r, back);
    EXPECT_FALSE(back.HasFailed());
    EXPECT_EQ(r.s, "payload");
    // Nothing may remain: the reader has to use up exactly what the writer produced.
    EXPECT_EQ(back.GetRemaining(), 0u);
}

TEST_F(MetaStreamTest, NotSerializedTypeAnswersTwoAndWritesNothing)
{
    struct Skipped {
        static const char* GetMetaTypeName() { return "MetaTest::StreamSkipped"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
        {
            d->mFlags |= eMetaClass_NotSerialized;
            return d;
        }
    };
    MetaStreamMemory out;
    // Neither type has a member to serialize, so a plain int can stand for the object.
    int dummy = 0;
    // Called directly and not through PerformMetaOperation, so the answer checked is that of the
    // serialize operation itself.
    EXPECT_EQ(MetaOperation_Serialize(&dummy, GetMetaClassDescription<Skipped>(), nullptr, &out),
              eMetaOp_NotImplemented);
    EXPECT_TRUE(out.GetBytes().empty());
    EXPECT_TRUE(out.GetVersionList().empty());

    // A type with no serialized member writes nothing but is listed.
    EXPECT_EQ(MetaOperation_Serialize(&dummy, GetMetaClassDescription<meta_test::EmptyBlocked>(), nullptr, &out),
              eMetaOp_Succeed);
    EXPECT_TRUE(out.GetBytes().empty());
    EXPECT_EQ(out.GetVersionList().size(), 1u);
}

// ---- load ---------------------------------------------------------------------------

TEST_F(MetaStreamTest, LoadFromMemoryImageReportsPayloadBytes)
{
    const Bytes payload = RecordPayload(11, LongText(900), true);
    const Bytes file = BuildFile(kFormats[6], {RecordEntry()}, payload);
    LoadRequest request;
    request.mName = "Image.rec";
    request.mpData = file.data();
    request.mDataSize = uint32_t(file.size());
    MetaClassDescription* type = GetMetaClassDescription<Record>();
    // No object is passed in. The load creates one, returns it in the request and leaves it to the
    // caller, who deletes it through the type description.
    EXPECT_EQ(MetaOperation_Load(nullptr, type, nullptr, &request), eMetaOp_Succeed);
    ASSERT_TRUE(request.mbLoaded);
    ASSERT_NE(request.mpObject, nullptr);
    // Counts the payload alone, without the magic and the 16 bytes of count and entry.
    EXPECT_EQ(request.mBytesRead, payload.size());
    EXPECT_EQ(static_cast<Record*>(request.mpObject)->a, 11);
    type->Delete(request.mpObject);

    Entry wrong = RecordEntry();
    wrong.crc += 1;
    const Bytes stale = BuildFile(kFormats[6], {wrong}, payload);
    request.mpData = stale.data();
    request.mDataSize = uint32_t(stale.size());
    EXPECT_EQ(MetaOperation_Load(nullptr, type, nullptr, &request), eMetaOp_Fail);
    // A load that fails on the version still hands over an object, so the caller has to delete it
    // in this case too.
    EXPECT_TRUE(request.mbLoaded);
    type->Delete(request.mpObject);
}

// ---- files on disk -------------------------------------------------------------------

String EnginePath(const std::string& posix)
{
    // Callers append a file name straight to the result, so it has to end with a separator.
    return PosixFileSystem::ToEngineFolder(posix);
}

TEST_F(MetaStreamTest, NamedWriteTouchesTheDiskOnlyAtClose)
{
    TempDir dir;
    FileSysBase fs;
    auto* mounted = new DirectoryPosix;
    // The file system works with this folder but does not delete it; the test does so itself at
    // the end.
    mounted->Init(EnginePath(dir.path()), false, 0);
    fs.AddDirectory(mounted, false);
    fs.SetLocation(FileSysBase::eGameDataLocation, mounted);
    mCapture.Clear();

    // The old contents serve as a witness: while they are still there, the stream has written
    // nothing to disk.
    dir.WriteFile("Saved.rec", "old contents");
    Record in;
    in.a = 21;
    in.s = LongText(4000).c_str();
    {
        MetaStream stream;
        ASSERT_TRUE(stream.Open(EnginePath(dir.path()) + "Saved.rec", MetaStream::eMetaStream_Write, 0));
        SerializeRecord(in, stream);
        EXPECT_EQ(TempDir::ReadFile(dir / "Saved.rec"), "old contents");
        // Destroyed unclosed: the destructor writes the file.
    }
    EXPECT_TRUE(mCapture.Lines().empty()) << mCapture.Text();
    EXPECT_NE(TempDir::ReadFile(dir / "Saved.rec"), "old contents");

    MetaStream reader;
    // The folders in this path do not exist in the mount, yet the file opens: the lookup goes by
    // the file name alone.
    ASSERT_TRUE(reader.Open(String("some\\folder\\Saved.rec"), MetaStream::eMetaStream_Read, 0));
    Record out;
    SerializeRecord(out, reader);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(out.s, in.s);
    EXPECT_EQ(out.a, 21);
    reader.Close();

    mCapture.Clear();
    MetaStream missing;
    EXPECT_FALSE(missing.Open(String("Absent.rec"), MetaStream::eMetaStream_Read, 0));
    ASSERT_FALSE(mCapture.Lines().empty());
    EXPECT_EQ(mCapture.Lines().back().level, 1);
    EXPECT_EQ(mCapture.Lines().back().text, "MetaStream::Open: Unable to open \"Absent.rec\".");

    mCapture.Clear();
    {
        MetaStream unqualified;
        // A bare name is accepted for writing. The file goes to the folder set above as the game
        // data location, and a console line reports this.
        ASSERT_TRUE(unqualified.Open(String("Plain.rec"), MetaStream::eMetaStream_Write, 0));
        SerializeRecord(in, unqualified);
        EXPECT_TRUE(unqualified.Close());
    }
    bool sawLine = false;
    // Other lines may come with this one, so the whole capture is searched and neither count nor
    // order is fixed.
    for (const auto& line : mCapture.Lines())
        sawLine |=
            line.text == "MetaStreams open for write should have a qualified path name! Saving to home directory.";
    EXPECT_TRUE(sawLine);
    EXPECT_FALSE(TempDir::ReadFile(dir / "Plain.rec").empty());
    // Taken out of the file system before it is deleted, so that no pointer to a dead folder stays
    // behind.
    fs.RemoveDirectory(mounted);
    delete mounted;
}

// Every file of a folder tree with its bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder)
{
    // Keyed by path with the full contents as value, so comparing two maps shows a file that was
    // added, removed or changed. Empty folders do not appear.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = TempDir::ReadFile(entry.path().string());
    return files;
}

TEST_F(MetaStreamTest, AnObjectFileOutsideTheMountsIsRefusedWithOneLineAndNeverLandsInTheGame)
{
    TempDir game;
    TempDir elsewhere;
    FileSysBase fs;
    auto* mounted = new DirectoryPosix;
    mounted->Init(EnginePath(game.path()), false, 0);
    fs.AddDirectory(mounted, false);
    fs.SetLocation(FileSysBase::eGameDataLocation, mounted);
    // One of the paths below ends in this same name. Since reading finds files by name alone, this
    // shows that a write does not fall back to the game's own file in that way.
    game.WriteFile("Saved.rec", "the game's own");
    const std::map<std::string, std::string> gameBefore = FolderContents(game.path());

    const std::string missing = elsewhere / "missing";
    const struct {
        const char* label;
        String path;
    } outside[] = {
        {"slashes", String((elsewhere / "Out.rec").c_str())},
        {"engine form", EnginePath(elsewhere.path()) + "Engine.rec"},
        {"the name of a game file", String((elsewhere / "Saved.rec").c_str())},
        {"a missing folder", String((missing + "/Out.rec").c_str())},
        {"a drive letter", String("C:\\Games\\Out.rec")},
    };
    for (const auto& c : outside) {
        SCOPED_TRACE(c.label);
        mCapture.Clear();
        // Made anew for each case, so every attempt starts with the same text.
        String text("asked for outside");
        EXPECT_FALSE(MetaStream::WriteObjectFile(c.path, &text, GetMetaClassDescription<String>()));
        ASSERT_EQ(mCapture.Lines().size(), 1u) << mCapture.Text();
        EXPECT_EQ(mCapture.Lines()[0].level, 0);
        EXPECT_EQ(mCapture.Lines()[0].channel, "FileSystem");
        // The message shows the path in the system's form, so the expected text passes through the
        // same conversion, whichever form the case used.
        EXPECT_EQ(mCapture.Lines()[0].text, "MetaStream::WriteObjectFile: Can't write to \"" +
                                                SystemPath(c.path).ToStdString() + "\": the folder is not mounted.");
        EXPECT_EQ(FolderContents(game.path()), gameBefore);
        EXPECT_TRUE(FolderContents(elsewhere.path()).empty());
    }
    // An empty folder would not show in the maps, so a folder created for the refused file has to
    // be looked for separately.
    EXPECT_FALSE(std::filesystem::exists(missing));

    // Inside the mounts the file goes where it was asked.
    mCapture.Clear();
    String text("asked for inside");
    // The same call with a path inside the mount, which shows that the refusals above come from
    // the folder and not from the object or its type.
    EXPECT_TRUE(
        MetaStream::WriteObjectFile(EnginePath(game.path()) + "Inside.rec", &text, GetMetaClassDescription<String>()));
    EXPECT_TRUE(mCapture.Lines().empty()) << mCapture.Text();
    MetaStream reader;
    ASSERT_TRUE(reader.Open(String("Inside.rec"), MetaStream::eMetaStream_Read, 0));
    String back;
    // The file holds a bare String and no Record, so it is read back with String's own
    // description.
    EXPECT_EQ(PerformMetaOperation(&back, GetMetaClassDescription<String>(), nullptr, eMetaOpSerialize,
                                   &MetaOperation_Serialize, &reader),
              eMetaOp_Succeed);
    EXPECT_EQ(back, text);
    reader.Close();
    fs.RemoveDirectory(mounted);
    delete mounted;
}

} // namespace

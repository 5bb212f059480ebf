/*
 * Pins down the stored form and the behaviour of small value types: byte buffers, date stamps,
 * tool properties, flags and the table of unit weights. Write and Read send a value through
 * PerformMetaOperation with its type description and an in-memory stream, so the tests can compare
 * exact bytes and then load them back. The fixture registers the engine's meta types before each
 * test. Buffer tests also compare the heap's allocated byte count before and after, so nothing
 * else may allocate from that heap and keep the memory in between. The unit weight table is shared
 * by the whole process and outlasts a single test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/memory/Heap.h"
#include "Install/EngineInstall.h"
#include "meta/BinaryBuffer.h"
#include "meta/DateStamp.h"
#include "meta/Flags.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "meta/ToolProps.h"
#include "meta/UnitWeights.h"
#include "support/ConsoleCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low byte first, the order the stream uses: 300 becomes 2C 01 00 00.
void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Takes a non-const reference because writing may change the value: ToolProps clears its flag. The
// operation's result is not looked at, so a failed write shows up as wrong bytes in the caller's
// comparison.
template <class T>
Bytes Write(T& value)
{
    MetaStreamMemory out;
    PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpSerialize, MetaOperation_Serialize,
                         &out);
    return out.GetBytes();
}

// Keeps the stream alive after Read returns, so that a test can still ask for its position or
// whether it failed.
struct ReadResult {
    MetaOpResult result;
    std::unique_ptr<MetaStreamMemory> stream;
};

template <class T>
ReadResult Read(T& value, const Bytes& bytes)
{
    ReadResult r{eMetaOp_Fail, std::make_unique<MetaStreamMemory>(bytes.data(), bytes.size())};
    r.result = PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpSerialize,
                                    MetaOperation_Serialize, r.stream.get());
    return r;
}

class SharedValueTypesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
};

// ---- BinaryBuffer ----------------------------------------------------------

TEST_F(SharedValueTypesTest, BinaryBufferIsLengthThenBytesAndReadsBack)
{
    // Size 0 covers the buffer without a block, and 300 needs a second length byte.
    for (int size : {0, 1, 300}) {
        SCOPED_TRACE(size);
        std::string data(size_t(size), '\0');
        // The cast keeps the low eight bits, so the pattern wraps: index 36 gives 252, index 37
        // gives 3.
        for (int i = 0; i < size; ++i)
            data[size_t(i)] = char(i * 7);
        BinaryBuffer in;
        ASSERT_TRUE(in.SetData(size, data.data()));
        Bytes expected;
        PutU32(expected, uint32_t(size));
        expected.insert(expected.end(), data.begin(), data.end());
        EXPECT_EQ(Write(in), expected);

        BinaryBuffer back;
        EXPECT_EQ(Read(back, expected).result, eMetaOp_Succeed);
        ASSERT_EQ(back.GetSize(), size);
        EXPECT_EQ(back.GetData() == nullptr, size == 0);
        // An empty buffer has a null block, which must not be passed to memcmp.
        if (size > 0) {
            EXPECT_EQ(std::memcmp(back.GetData(), data.data(), size_t(size)), 0);
        }
    }
}

TEST_F(SharedValueTypesTest, BinaryBufferReadFreesTheOldBlockEvenForAnEmptyValue)
{
    const int64_t before = Heap::GetAllocatedBytes();
    BinaryBuffer buffer;
    // A null source is accepted: the block of 64 bytes is allocated, and its contents do not
    // matter here.
    ASSERT_TRUE(buffer.SetData(64, nullptr));
    EXPECT_GT(Heap::GetAllocatedBytes(), before);
    Bytes zero;
    PutU32(zero, 0);
    // The returned stream is a temporary that is gone at the end of this statement, before the
    // heap is counted again.
    EXPECT_EQ(Read(buffer, zero).result, eMetaOp_Succeed);
    EXPECT_EQ(buffer.GetSize(), 0);
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST_F(SharedValueTypesTest, BinaryBufferLengthBeyondTheStreamFailsWithoutAllocating)
{
    struct Case {
        uint32_t storedSize;
        size_t bytesAfter;
        MetaOpResult result;
        bool failed;
    };
    const Case cases[] = {
        {0x7FFFFFFF, 4, eMetaOp_Fail, true},     // absurd length
        {10, 9, eMetaOp_Fail, true},             // one byte short
        {0xFFFFFFFF, 0, eMetaOp_Succeed, false}, // negative: empty, nothing read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedSize);
        // Made anew for each case, so that a line logged by one case is not counted in the next.
        velmora_test::ConsoleCapture capture;
        Bytes bytes;
        PutU32(bytes, c.storedSize);
        // The second case has nine bytes after its length of 10, so one is missing.
        bytes.resize(bytes.size() + c.bytesAfter, 0xAB);
        BinaryBuffer buffer;
        MetaStreamMemory stream(bytes.data(), bytes.size());
        // Taken once the stream and the buffer exist, so their own set-up does not enter the
        // comparison.
        const int64_t before = Heap::GetAllocatedBytes();
        // Called directly and not through PerformMetaOperation, so the result checked is the
        // operation's own.
        EXPECT_EQ(BinaryBuffer::MetaOperation_Serialize(&buffer, nullptr, nullptr, &stream), c.result);
        EXPECT_EQ(stream.HasFailed(), c.failed);
        EXPECT_EQ(buffer.GetSize(), 0);
        EXPECT_EQ(buffer.GetData(), nullptr);
        EXPECT_EQ(Heap::GetAllocatedBytes(), before);
        // A refused length must be reported, and the negative one, taken as empty, must stay
        // silent.
        EXPECT_EQ(capture.Lines().empty(), !c.failed);
    }
}

TEST_F(SharedValueTypesTest, BinaryBufferCopiesOwnTheirBytes)
{
    BinaryBuffer a;
    ASSERT_TRUE(a.SetData(3, "abc"));
    BinaryBuffer b(a);
    ASSERT_NE(b.GetData(), a.GetData());
    // Changes the first block after the copy; b would show the x if both shared it.
    static_cast<char*>(a.GetData())[0] = 'x';
    EXPECT_EQ(std::memcmp(b.GetData(), "abc", 3), 0);
    BinaryBuffer c;
    // c is still empty here, so the swap leaves b with size 0 and moves the three bytes over
    // without a copy to check.
    c.Swap(b);
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_EQ(c.GetSize(), 3);
    c.Clear();
    EXPECT_EQ(c.GetData(), nullptr);
}

// ---- DateStamp (the tests run with TZ=UTC) ---------------------------------

TEST_F(SharedValueTypesTest, DateStampTextUsesFixedEnglishNames)
{
    struct Case {
        // 64 bits wide because the last case, 4102444799, is beyond the largest signed 32-bit
        // value, 2147483647.
        int64_t time;
        const char* text;
    };
    const Case cases[] = {
        {1327241107, "Sun Jan 22 14:05:07 2012"},
        {951868800, "Wed Mar  1 00:00:00 2000"},
        {4102444799, "Thu Dec 31 23:59:59 2099"}, // past 2038
    };
    for (const Case& c : cases) {
        DateStamp stamp;
        stamp.SetFromTime(c.time);
        EXPECT_EQ(std::string(stamp.ToString().c_str()), c.text);
        EXPECT_EQ(stamp.ToTime(), c.time);
    }
    DateStamp stamp;
    stamp.SetFromTime(1327241107);
    // Fields count as in the C library's tm: 2012 is 112 years after 1900, January is month 0,
    // Sunday is day 0, and January 22 is day 21 of the year.
    EXPECT_EQ(stamp.mYear, 112);
    EXPECT_EQ(stamp.mMon, 0);
    EXPECT_EQ(stamp.mWday, 0);
    EXPECT_EQ(stamp.mYday, 21);
    EXPECT_EQ(stamp.mIsdst, 0);
}

TEST_F(SharedValueTypesTest, DateStampToTimeNormalizesAndKeepsTheFields)
{
    DateStamp april31;
    april31.SetFromTime(1327241107);
    // Month 3 is April, which has 30 days, so day 31 must come out as May 1. The weekday and day
    // of the year still belong to January 22, so the time has to follow from month and day.
    april31.mMon = 3;
    april31.mMday = 31;
    DateStamp may1 = april31;
    may1.mMon = 4;
    may1.mMday = 1;
    EXPECT_EQ(april31.ToTime(), may1.ToTime());
    // The normalized date must not be written back into the stamp.
    EXPECT_EQ(april31.mMon, 3);
    EXPECT_EQ(april31.mMday, 31);

    DateStamp later = may1;
    // The addition is done in int, hence the cast back to the byte-sized field; minute 5 becomes
    // 6.
    later.mMin = uint8_t(later.mMin + 1);
    EXPECT_DOUBLE_EQ(later.SecondsSince(may1), 60.0);
    EXPECT_DOUBLE_EQ(may1.SecondsSince(later), -60.0);
}

TEST_F(SharedValueTypesTest, DateStampIsStoredMemberByMemberAtItsWidths)
{
    MetaClassDescription* type = GetMetaClassDescription<DateStamp>();
    std::vector<std::string> names;
    // The list order matters, because members are stored in the order in which they are linked.
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        names.push_back(m->mName);
    EXPECT_EQ(names, (std::vector<std::string>{"mSec", "mMin", "mHour", "mMday", "mMon", "mYear", "mWday", "mYday",
                                               "mIsdst"}));
    DateStamp in;
    in.SetFromTime(1327241107);
    const Bytes bytes = Write(in);
    // Ten bytes for nine members: mYday can reach 365, which one byte cannot hold, so its 21 is
    // followed by a zero byte. No length stands in front of the members.
    EXPECT_EQ(bytes, (Bytes{7, 5, 14, 22, 0, 112, 0, 21, 0, 0}));
    DateStamp back;
    EXPECT_EQ(Read(back, bytes).result, eMetaOp_Succeed);
    EXPECT_EQ(back.ToTime(), in.ToTime());
}

// ---- ToolProps, Flags, unit weights ---------------------------------------

TEST_F(SharedValueTypesTest, ToolPropsAlwaysWritesNoProperties)
{
    ToolProps props;
    props.mbHasProps = true;
    // The character '0' (0x30), not a zero byte. Writing also resets the flag in the value itself.
    EXPECT_EQ(Write(props), Bytes{'0'});
    EXPECT_FALSE(props.mbHasProps);
    EXPECT_TRUE(GetMetaClassDescription<ToolProps>()->mFlags & eMetaClass_NoSizeBlock);
}

TEST_F(SharedValueTypesTest, ToolPropsReadsBothStoredForms)
{
    struct Case {
        Bytes bytes;
        bool value;
        size_t consumed;
    };
    // The character '0' is a complete value of one byte; otherwise four bytes are read as an
    // integer. The 9 belongs to whatever follows and must stay unread, which the position shows.
    const Case cases[] = {
        {{'0', 9}, false, 1},
        {{0, 0, 0, 0, 9}, false, 4},
    };
    for (const Case& c : cases) {
        ToolProps props;
        // Set beforehand, so that false afterwards proves the read cleared it.
        props.mbHasProps = true;
        const ReadResult r = Read(props, c.bytes);
        EXPECT_EQ(r.result, eMetaOp_Succeed);
        EXPECT_EQ(props.mbHasProps, c.value);
        EXPECT_EQ(r.stream->GetPosition(), c.consumed);
    }
}

TEST_F(SharedValueTypesTest, ToolPropsWithPropertiesNeedsThePropertySetType)
{
    // Below the property-set library no such type exists: the stream fails
    // instead of reading on at the wrong place.
    if (MetaClassDescription::FindByTypeName(String("PropertySet")))
        GTEST_SKIP();
    velmora_test::ConsoleCapture capture;
    ToolProps props;
    // The first byte is not '0', so the integer form applies: 1 means properties follow, and the
    // last byte would be where they start.
    const ReadResult r = Read(props, Bytes{1, 0, 0, 0, 0});
    EXPECT_EQ(r.result, eMetaOp_Fail);
    // The flag is read before the type is looked up, so it stays true although the load fails.
    EXPECT_TRUE(props.mbHasProps);
    EXPECT_TRUE(r.stream->HasFailed());
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(SharedValueTypesTest, FlagsIsOneIntWithoutASizeBlock)
{
    // Bits in two different bytes, so a wrong byte order would show.
    Flags flags(0x8001);
    EXPECT_EQ(Write(flags), (Bytes{0x01, 0x80, 0, 0}));
    MetaClassDescription* type = GetMetaClassDescription<Flags>();
    EXPECT_TRUE(type->mFlags & eMetaClass_NoSizeBlock);
    ASSERT_NE(type->mFirstMember, nullptr);
    EXPECT_EQ(type->mFirstMember->GetMemberTypeDescription(), GetMetaClassDescription<int>());
}

TEST_F(SharedValueTypesTest, UnitWeightsAreAllOne)
{
    // The table is shared, and another test may have grown it before this one runs.
    ResetUnitWeights();
    const float* weights = GetUnitWeights();
    for (int i = 0; i < kUnitWeightCount; ++i)
        ASSERT_EQ(weights[i], 1.0f) << i;
    EXPECT_EQ(std::string(GetToolDatabasePrefKeyName().c_str()), "SQL Use Only Local Database");
}

TEST_F(SharedValueTypesTest, UnitWeightsGrowForLargerSkeletonsAndKeepEarlierTablesReadable)
{
    const float* before = GetUnitWeights();
    // Far beyond any table so far.
    constexpr int kCount = 1 << 20;
    // Needs a current table smaller than 1048576 entries; otherwise there is nothing to grow and
    // the same pointer comes back.
    const float* grown = GetUnitWeights(kCount);
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, before);
    EXPECT_EQ(GetUnitWeights(), grown);
    // A smaller request does not shrink the table or make another one.
    EXPECT_EQ(GetUnitWeights(kCount / 2), grown);
    EXPECT_EQ(grown[0], 1.0f);
    EXPECT_EQ(grown[kCount - 1], 1.0f);
    // Whoever stored the old pointer may still read through it, so growing must not free the
    // earlier table.
    EXPECT_EQ(before[kUnitWeightCount - 1], 1.0f);

    // A stored table, or none, reads as the grown one; other weights stay.
    EXPECT_TRUE(IsUnitWeights(before));
    EXPECT_TRUE(IsUnitWeights(grown));
    EXPECT_EQ(PerElementWeights(before, kCount), grown);
    EXPECT_EQ(PerElementWeights(nullptr, kCount), grown);
    const float own[2] = {0.5f, 0.25f};
    EXPECT_FALSE(IsUnitWeights(own));
    // Weights that are not unit weights come back as the same pointer, without being extended:
    // this array still has two entries, whatever count is asked for.
    EXPECT_EQ(PerElementWeights(own, kCount), own);
}

} // namespace

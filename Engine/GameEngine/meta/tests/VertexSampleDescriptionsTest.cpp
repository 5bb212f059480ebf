/*
 * Writes and reads vertex samples through their meta descriptions and checks the exact bytes, the
 * refusals and the messages. A sample is stored as its Z6VertexSampleDataBase record: the vertex
 * count, the vertex size, then the raw vertices. Serialize serves both directions, and the stream
 * it is given decides which one runs. RecordReader prepares a reading stream by listing the
 * record's layout before any data is taken from it. Failed loads must leave the sample without
 * vertices, mark the stream as failed and log one line.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Install/EngineInstall.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "meta/SerializedVersionInfo.h"
#include "meta/VertexSampleDescriptions.h"
#include "support/ConsoleCapture.h"

namespace {

using PositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;
using NormalSample = Z6VertexBufferSample<Z6NormalSampleData, Z6HeapAllocator>;
using Bytes = std::vector<uint8_t>;

class VertexSampleDescriptionsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
    // Exists before SetUp runs, so lines logged while types are registered would count in the
    // tests as well.
    velmora_test::ConsoleCapture mCapture;
};

// Copies the value's memory as it lies, in the machine's byte order. Callers name V explicitly, so
// the width written does not depend on the argument's type.
template <class V>
void Put(Bytes& out, V value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(value));
}

MetaOpResult Serialize(PositionSample& sample, MetaStream& stream)
{
    return PerformMetaOperation(&sample, GetMetaClassDescription<PositionSample>(), nullptr, eMetaOpSerialize,
                                &MetaOperation_Serialize, &stream);
}

// A payload stream whose version list names the record's running layout.
struct RecordReader {
    explicit RecordReader(const Bytes& bytes) : mStream(bytes.data(), bytes.size())
    {
        // The listed type is the record, not PositionSample, because the sizes and vertex bytes
        // are the record's.
        mStream.AddVersionInfo(
            MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<Z6VertexSampleDataBase>()));
    }
    MetaStreamMemory mStream;
};

} // namespace

TEST_F(VertexSampleDescriptionsTest, NamesMembersAndOperations)
{
    EXPECT_EQ(GetMetaClassDescription<PositionSample>()->GetTypeName(),
              "Z6VertexBufferSample<Z6PositionSampleData,Z6HeapAllocator>");
    EXPECT_EQ(GetMetaClassDescription<NormalSample>()->GetTypeName(),
              "Z6VertexBufferSample<Z6NormalSampleData,Z6HeapAllocator>");
    MetaClassDescription* record = GetMetaClassDescription<Z6VertexSampleDataBase>();
    EXPECT_EQ(record->GetTypeName(), "Z6VertexSampleDataBase");
    ASSERT_NE(record->mFirstMember, nullptr);
    // This order is also the stored one: the count comes first, then the size of a vertex.
    EXPECT_STREQ(record->mFirstMember->mName, "mNumVerts");
    ASSERT_NE(record->mFirstMember->mNext, nullptr);
    EXPECT_STREQ(record->mFirstMember->mNext->mName, "mVertSize");
    // The lifecycle object exists, but it refuses to create a bare record.
    EXPECT_EQ(record->mLifecycle->New(), nullptr);
    EXPECT_NE(GetMetaClassDescription<PositionSample>()->GetOperation(eMetaOpSerialize), nullptr);
}

// The two sizes, then the vertex bytes; an empty sample is given a block
// before it is written, and a read replaces a shared block by a private one.
TEST_F(VertexSampleDescriptionsTest, WritesSizesThenBytesAndReadsBack)
{
    PositionSample written;
    ASSERT_TRUE(written.MakeWritable()->Resize(2));
    const float coordinates[6] = {1, 2, 3, -4, -5, -6};
    // Six floats are 24 bytes, exactly the two vertices of 12 bytes made by the resize.
    std::memcpy(written.GetData()->GetData(), coordinates, sizeof(coordinates));
    MetaStreamMemory out;
    EXPECT_EQ(Serialize(written, out), eMetaOp_Succeed);
    Bytes expected;
    Put<int32_t>(expected, 2);
    Put<int32_t>(expected, 12);
    for (float c : coordinates)
        Put<float>(expected, c);
    EXPECT_EQ(out.GetBytes(), expected);

    PositionSample read;
    // Copied before the read, so it would show data if the read filled a block common to both.
    const PositionSample other = read; // both empty: nothing shared yet
    RecordReader reader(expected);
    EXPECT_EQ(Serialize(read, reader.mStream), eMetaOp_Succeed);
    EXPECT_EQ(*read.GetData(), *written.GetData());
    EXPECT_FALSE(other.HasData());

    EquivalenceRequest request;
    // The request carries the other sample in and brings the answer back in mbEqual.
    request.mpOther = &written;
    PerformMetaOperation(&read, GetMetaClassDescription<PositionSample>(), nullptr, eMetaOpEquivalence, nullptr,
                         &request);
    EXPECT_TRUE(request.mbEqual);
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(VertexSampleDescriptionsTest, SizesTheBytesCannotHoldAreRefusedBeforeAllocating)
{
    // The first asks for 12000000 bytes with 4 left, and the next two have a negative factor. The
    // last product, cut to 32 bits, would be 1 and seem to fit, so the check needs a wider
    // calculation.
    for (auto sizes : {std::pair<int32_t, int32_t>{1000000, 12}, {-1, 12}, {2, -12}, {0x7FFFFFFF, 0x7FFFFFFF}}) {
        Bytes bytes;
        Put<int32_t>(bytes, sizes.first);
        Put<int32_t>(bytes, sizes.second);
        // The four bytes left that the message speaks of.
        Put<float>(bytes, 1.0f);
        PositionSample sample;
        RecordReader reader(bytes);
        EXPECT_EQ(Serialize(sample, reader.mStream), eMetaOp_Fail) << sizes.first;
        EXPECT_TRUE(reader.mStream.HasFailed());
        EXPECT_EQ(sample.GetVertexCount(), 0);
    }
    // The capture is not cleared between the cases, so four refusals make four lines.
    ASSERT_EQ(mCapture.Lines().size(), 4u);
    EXPECT_EQ(mCapture.Lines()[0].text,
              "Z6VertexSampleDataBase: 1000000 vertices of 12 bytes cannot be read from the 4 bytes left");
}

// Vertices are three floats: a record of another size fails to load with one
// line, whether or not it brings vertices, and the sample keeps none.
TEST_F(VertexSampleDescriptionsTest, AnotherVertexSizeFailsToLoadWithOneLine)
{
    for (auto sizes : {std::pair<int32_t, int32_t>{1, 16}, {1, 4}, {0, 0}, {0, 24}}) {
        Bytes bytes;
        Put<int32_t>(bytes, sizes.first);
        Put<int32_t>(bytes, sizes.second);
        // Supplies every byte the sizes promise, 16 and 4 for the first two cases and none for the
        // others. The record is therefore not short of data, and the vertex size alone causes the
        // refusal.
        for (int32_t i = 0; i < sizes.first * sizes.second / 4; ++i)
            Put<float>(bytes, 1.0f);
        // Lets the check below count the lines of this case alone.
        mCapture.Clear();
        PositionSample sample;
        RecordReader reader(bytes);
        EXPECT_EQ(Serialize(sample, reader.mStream), eMetaOp_Fail) << sizes.second;
        EXPECT_TRUE(reader.mStream.HasFailed());
        EXPECT_EQ(sample.GetVertexCount(), 0);
        ASSERT_EQ(mCapture.Lines().size(), 1u) << sizes.second;
        EXPECT_EQ(mCapture.Lines()[0].text, "Z6VertexSampleDataBase: vertices of " + std::to_string(sizes.second) +
                                                " bytes are refused (they are 12)");
    }
}

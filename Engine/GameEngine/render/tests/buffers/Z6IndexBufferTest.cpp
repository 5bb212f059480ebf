/*
 * Checks index buffers through creation, locking and the two serialisation steps, in raw and in
 * compressed form. SerializeMembers handles the header and must come first, because
 * SerializeIndexData relies on the format, count and flags it sets and carries on in the same
 * stream. The round trip runs on each device the fixture is given; the compressed, malformed and
 * locked-flag cases use the recording device alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "meta/MetaStreamMemory.h"
#include "render/buffers/Z6IndexBuffer.h"
#include "render/tests/buffers/BufferTestDevice.h"
#include "render/tests/buffers/support/VertexStreamEncoder.h"

using namespace render_test;

namespace {

// Reads the whole buffer back under its own lock. A failed lock gives an empty list, so comparing
// it with a non-empty expectation also catches that failure.
std::vector<uint32_t> Indices(Z6IndexBuffer& buffer)
{
    std::vector<uint32_t> out;
    if (buffer.Lock()) {
        for (int i = 0; i < buffer.mNumIndicies; ++i)
            out.push_back(buffer.GetIndex(i));
        buffer.Unlock();
    }
    return out;
}

} // namespace

TEST_P(BufferDeviceTest, IndexBuffersOf16And32BitsRoundTrip)
{
    for (int32_t format : {Z6IndexBuffer::kFormat16, Z6IndexBuffer::kFormat32}) {
        Z6IndexBuffer source;
        ASSERT_TRUE(source.Create(4, format, 0));
        EXPECT_EQ(source.GetIndexSize(), format == Z6IndexBuffer::kFormat16 ? 2 : 4);
        EXPECT_EQ(source.GetVramSize(), 4 * source.GetIndexSize());
        ASSERT_TRUE(source.Lock());
        EXPECT_TRUE(source.Lock()) << "locked already";
        // 0x1FFFF needs 17 bits and reads back as 0xFFFF from a 16-bit buffer, while 0x12345678
        // shows that all four bytes survive in a 32-bit one.
        const uint32_t big = format == Z6IndexBuffer::kFormat16 ? 0x1FFFFu : 0x12345678u;
        for (int i = 0; i < 4; ++i)
            source.SetIndex(i, i == 3 ? big : uint32_t(i * 10));
        EXPECT_EQ(source.GetIndex(4), 0u) << "outside the buffer";
        ASSERT_TRUE(source.Unlock());
        const std::vector<uint32_t> expected = {0, 10, 20, format == Z6IndexBuffer::kFormat16 ? 0xFFFFu : big};
        EXPECT_EQ(Indices(source), expected);

        MetaStreamMemory out;
        ASSERT_TRUE(source.SerializeMembers(out));
        ASSERT_TRUE(source.SerializeIndexData(out));
        // The raw indices follow the 17-byte header with no length of their own: 17 + 8 = 25 bytes
        // for 16-bit indices, 17 + 16 = 33 for 32-bit ones.
        EXPECT_EQ(out.GetBytes().size(), 17u + 4u * uint32_t(source.GetIndexSize()));
        MetaStreamMemory in(out.GetBytes().data(), out.GetBytes().size());
        Z6IndexBuffer copy;
        // The optional second argument receives the raw index bytes as well, 8 or 16 of them here.
        std::vector<uint8_t> handed;
        ASSERT_TRUE(copy.SerializeMembers(in));
        ASSERT_TRUE(copy.SerializeIndexData(in, &handed));
        EXPECT_EQ(Indices(copy), expected);
        EXPECT_EQ(handed.size(), 4u * uint32_t(copy.GetIndexSize()));
    }
    Z6IndexBuffer empty;
    EXPECT_FALSE(empty.Lock()) << "no device buffer";
}

TEST_F(RecordingBufferTest, CompressedIndicesAreReadOnlyAndSixteenBitOnly)
{
    // The differences are +1, +1, -1, -1, +293, -298 and 0, so the stream holds rises, falls, a
    // wide jump and a repeat.
    const std::vector<uint16_t> indices = {7, 8, 9, 8, 7, 300, 2, 2};
    std::vector<uint8_t> file = IndexBufferHeader(Z6IndexBuffer::kFormat16, 8, Z6IndexBuffer::kFlagCompressed);
    const std::vector<uint8_t> block = IndexBlock(indices);
    file.insert(file.end(), block.begin(), block.end());
    MetaStreamMemory in(file.data(), file.size());
    Z6IndexBuffer buffer;
    ASSERT_TRUE(buffer.SerializeMembers(in));
    ASSERT_TRUE(buffer.SerializeIndexData(in));
    EXPECT_EQ(Indices(buffer), std::vector<uint32_t>(indices.begin(), indices.end()));
    MetaStreamMemory out;
    EXPECT_FALSE(buffer.SerializeIndexData(out));
    // The refusal must come before the first byte is written, or the stream would keep half a
    // buffer.
    EXPECT_TRUE(out.GetBytes().empty());

    // The same block under a 32-bit header. The header alone is acceptable, so the refusal comes
    // from the data step, before a device buffer exists.
    std::vector<uint8_t> wide = IndexBufferHeader(Z6IndexBuffer::kFormat32, 8, Z6IndexBuffer::kFlagCompressed);
    wide.insert(wide.end(), block.begin(), block.end());
    MetaStreamMemory wideIn(wide.data(), wide.size());
    Z6IndexBuffer refused;
    ASSERT_TRUE(refused.SerializeMembers(wideIn));
    EXPECT_FALSE(refused.SerializeIndexData(wideIn));
    EXPECT_EQ(refused.GetDeviceBuffer(), nullptr);
}

TEST_F(RecordingBufferTest, HostileIndexHeadersAreRefusedBeforeAnythingIsMade)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // 100 indices of 16 bits need 200 bytes, and 20 follow the header.
    std::vector<uint8_t> pastStream = IndexBufferHeader(Z6IndexBuffer::kFormat16, 100, 0);
    pastStream.resize(pastStream.size() + 20);
    // The header claims 1000 indices, but the block holds the first one and 32 bits for the other
    // 999.
    std::vector<uint8_t> fewBits = IndexBufferHeader(Z6IndexBuffer::kFormat16, 1000, Z6IndexBuffer::kFlagCompressed);
    ByteWriter tiny;
    tiny.Put<uint16_t>(1);
    tiny.PutBlock(std::vector<uint8_t>(4));
    fewBits.insert(fewBits.end(), tiny.mBytes.begin(), tiny.mBytes.end());
    const std::vector<Case> cases = {
        {"format 103", IndexBufferHeader(103, 4, 0)},
        {"negative count", IndexBufferHeader(Z6IndexBuffer::kFormat16, -4, 0)},
        {"count past the limit", IndexBufferHeader(Z6IndexBuffer::kFormat32, Z6IndexBuffer::kMaxIndexCount + 1, 0)},
        {"raw indices past the stream", pastStream},
        {"more indices than bits", fewBits},
        {"cut header", std::vector<uint8_t>(10)},
    };
    for (const Case& c : cases) {
        MetaStreamMemory in(c.file.data(), c.file.size());
        Z6IndexBuffer buffer;
        // Either step may be the one that refuses. Whichever it is, the stream must be marked as
        // failed and no device buffer may be left behind.
        const bool read = buffer.SerializeMembers(in) && buffer.SerializeIndexData(in);
        EXPECT_FALSE(read) << c.what;
        EXPECT_TRUE(in.HasFailed()) << c.what;
        EXPECT_EQ(buffer.GetDeviceBuffer(), nullptr) << c.what;
    }
}

// The locked flag is a stored bool: the character '0' (the header is written
// while the buffer is unlocked) or '1'. Any other first byte is the older
// four-byte form, and the header is then 20 bytes long.
TEST_F(RecordingBufferTest, TheLockedFlagIsAStoredBool)
{
    Z6IndexBuffer source;
    ASSERT_TRUE(source.Create(2, Z6IndexBuffer::kFormat16, 0));
    MetaStreamMemory out;
    ASSERT_TRUE(source.SerializeMembers(out));
    ASSERT_EQ(out.GetBytes().size(), 17u);
    EXPECT_EQ(out.GetBytes()[0], uint8_t('0'));
    EXPECT_EQ(out.GetBytes(), IndexBufferHeader(Z6IndexBuffer::kFormat16, 2, 0));

    struct Case {
        const char* what;
        std::vector<uint8_t> locked;
    };
    for (const Case& c : {Case{"'1'", {'1'}}, Case{"older form, 0", {0, 0, 0, 0}}, Case{"older form, 1", {1, 0, 0, 0}},
                          Case{"older form, high byte", {0, 0, 0, 1}}}) {
        std::vector<uint8_t> file = IndexBufferHeader(Z6IndexBuffer::kFormat32, 3, 0);
        // Swaps the one-byte flag for the form under test and leaves the other 16 bytes alone, so
        // the header is 17 or 20 bytes long.
        file.erase(file.begin());
        file.insert(file.begin(), c.locked.begin(), c.locked.end());
        MetaStreamMemory in(file.data(), file.size());
        Z6IndexBuffer read;
        EXPECT_TRUE(read.SerializeMembers(in)) << c.what;
        // Nothing left over proves the flag's length was judged rightly: taking a four-byte flag
        // for one byte would shift the format and count and leave three bytes unread.
        EXPECT_EQ(in.GetRemaining(), 0u) << c.what;
        EXPECT_EQ(read.mFormat, Z6IndexBuffer::kFormat32) << c.what;
        EXPECT_EQ(read.mNumIndicies, 3) << c.what;
        EXPECT_FALSE(read.IsLocked()) << c.what << ": the stored flag says nothing about this buffer";
    }
}

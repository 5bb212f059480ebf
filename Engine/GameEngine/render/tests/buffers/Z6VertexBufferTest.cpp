/*
 * Checks how vertex and index buffers are created, locked, converted and serialized, and how
 * single vertex elements are encoded. Most reading tests build a file image in memory with the
 * stream writers, wrap it in a MetaStreamMemory, call SerializeMembers for the header and then a
 * data call, and compare what a lock shows. The header has to come first because it gives the
 * count, vertex size and components that the data call works from. Tests on BufferDeviceTest run
 * once per listed device, while those on RecordingBufferTest also lean on the recording device's
 * trace, injected failures and chosen encodings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "meta/MetaStreamMemory.h"
#include "Platform/gfx/GfxPresentParams.h"
#include "Platform/gfx/recording/RecordingTrace.h"
#include "render/buffers/AnimatedVertexOwner.h"
#include "render/buffers/VertexElementCodec.h"
#include "render/buffers/Z6IndexBuffer.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/tests/buffers/BufferTestDevice.h"
#include "render/tests/buffers/support/VertexStreamEncoder.h"

using namespace render_test;

namespace {

// T is spelled out at the calls because it sets the stored width: `BytesOf<int8_t>({-127})` gives
// one byte, where a deduced int would give four. The bytes come out in the machine's own order.
template <class T>
std::vector<uint8_t> BytesOf(std::initializer_list<T> values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// The first vector is taken by value, so the caller's header stays unchanged and can be joined to
// other data again.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Locks with true to see the present contents, and copies them so that they outlive the unlock. An
// empty result means that the lock failed or that there was no memory to show, as with a buffer of
// zero vertices.
std::vector<uint8_t> LockedBytes(Z6VertexBuffer& buffer)
{
    std::vector<uint8_t> bytes;
    if (buffer.Lock(true) && buffer.GetLockedData()) {
        bytes.assign(buffer.GetLockedData(), buffer.GetLockedData() + buffer.mNumVerts * buffer.mVertSize);
        buffer.Unlock();
    }
    return bytes;
}

float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value;
    // Copied rather than cast, since an offset into a byte vector need not be aligned for a float.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Keeps what a reader hands over.
class MeshCopies : public AnimatedVertexOwner {
public:
    // The count is what the reader compares with the buffer's own: the compressed stream test
    // passes 0 to get no copy and 3, the buffer's vertex count, to get one.
    explicit MeshCopies(int count) : mCount(count) {}
    int GetAnimatedVertexCount() const override { return mCount; }
    void SetAnimatedPositions(const uint8_t* data, uint32_t count, uint32_t stride) override
    {
        // The data is copied because the pointer belongs to the caller. Widening the count to
        // size_t first keeps the product from wrapping at 32 bits.
        mPositions.assign(data, data + size_t(count) * stride);
    }
    void SetAnimatedNormals(const uint8_t* data, uint32_t count, uint32_t stride) override
    {
        mNormals.assign(data, data + size_t(count) * stride);
    }
    int mCount;
    std::vector<uint8_t> mPositions;
    std::vector<uint8_t> mNormals;
};

} // namespace

TEST(VertexElementCodecTest, ElementsDecodeAndEncodeByType)
{
    struct Case {
        int32_t type;
        std::vector<uint8_t> stored;
        float decoded;
    };
    // Signed types divide by their largest positive value, so -127 gives exactly -1 and 64 gives
    // 64/127; unsigned ones divide by their full range, 51/255 = 0.2. The single-element decoder
    // answers 0 for the none type and for the packed type, whose word holds three values at once.
    const Case cases[] = {
        {eVTypeFloat, BytesOf<float>({-2.5f}), -2.5f},      {eVTypeS8, BytesOf<int8_t>({-127}), -1.0f},
        {eVTypeS8, BytesOf<int8_t>({64}), 64.0f / 127.0f},  {eVTypeU8, BytesOf<uint8_t>({51}), 0.2f},
        {eVTypeS16, BytesOf<int16_t>({32767}), 1.0f},       {eVTypeU16, BytesOf<uint16_t>({65535}), 1.0f},
        {eVTypeNone, BytesOf<uint8_t>({1, 2, 3, 4}), 0.0f}, {eVTypePacked3, BytesOf<uint32_t>({~0u}), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(VertexElementCodec::DecodeElement(c.type, c.stored.data()), c.decoded) << c.type;

    struct Encode {
        int32_t type;
        float value, scale;
        std::vector<uint8_t> stored;
    };
    // A value is divided by its scale, clamped to the type's range and cut toward zero: 0.5 * 127
    // = 63.5 is stored as 63, and -0.5 * 32767 = -16383.5 as -16383. For the unsigned byte, 1 over
    // a scale of 2 is 0.5, and 127.5 becomes 127. Floats skip both steps, so 7.25 with a scale of
    // 3 stays 7.25.
    const Encode encodes[] = {
        {eVTypeS8, 0.5f, 1.0f, BytesOf<int8_t>({63})},        {eVTypeS8, -3.0f, 1.0f, BytesOf<int8_t>({-127})},
        {eVTypeU8, 1.0f, 2.0f, BytesOf<uint8_t>({127})},      {eVTypeU8, -1.0f, 1.0f, BytesOf<uint8_t>({0})},
        {eVTypeS16, -0.5f, 1.0f, BytesOf<int16_t>({-16383})}, {eVTypeU16, 0.5f, 1.0f, BytesOf<uint16_t>({32767})},
        {eVTypeFloat, 7.25f, 3.0f, BytesOf<float>({7.25f})},
    };
    for (const Encode& e : encodes) {
        // The filler differs from the expected bytes, so a byte the encoder fails to write shows
        // up in the comparison.
        std::vector<uint8_t> stored(e.stored.size(), 0xEE);
        VertexElementCodec::EncodeElement(e.type, e.value, e.scale, stored.data());
        EXPECT_EQ(stored, e.stored) << e.type << " " << e.value;
    }
}

TEST(VertexElementCodecTest, PacksThreeVectorsInElevenElevenAndTenBits)
{
    struct Case {
        float value[3];
        float scale[3];
        uint32_t word;
    };
    // x takes the low 11 bits, y the next 11 and z the top 10, each as two's complement. The full
    // range is used: 1 becomes 1023 and -1 becomes -1024 (0x400). In the last case 4/8 = 0.5 gives
    // 511, 9/3 = 3 is clamped to 1023, and -1/2 gives -256, which is 0x300 in ten bits.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, 511u << 22 | 1023u << 11 | 1023u},
        {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, 0x200u << 22 | 0x400u << 11 | 0x400u},
        {{0.5f, -0.5f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0u << 22 | 0x600u << 11 | 511u},
        {{4.0f, 9.0f, -1.0f}, {8.0f, 3.0f, 2.0f}, 0x300u << 22 | 1023u << 11 | 511u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VertexElementCodec::PackVector3(c.value, c.scale), c.word);
        float unpacked[3];
        VertexElementCodec::UnpackVector3(c.word, unpacked);
        // Unpacking takes no scale, so it returns the scaled and clamped value, not the original
        // one. The tolerance is about one step of z, the coarsest field.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(unpacked[i], std::max(-1.0f, std::min(1.0f, c.value[i] / c.scale[i])), 1.0f / 511.0f);
    }
}

TEST_P(BufferDeviceTest, LocksZeroVerticesDynamicAndStaticBuffers)
{
    // Zero vertices is a valid state: creating, locking and unlocking succeed without a device
    // buffer, and the locked pointer is null. Code that fills a buffer therefore has to look at
    // the pointer or the count as well as at the result of Lock.
    Z6VertexBuffer empty;
    EXPECT_TRUE(empty.Create(0, 12, 1, 0));
    EXPECT_EQ(empty.GetDeviceBuffer(), nullptr);
    EXPECT_TRUE(empty.Lock());
    EXPECT_EQ(empty.GetLockedData(), nullptr);
    EXPECT_TRUE(empty.Unlock());

    Z6VertexBuffer fixed;
    fixed.Create(4, 4, 1, 0);
    ASSERT_TRUE(fixed.Lock());
    for (int i = 0; i < 4; ++i) {
        const float value = float(i);
        fixed.SetVertex(i, &value);
    }
    ASSERT_TRUE(fixed.Unlock());
    ASSERT_TRUE(fixed.Lock(true));
    // Byte 12 is where vertex 3 starts at four bytes per vertex, so this reads the last value
    // written.
    EXPECT_EQ(FloatAt(std::vector<uint8_t>(fixed.GetLockedData(), fixed.GetLockedData() + 16), 12), 3.0f);
    EXPECT_TRUE(fixed.Lock()) << "a second lock answers at once";
    // Locks are not counted: one Unlock ends both of the locks above.
    EXPECT_TRUE(fixed.Unlock());
    EXPECT_FALSE(fixed.IsLocked());

    // A reset takes a dynamic buffer's device buffer; the next lock makes it again.
    Z6VertexBuffer dynamic;
    dynamic.Create(4, 16, 1, Z6VertexBuffer::kUsageDynamic);
    ASSERT_NE(dynamic.GetDeviceBuffer(), nullptr);
    dynamic.ReleaseDeviceObjects();
    EXPECT_EQ(dynamic.GetDeviceBuffer(), nullptr);
    // The same call leaves a static buffer's device buffer in place, since its contents would not
    // be refilled by the next lock.
    fixed.ReleaseDeviceObjects();
    EXPECT_NE(fixed.GetDeviceBuffer(), nullptr);
    EXPECT_TRUE(dynamic.Lock(true)) << "dynamic buffers are always locked to be refilled";
    EXPECT_NE(dynamic.GetDeviceBuffer(), nullptr);
    EXPECT_TRUE(dynamic.Unlock());
}

TEST_F(RecordingBufferTest, DynamicLocksDiscardAndStaticLocksKeep)
{
    Z6VertexBuffer dynamic;
    dynamic.Create(2, 4, 1, Z6VertexBuffer::kUsageDynamic);
    ASSERT_TRUE(dynamic.Lock());
    std::memset(dynamic.GetLockedData(), 0x11, 8);
    dynamic.Unlock();
    // Each lock of a dynamic buffer may hand out fresh memory, so the 0x11 bytes written before
    // are gone and the whole buffer has to be filled again.
    ASSERT_TRUE(dynamic.Lock());
    EXPECT_EQ(dynamic.GetLockedData()[0], 0xCD) << "the recording device fills discarded memory";
    dynamic.Unlock();

    Z6VertexBuffer fixed;
    fixed.Create(2, 4, 1, 0);
    ASSERT_TRUE(fixed.Lock());
    std::memset(fixed.GetLockedData(), 0x11, 8);
    fixed.Unlock();
    ASSERT_TRUE(fixed.Lock(true));
    // Byte 7 is the last of the 2 * 4 bytes, so the earlier fill has survived in full.
    EXPECT_EQ(fixed.GetLockedData()[7], 0x11);
    fixed.Unlock();
}

TEST_F(RecordingBufferTest, CreationIsTriedThreeTimesWhileMemoryIsFreed)
{
    // Counts the creation calls traced since the last look. The expected 3, 3 and 1 below rely on
    // TakeLines emptying the trace; otherwise the counts would add up.
    auto attempts = [&] {
        int count = 0;
        for (const std::string& line : Device().GetTrace().TakeLines())
            count += line.find("CreateVertexBuffer") != std::string::npos;
        return count;
    };
    Device().GetTrace().Clear();
    // Two failures are queued, so the third and last try succeeds.
    Device().FailAllocations(1, eResultOutOfMemory, 2);
    Z6VertexBuffer second;
    second.Create(8, 12, 1, 0);
    EXPECT_NE(second.GetDeviceBuffer(), nullptr);
    EXPECT_EQ(attempts(), 3);
    EXPECT_EQ(mScope.mCapture.Lines().size(), 4u) << "two lines per failure";

    // Three failures use up every try. Create leaves the buffer without a device buffer, and the
    // later Lock reports false even though no failures are left, so locking does not make a static
    // buffer that could not be created.
    Device().FailAllocations(1, eResultOutOfMemory, 3);
    Z6VertexBuffer never;
    never.Create(8, 12, 1, 0);
    EXPECT_EQ(never.GetDeviceBuffer(), nullptr);
    EXPECT_EQ(attempts(), 3);
    EXPECT_FALSE(never.Lock());

    // Any other failure is not retried.
    Device().FailAllocations(1, eResultInvalidCall, 1);
    Z6VertexBuffer refused;
    refused.Create(8, 12, 1, 0);
    EXPECT_EQ(refused.GetDeviceBuffer(), nullptr);
    EXPECT_EQ(attempts(), 1);
}

TEST_F(RecordingBufferTest, StoredSignedBytesBecomeFloatsAndLaterComponentsMove)
{
    // Slot 0: three signed bytes at 0; slot 1: two unsigned bytes at 4
    // (which this device keeps); slot 2: two signed 16-bit at 6. 10 bytes.
    const std::vector<uint8_t> header =
        VertexBufferHeader(2, 10, 0, {{0, {0, 3, eVTypeS8}}, {1, {4, 2, eVTypeU8}}, {2, {6, 2, eVTypeS16}}});
    // Two vertices of ten bytes. In the first, 0x81 is -127 as a signed byte, and the
    // low-byte-first pairs FF 7F and 01 80 are 32767 and -32767, so the signed values reach both
    // ends of the range. Byte 3 is padding.
    const std::vector<uint8_t> data = {127, 0x81, 64, 0, 255, 0, 0xFF, 0x7F, 0x01, 0x80, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0};
    struct Case {
        std::initializer_list<int> encodings;
        int32_t size;
        uint32_t offsets[3];
        int32_t types[3];
    };
    // Growth of one component moves those stored after it. With floats, slot 1 goes from 4 to 12
    // and slot 2 from 6 to 14, and the size is 10 + 8 + 4 = 22. With 16-bit values, three signed
    // bytes padded to 4 become three shorts padded to 8, so the offsets are 8 and 10 and the size
    // is 14.
    const Case cases[] = {
        // Bytes to floats: 4 -> 12 (+8); 16-bit pairs to floats: 4 -> 8 (+4).
        {{0, 1, 1, 3, 1, 1, 1}, 22, {0, 12, 14}, {eVTypeFloat, eVTypeU8, eVTypeFloat}},
        // A device with normalised 16-bit declarations: bytes widen to 16-bit.
        {{0, 1, 4, 3, 4, 1, 1}, 14, {0, 8, 10}, {eVTypeS16, eVTypeU8, eVTypeS16}},
    };
    for (const Case& c : cases) {
        // Set before reading, because the encodings of the device decide which types the stored
        // components are converted to. A new stream and buffer are made for each case, so nothing
        // carries over.
        BufferDeviceScope::SetEncodings(c.encodings);
        const std::vector<uint8_t> file = Concat(header, data);
        MetaStreamMemory stream(file.data(), file.size());
        Z6VertexBuffer buffer;
        ASSERT_TRUE(buffer.SerializeMembers(stream));
        ASSERT_TRUE(buffer.SerializeData(stream));
        EXPECT_EQ(buffer.mVertSize, c.size);
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(buffer.GetVertexComponent(slot).mOffset, c.offsets[slot]) << slot;
            EXPECT_EQ(buffer.GetVertexComponent(slot).mType, c.types[slot]) << slot;
        }
        std::vector<float> position, texCoord, other;
        uint32_t stride = 0;
        // Components are read back as floats whatever their stored type, and the stride counts
        // floats, not bytes. That is why texCoord[3] below is the y of the second vertex: two
        // floats per vertex, 2/255 from the stored byte 2.
        ASSERT_TRUE(buffer.ReadComponent(position, stride, 2, 0));
        EXPECT_EQ(stride, 3u);
        ASSERT_TRUE(buffer.ReadComponent(texCoord, stride, 2, 1));
        ASSERT_TRUE(buffer.ReadComponent(other, stride, 2, 2));
        const bool floats = c.types[0] == eVTypeFloat;
        EXPECT_EQ(position[0], 1.0f);
        EXPECT_EQ(position[1], -1.0f);
        // Widening to 16 bits has to round, as 64/127 * 32767 is not a whole number, so the value
        // may be off by one step. The float conversion has no such loss.
        if (floats)
            EXPECT_EQ(position[2], 64.0f / 127.0f);
        else
            EXPECT_NEAR(position[2], 64.0f / 127.0f, 1.0f / 32767.0f);
        EXPECT_EQ(texCoord[0], 1.0f);
        EXPECT_EQ(texCoord[1], 0.0f);
        EXPECT_EQ(other[0], 1.0f);
        EXPECT_NEAR(other[1], -1.0f, 1e-4f);
        EXPECT_EQ(texCoord[3], 2.0f / 255.0f) << "the second vertex";
    }
}

TEST_P(BufferDeviceTest, RawDataRoundTripsAndWritesThePositions)
{
    Z6VertexBuffer source;
    // Sixteen bytes per vertex: three floats of position and four colour bytes.
    source.Create(3, 16, 1, 0);
    source.SetVertexComponent(eSlotPosition, 0, 3, eVTypeFloat);
    source.SetVertexComponent(eSlotColor, 12, 4, eVTypeU8);
    ASSERT_TRUE(source.Lock());
    for (int i = 0; i < 3; ++i) {
        // The fourth float covers the four colour bytes, which 0.0f sets to zero.
        const float vertex[4] = {float(i), float(i) + 0.5f, -float(i), 0.0f};
        source.SetVertex(i, vertex);
    }
    source.Unlock();
    MetaStreamMemory out;
    std::vector<Vector3> positions;
    ASSERT_TRUE(source.SerializeMembers(out));
    // Writing raw data also fills the positions vector, decoded from the buffer: vertex 2 has y =
    // 2 + 0.5. The mesh may be null.
    ASSERT_TRUE(source.SerializePositionData(out, nullptr, positions));
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[2].y, 2.5f);

    // A stream made over existing bytes reads, where the empty one above writes, so the same
    // Serialize calls run in both directions. `out` has to stay alive while `in` uses its bytes.
    MetaStreamMemory in(out.GetBytes().data(), out.GetBytes().size());
    Z6VertexBuffer copy;
    std::vector<Vector3> unused;
    ASSERT_TRUE(copy.SerializeMembers(in));
    ASSERT_TRUE(copy.SerializePositionData(in, nullptr, unused));
    // The reader has to consume exactly what the writer produced, or whatever follows in a file
    // would be read from the wrong place.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(copy.mVertexComponents, source.mVertexComponents);
    EXPECT_EQ(LockedBytes(copy), LockedBytes(source));
}

TEST_F(RecordingBufferTest, CompressedAndDynamicBuffersAreNotWritten)
{
    Z6VertexBuffer compressed;
    compressed.Create(2, 12, 1, 0);
    // Set by hand, as Create takes no flags. The contents do not matter here: the flag alone makes
    // the four data writers refuse.
    compressed.mFlags.mFlags = Z6VertexBuffer::kFlagCompressed;
    MetaStreamMemory out;
    std::vector<Vector3> positions;
    std::vector<Vector2> angles;
    EXPECT_FALSE(compressed.SerializePositionData(out, nullptr, positions));
    EXPECT_FALSE(compressed.SerializeNormalData(out, nullptr, angles, nullptr));
    EXPECT_FALSE(compressed.SerializeTexCoordData(out, 0, nullptr));
    EXPECT_FALSE(compressed.SerializeWeightData(out));
    // A refused write leaves no partial block in the stream.
    EXPECT_TRUE(out.GetBytes().empty());

    Z6VertexBuffer dynamic;
    dynamic.Create(2, 12, 1, Z6VertexBuffer::kUsageDynamic);
    // A dynamic buffer is already refused at its header, before its data comes up.
    EXPECT_FALSE(dynamic.SerializeMembers(out));
    EXPECT_TRUE(out.GetBytes().empty());
}

// A file asking for a write-only index buffer or a dynamic vertex buffer
// gets managed ones: their contents have no other copy, and the device must
// stay able to reset (a reset refuses held default-pool buffers and drops
// dynamic ones).
TEST_P(BufferDeviceTest, BuffersReadFromAFileAreManagedWhateverUsageItGives)
{
    const std::vector<uint8_t> indexFile =
        Concat(IndexBufferHeader(Z6IndexBuffer::kFormat16, 3, 0, Z6IndexBuffer::kUsageWriteOnly),
               BytesOf<uint16_t>({2, 0, 1}));
    MetaStreamMemory indexIn(indexFile.data(), indexFile.size());
    Z6IndexBuffer indices;
    ASSERT_TRUE(indices.SerializeMembers(indexIn));
    ASSERT_TRUE(indices.SerializeIndexData(indexIn));
    // The usage from the file is replaced with 0 rather than causing the read to fail.
    EXPECT_EQ(indices.mUsage, 0);

    const std::vector<uint8_t> vertexData = BytesOf<float>({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::vector<uint8_t> vertexFile =
        Concat(VertexBufferHeader(3, 12, 0, {{0, {0, 3, eVTypeFloat}}}, Z6VertexBuffer::kUsageDynamic), vertexData);
    MetaStreamMemory vertexIn(vertexFile.data(), vertexFile.size());
    Z6VertexBuffer vertices;
    ASSERT_TRUE(vertices.SerializeMembers(vertexIn));
    ASSERT_TRUE(vertices.SerializeData(vertexIn));
    EXPECT_EQ(vertices.mUsage, 0);

    // What a device reset does with them.
    Z6RenderResource::ReleaseAllDeviceObjects();
    // The device's present parameters are handed straight back, so the reset changes no settings
    // and can fail only over the resources still held.
    GfxPresentParams params;
    ASSERT_EQ(RenderDevice::GetDevice()->GetPresentParameters(params), eResultOk);
    EXPECT_EQ(RenderDevice::GetDevice()->Reset(params), eResultOk);
    // Reading the indices after the reset shows that the contents survived, not just that the
    // buffer exists.
    ASSERT_TRUE(indices.Lock());
    EXPECT_EQ(indices.GetIndex(0), 2u);
    EXPECT_EQ(indices.GetIndex(2), 1u);
    indices.Unlock();
    EXPECT_EQ(LockedBytes(vertices), vertexData);
}

TEST_P(BufferDeviceTest, CompressedStreamsDecodeIntoTheBufferAndTheMeshCopy)
{
    PositionHeader header;
    PositionRun run;
    run.mScale = 2.0f;
    run.mWidths[0] = run.mWidths[1] = run.mWidths[2] = 2;
    // With a scale of 2 and fields of 2 bits, the values 0 to 3 stand for -2, -2/3, 2/3 and 2.
    // They are steps from the previous vertex, starting at zero: {3, 0, 1} gives (2, -2, -2/3),
    // the repeat gives the same again, and {0, 3, 3} adds (-2, 2, 2) to reach (0, 0, 4/3).
    run.mVertices = {{false, {3, 0, 1}}, {true, {}}, {false, {0, 3, 3}}};
    ByteWriter block;
    block.PutBlock(PositionBits(header, {run}));
    const std::vector<uint8_t> file = Concat(VertexBufferHeader(3, 12, 1, {{0, {0, 3, eVTypeFloat}}}), block.mBytes);
    const float d = 2.0f / 3.0f; // field 1 of 2 bits over [-2, 2]: -2 + 4/3
    const float expected[9] = {2.0f, -2.0f, -d, 2.0f, -2.0f, -d, 0.0f, 0.0f, 2.0f - d};

    // The same file is read for a mesh without animated vertices and for one whose count equals
    // the buffer's. The buffer decodes alike in both, but only the second receives a copy.
    for (int animated : {0, 3}) {
        MetaStreamMemory in(file.data(), file.size());
        Z6VertexBuffer buffer;
        MeshCopies mesh(animated);
        std::vector<Vector3> positions;
        ASSERT_TRUE(buffer.SerializeMembers(in));
        ASSERT_TRUE(buffer.SerializePositionData(in, &mesh, positions));
        const std::vector<uint8_t> bytes = LockedBytes(buffer);
        for (int i = 0; i < 9; ++i)
            EXPECT_FLOAT_EQ(FloatAt(bytes, size_t(i) * 4), expected[i]) << i;
        EXPECT_EQ(mesh.mPositions, animated ? bytes : std::vector<uint8_t>()) << animated;
    }

    // Texture coordinates at a stride of 12.
    DeltaStreamHeader uv;
    // The first vertex comes from the header, so two vertices need a single entry. Its 1-bit
    // fields 1 and 0 stand for +1 and -1 at scale 1: (0.25, 0) becomes (1.25, -1).
    uv.mFirst[0] = 0.25f;
    DeltaRun uvRun{false, 0, 1.0f, 1, 1, {{0, 1, 0}}};
    const std::vector<uint8_t> uvFile = Concat(VertexBufferHeader(2, 12, 1, {{1, {0, 2, eVTypeFloat}}}),
                                               DeltaBlock(uv, DeltaBits(DeltaKind::eTexCoords, uv, {uvRun})));
    MetaStreamMemory uvIn(uvFile.data(), uvFile.size());
    Z6VertexBuffer texCoords;
    ASSERT_TRUE(texCoords.SerializeMembers(uvIn));
    ASSERT_TRUE(texCoords.SerializeTexCoordData(uvIn, 0, nullptr));
    const std::vector<uint8_t> uvBytes = LockedBytes(texCoords);
    EXPECT_EQ(FloatAt(uvBytes, 0), 0.25f);
    // The second vertex starts at 12, the vertex size, and not at 8, where tightly packed pairs
    // would put it.
    EXPECT_EQ(FloatAt(uvBytes, 12), 1.25f);
    EXPECT_EQ(FloatAt(uvBytes, 16), -1.0f);
}

TEST_F(RecordingBufferTest, HostileHeadersAndBlocksAreRefusedBeforeAnythingIsMade)
{
    const Z6VertexComponent position{0, 3, eVTypeFloat};
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    ByteWriter hugeBlock;
    hugeBlock.Put<uint32_t>(0x7FFFFFFF);
    // The first seven cases break a header limit; the last three have an acceptable header and
    // break against the length of their data. The offset 0xFFFFFFF0 would be -16 as a signed
    // number and seem to fit, so it has to be checked as unsigned.
    const std::vector<Case> cases = {
        {"negative count", VertexBufferHeader(-1, 12, 0, {{0, position}})},
        {"count past the limit", VertexBufferHeader(Z6VertexBuffer::kMaxVertexCount + 1, 12, 0, {{0, position}})},
        {"vertex size past the limit", VertexBufferHeader(4, 4096, 0, {{0, position}})},
        {"component past the vertex", VertexBufferHeader(4, 8, 0, {{0, position}})},
        {"offset past the vertex", VertexBufferHeader(4, 12, 0, {{0, {0xFFFFFFF0u, 1, eVTypeFloat}}})},
        {"element count 5", VertexBufferHeader(4, 32, 0, {{0, {0, 5, eVTypeFloat}}})},
        {"unknown type", VertexBufferHeader(4, 12, 0, {{0, {0, 3, 7}}})},
        {"raw data past the stream",
         Concat(VertexBufferHeader(1000, 12, 0, {{0, position}}), std::vector<uint8_t>(24))},
        {"compressed byte count past the stream",
         Concat(VertexBufferHeader(4, 12, 1, {{0, position}}), hugeBlock.mBytes)},
        {"more vertices than bits", Concat(VertexBufferHeader(100, 12, 1, {{0, position}}),
                                           [] {
                                               // Four bytes are 32 bits, and a position takes at
                                               // least its repeat bit, so 100 vertices cannot be in
                                               // there. The count can thus be refused before
                                               // decoding.
                                               ByteWriter w;
                                               w.PutBlock(std::vector<uint8_t>(4));
                                               return w.mBytes;
                                           }())},
    };
    for (const Case& c : cases) {
        MetaStreamMemory in(c.file.data(), c.file.size());
        Z6VertexBuffer buffer;
        std::vector<Vector3> positions;
        // The && stops at a refused header, so the data call never runs on members that were not
        // accepted.
        const bool read = buffer.SerializeMembers(in) && buffer.SerializePositionData(in, nullptr, positions);
        EXPECT_FALSE(read) << c.what;
        // The stream is marked as failed too, so a caller that checks it later also learns of the
        // refusal.
        EXPECT_TRUE(in.HasFailed()) << c.what;
        EXPECT_EQ(buffer.GetDeviceBuffer(), nullptr) << c.what;
    }

    // Texture-coordinate entries may take no bits, but every run takes its
    // header: 32 bits hold one run of at most 3 entries here.
    DeltaStreamHeader header;
    // Two bits of run length allow at most 3 entries. A run header takes at least 1 + 8 + 5 + 5 +
    // 2 = 21 bits, so 32 bits have no room for a second one, and the block can give at most the
    // first vertex and 3 more out of 100000.
    header.mRunBits = 2;
    const std::vector<uint8_t> file = Concat(VertexBufferHeader(100000, 8, 1, {{1, {0, 2, eVTypeFloat}}}),
                                             DeltaBlock(header, std::vector<uint8_t>(4)));
    MetaStreamMemory in(file.data(), file.size());
    Z6VertexBuffer texCoords;
    // The header itself is within the limits, so the refusal has to come from the data call.
    ASSERT_TRUE(texCoords.SerializeMembers(in));
    EXPECT_FALSE(texCoords.SerializeTexCoordData(in, 0, nullptr));
    EXPECT_TRUE(in.HasFailed());
    EXPECT_EQ(texCoords.GetDeviceBuffer(), nullptr);
}

// Runs each TEST_P of BufferDeviceTest on both devices, so what those tests expect has to hold for
// the recording device and for GL alike.
INSTANTIATE_TEST_SUITE_P(Devices, BufferDeviceTest, ::testing::Values(BufferDevice::eRecording, BufferDevice::eGL),
                         DeviceName);

// Text whose words change makes its buffers again each time: a device
// buffer of the same vertex size and use that holds the new count is kept
// (the counts are the new ones), one too small or of another kind is made
// anew, and one another resource shares is never refilled under it.
TEST_F(RecordingBufferTest, ABufferIsKeptWhenItHoldsTheNewCountAndIsNotShared)
{
    // Counts the traced lines that name the given call and takes them out of the trace, so a
    // second count starts from zero.
    auto made = [&](const char* call) {
        int count = 0;
        for (const std::string& line : Device().GetTrace().TakeLines())
            count += line.find(call) != std::string::npos;
        return count;
    };
    Z6VertexBuffer vertices;
    vertices.Create(8, 12, 1, 0);
    ASSERT_NE(vertices.GetDeviceBuffer(), nullptr);
    struct Case {
        const char* name;
        int32_t count, size, usage;
        int made;
    };
    // The order matters, as each case starts from the buffer the one before it left. Going back to
    // 8 vertices makes nothing because the kept buffer still has room for 8 after holding 4. Four
    // vertices of 16 bytes would fit in its 96 bytes, yet the other vertex size forces a new one.
    // Zero vertices makes nothing and leaves no device buffer.
    const Case cases[] = {
        {"fewer vertices", 4, 12, 0, 0},
        {"as many again", 8, 12, 0, 0},
        {"another vertex size", 4, 16, 0, 1},
        {"dynamic use", 4, 16, Z6VertexBuffer::kUsageDynamic, 1},
        {"more than it holds", 9, 16, Z6VertexBuffer::kUsageDynamic, 1},
        {"none", 0, 16, Z6VertexBuffer::kUsageDynamic, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device().GetTrace().Clear();
        vertices.Create(c.count, c.size, 2, c.usage);
        EXPECT_EQ(made("CreateVertexBuffer"), c.made);
        EXPECT_EQ(vertices.mNumVerts, c.count);
        EXPECT_EQ(vertices.mVertSize, c.size);
        EXPECT_EQ(vertices.mType, 2);
        EXPECT_EQ(vertices.GetDeviceBuffer() != nullptr, c.count > 0);
    }

    Z6IndexBuffer indices;
    indices.Create(12, Z6IndexBuffer::kFormat16, 0);
    // Drops the line of the first creation, so that the count below covers the second Create
    // alone.
    Device().GetTrace().Clear();
    indices.Create(6, Z6IndexBuffer::kFormat16, 0);
    EXPECT_EQ(made("CreateIndexBuffer"), 0);
    EXPECT_EQ(indices.mNumIndicies, 6);
    indices.Create(6, Z6IndexBuffer::kFormat32, 0);
    EXPECT_EQ(made("CreateIndexBuffer"), 1) << "another format";
    GfxIndexBuffer* const wide = indices.GetDeviceBuffer();
    {
        // Copying the resource shares its device buffer. Four indices would fit in the one made
        // for six, but refilling it would change what the copy sees, so the original gets a new
        // one and the copy keeps the old pointer.
        const Z6IndexBuffer sharing(indices);
        indices.Create(4, Z6IndexBuffer::kFormat32, 0);
        EXPECT_EQ(made("CreateIndexBuffer"), 1) << "shared: made anew";
        EXPECT_EQ(sharing.GetDeviceBuffer(), wide);
    }
}

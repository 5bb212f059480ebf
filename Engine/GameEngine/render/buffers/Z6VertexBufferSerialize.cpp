// Z6VertexBuffer: the stored header and the data blocks of mesh files.
#include <cstring>

#include "core/codec/BitBuffer.h"
#include "core/codec/DecodeVertexKeys.h"
#include "core/memory/TempBuffer.h"
#include "meta/MetaStream.h"
#include "render/buffers/AnimatedVertexOwner.h"
#include "render/buffers/VertexBitBlock.h"
#include "render/buffers/VertexDeltaStream.h"
#include "render/buffers/VertexElementCodec.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/device/RenderDevice.h"

namespace {

// Rounds up to a multiple of 4: 6 becomes 8, while 8 stays 8.
int32_t RoundUp4(uint32_t bytes)
{
    return int32_t((bytes + 3) & ~3u);
}

// A component a file may hold: a known type, 1 to 4 elements, inside the vertex.
bool ComponentFits(const Z6VertexComponent& component, int32_t vertexSize)
{
    if (component.mType < eVTypeNone || component.mType >= eVTypeCount)
        return false;
    // An empty slot passes whatever its offset and count say, since neither is used to reach
    // vertex data.
    if (component.mType == eVTypeNone)
        return true;
    // The offset is compared first so that the unsigned subtraction cannot wrap. In a 32-byte
    // vertex, a 12-byte component at offset 24 has only 8 bytes left and is refused.
    return component.mCount >= 1 && component.mCount <= 4 && component.mOffset <= uint32_t(vertexSize) &&
           GetVertexComponentSize(component) <= uint32_t(vertexSize) - component.mOffset;
}

// Decodes every stored component of one vertex and writes it in its new type.
void ConvertVertex(const std::array<Z6VertexComponent, kVertexSlotCount>& stored,
                   const std::array<Z6VertexComponent, kVertexSlotCount>& converted, const uint8_t* from, uint8_t* to,
                   float (*largest)[4])
{
    for (int slot = 0; slot < kVertexSlotCount; ++slot) {
        const Z6VertexComponent& old = stored[size_t(slot)];
        const Z6VertexComponent& now = converted[size_t(slot)];
        if (old.mType == eVTypeNone)
            continue;
        // An unchanged type needs no decoding, but its offset may have moved because another
        // component changed size.
        if (old.mType == now.mType) {
            std::memcpy(to + now.mOffset, from + old.mOffset, GetVertexComponentSize(old));
            continue;
        }
        // Elements the stored type lacks reach the encoder as 0.
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (old.mType == eVTypePacked3) {
            uint32_t word;
            std::memcpy(&word, from + old.mOffset, sizeof(word));
            VertexElementCodec::UnpackVector3(word, values);
        } else {
            VertexElementCodec::DecodeComponent(old, from, values, largest[slot]);
        }
        VertexElementCodec::EncodeComponent(now, values, largest[slot], to);
    }
}

} // namespace

// Reads into local copies and assigns the members only after every check has passed, so a refused
// header leaves the buffer as it was. No device buffer is made here; the data methods do that once
// the layout is known.
bool Z6VertexBuffer::SerializeMembers(MetaStream& stream)
{
    if (stream.IsWriting() && mUsage == kUsageDynamic)
        return false;
    int32_t header[5] = {mNumVerts, mVertSize, mType, int32_t(mFlags.mFlags), mUsage};
    if (stream.Serialize(header, sizeof(header)) != int(sizeof(header)))
        return false;
    std::array<Z6VertexComponent, kVertexSlotCount> components = mVertexComponents;
    stream.BeginBlock();
    for (Z6VertexComponent& component : components)
        stream.Serialize(&component, sizeof(component));
    stream.EndBlock();
    if (stream.IsWriting())
        return !stream.HasFailed();
    // Count and size can each be in range and still be too much together: 2^24 vertices of 1024
    // bytes make 2^34, past both kMaxBytes and 32 bits, hence the 64-bit product. At 1024 bytes,
    // at most 262144 vertices pass.
    const bool sane = !stream.HasFailed() && header[0] >= 0 && header[0] <= kMaxVertexCount && header[1] >= 0 &&
                      header[1] <= kMaxVertexSize && int64_t(header[0]) * header[1] <= kMaxBytes;
    bool fits = sane;
    // The && skips ComponentFits when the header is bad, so a negative vertex size is never cast
    // to unsigned there.
    for (const Z6VertexComponent& component : components)
        fits = fits && ComponentFits(component, header[1]);
    if (!fits) {
        stream.SetFailed();
        return false;
    }
    // The old device buffer matches the old layout, so it goes before the new values are stored.
    ReleaseBuffer();
    mNumVerts = header[0];
    mVertSize = header[1];
    mType = header[2];
    mFlags.mFlags = uint32_t(header[3]);
    // Dynamic buffers are refilled by their owner after a device reset; a
    // file's vertices have no other copy, so they stay static.
    mUsage = header[4] == kUsageDynamic ? 0 : header[4];
    mVertexComponents = components;
    return true;
}

bool Z6VertexBuffer::SerializeData(MetaStream& stream)
{
    if (mNumVerts <= 0 || mVertSize <= 0)
        return true;
    // mVertSize may change below, while the file's vertices keep this size; reading steps by one
    // and writing by the other.
    const int32_t storedSize = mVertSize;
    const int64_t bytes = int64_t(mNumVerts) * storedSize;
    if (stream.IsWriting()) {
        if (!Lock(true) || !mpData)
            return false;
        const bool written = stream.WriteData(mpData, int(bytes)) == int(bytes);
        Unlock();
        return written;
    }
    // Tested before any memory is requested, so a count larger than the block can supply costs
    // nothing.
    if (bytes > kMaxBytes || bytes > stream.GetBytesLeftInBlock()) {
        stream.SetFailed();
        return false;
    }
    // This snapshot keeps the file's layout. Offsets are compared against it while the members
    // shift, so the slots may change type in any order and their shifts add up.
    const std::array<Z6VertexComponent, kVertexSlotCount> stored = mVertexComponents;
    bool convert = false;
    for (int slot = 0; slot < kVertexSlotCount; ++slot) {
        const Z6VertexComponent& old = stored[size_t(slot)];
        const int32_t type = old.mType >= 0 && old.mType < eVTypeCount
                                 ? RenderDevice::State().mVertexComponentEncoding[old.mType]
                                 : int32_t(eVTypeNone);
        // An empty table (no device has chosen its encodings yet) keeps every type.
        if (type == old.mType || type == eVTypeNone)
            continue;
        Z6VertexComponent changed = old;
        changed.mType = type;
        // If a component at offset 0 goes from 12 bytes to 4, delta is -8: one stored at offset 12
        // moves to 4, and a 20-byte vertex becomes 12. Sizes are rounded to 4 first, so going from
        // 6 bytes to 8 moves nothing. The cast of a negative delta to unsigned wraps, and the
        // addition then subtracts correctly.
        const int32_t delta = RoundUp4(GetVertexComponentSize(changed)) - RoundUp4(GetVertexComponentSize(old));
        mVertexComponents[size_t(slot)].mType = type;
        for (int other = 0; other < kVertexSlotCount; ++other)
            if (stored[size_t(other)].mOffset > old.mOffset)
                mVertexComponents[size_t(other)].mOffset += uint32_t(delta);
        mVertSize += delta;
        convert = true;
    }
    // Components that overlap in the file can be pushed past the vertex by
    // the new layout; such a file is refused rather than written past.
    for (const Z6VertexComponent& component : mVertexComponents) {
        if (!ComponentFits(component, mVertSize) || int64_t(mNumVerts) * mVertSize > kMaxBytes) {
            stream.SetFailed();
            return false;
        }
    }
    // Must follow the layout loop, since it allocates with the converted vertex size. Create
    // returns true even when no device buffer could be made, so the Lock below is the real test.
    Create(mNumVerts, mVertSize, mType, mUsage);
    if (!Lock() || !mpData) {
        stream.SetFailed();
        return false;
    }
    bool read = false;
    if (!convert) {
        read = stream.ReadData(mpData, int(bytes)) == int(bytes);
    } else {
        // Stored and converted vertices can differ in size, so the file's bytes are read whole
        // into a copy and converted one vertex at a time.
        TempBuffer copy{size_t(bytes)};
        auto* from = static_cast<uint8_t*>(copy.GetBuffer());
        read = from && stream.ReadData(from, int(bytes)) == int(bytes);
        float largest[kVertexSlotCount][4];
        // One row of four scales per slot, starting at 1. The same row goes to the decoder and the
        // encoder, and is kept across all vertices.
        std::fill(&largest[0][0], &largest[0][0] + kVertexSlotCount * 4, 1.0f);
        for (int32_t i = 0; read && i < mNumVerts; ++i) {
            uint8_t* to = mpData + size_t(i) * size_t(mVertSize);
            // Clears padding and any bytes no component covers, which would otherwise hold
            // whatever the locked memory contained.
            std::memset(to, 0, size_t(mVertSize));
            ConvertVertex(stored, mVertexComponents, from + size_t(i) * size_t(storedSize), to, largest);
        }
    }
    // Runs after a short read too, so a failure does not leave the buffer locked.
    Unlock();
    return read;
}

bool Z6VertexBuffer::CheckStride(uint32_t floats) const
{
    // Three floats need a vertex of at least 12 bytes. Without this, reading or decoding them at
    // the last vertex would run past the end of the data.
    return mVertSize >= 0 && uint32_t(mVertSize) >= floats * sizeof(float);
}

bool Z6VertexBuffer::FillFrom(const uint8_t* data)
{
    if (!Lock() || !mpData)
        return false;
    // The source must hold mNumVerts times mVertSize bytes, laid out exactly like the buffer.
    std::memcpy(mpData, data, size_t(mNumVerts) * size_t(mVertSize));
    return Unlock();
}

// The mesh gets its data from ordinary memory, not from the locked buffer. A short read returns
// before `hand` runs, so the mesh never receives partial vertices. The callers' `hand`
// dereferences the mesh, so they check it first.
template <class Hand>
bool Z6VertexBuffer::ReadThroughCopy(MetaStream& stream, Hand hand)
{
    const int64_t bytes = int64_t(mNumVerts) * mVertSize;
    if (bytes > stream.GetBytesLeftInBlock()) {
        stream.SetFailed();
        return false;
    }
    Create(mNumVerts, mVertSize, mType, mUsage);
    TempBuffer copy{size_t(bytes)};
    auto* data = static_cast<uint8_t*>(copy.GetBuffer());
    if (!data || stream.ReadData(data, int(bytes)) != int(bytes))
        return false;
    hand(data);
    return FillFrom(data);
}

template <class T, class Append>
bool Z6VertexBuffer::AppendFirstFloats(std::vector<T>& out, Append append)
{
    if (mNumVerts <= 0)
        return true;
    // The element type sets the smallest stride: a Vector2 is two floats, so it needs 8 bytes per
    // vertex.
    if (!CheckStride(sizeof(T) / sizeof(float)) || !Lock(true) || !mpData)
        return false;
    // Appends without clearing, so entries already in `out` stay in front.
    for (int32_t i = 0; i < mNumVerts; ++i)
        out.push_back(append(mpData + size_t(i) * size_t(mVertSize)));
    return Unlock();
}

namespace {

Vector3 FirstThree(const uint8_t* vertex)
{
    // Copying through memcpy works whatever the alignment of the vertex bytes.
    float v[3];
    std::memcpy(v, vertex, sizeof(v));
    return Vector3(v[0], v[1], v[2]);
}

Vector2 FirstTwo(const uint8_t* vertex)
{
    float v[2];
    std::memcpy(v, vertex, sizeof(v));
    return Vector2(v[0], v[1]);
}

// Compressed blocks decode into a temporary copy when the mesh keeps its
// own, else straight into the locked buffer.
template <class Decode, class Hand>
bool DecodeInto(Z6VertexBuffer& buffer, AnimatedVertexOwner* mesh, Decode decode, Hand hand)
{
    // Also runs for zero vertices, where it releases any device buffer left from before.
    buffer.Create(buffer.mNumVerts, buffer.mVertSize, buffer.mType, buffer.mUsage);
    if (buffer.mNumVerts <= 0)
        return true;
    const size_t bytes = size_t(buffer.mNumVerts) * size_t(buffer.mVertSize);
    if (mesh && mesh->GetAnimatedVertexCount() > 0) {
        TempBuffer copy(bytes);
        auto* data = static_cast<uint8_t*>(copy.GetBuffer());
        if (!data)
            return false;
        // The decoder may not fill all of a wide vertex; zeroing gives the gaps a fixed value.
        std::memset(data, 0, bytes);
        // A failed decode stops before the mesh or the device buffer has been touched.
        if (!decode(data))
            return false;
        hand(data);
        if (!buffer.Lock() || !buffer.GetLockedData())
            return false;
        std::memcpy(buffer.GetLockedData(), data, bytes);
        return buffer.Unlock();
    }
    if (!buffer.Lock() || !buffer.GetLockedData())
        return false;
    // Here the decoder writes straight into the buffer, so a failure can leave it partly filled;
    // it is unlocked either way and the caller sees false.
    const bool decoded = decode(buffer.GetLockedData());
    buffer.Unlock();
    return decoded;
}

} // namespace

bool Z6VertexBuffer::SerializePositionData(MetaStream& stream, AnimatedVertexOwner* mesh,
                                           std::vector<Vector3>& positions)
{
    // Uses `mesh` without a null test; both paths that call it first check that the mesh exists
    // and has animated vertices.
    const auto hand = [&](const uint8_t* data) {
        mesh->SetAnimatedPositions(data, uint32_t(mNumVerts), uint32_t(mVertSize));
    };
    if (IsCompressed()) {
        if (stream.IsWriting())
            return false;
        std::vector<uint8_t> bytes;
        if (!VertexBitBlock::Read(stream, bytes))
            return false;
        // Every vertex takes at least its repeat bit.
        if (!CheckStride(3) || uint64_t(mNumVerts) > uint64_t(bytes.size()) * 8) {
            // A block of 100 bytes has 800 bits, so a header that claims 801 vertices is refused
            // before a buffer is made.
            stream.SetFailed();
            return false;
        }
        return DecodeInto(
            *this, mesh,
            [&](uint8_t* out) {
                BitBuffer bits;
                bits.SetBuffer(bytes.data(), uint32_t(bytes.size()));
                return DecodeVertexKeys(out, uint32_t(mNumVerts), uint32_t(mVertSize), bits);
            },
            hand);
    }
    // The positions are collected first, and that step ends its own lock before SerializeData
    // takes another.
    if (stream.IsWriting())
        return AppendFirstFloats(positions, FirstThree) && SerializeData(stream);
    // This path skips SerializeData's type conversion: the mesh and the device buffer both get the
    // vertex bytes exactly as stored.
    if (mesh && mesh->GetAnimatedVertexCount() > 0)
        return CheckStride(3) && ReadThroughCopy(stream, hand);
    return SerializeData(stream);
}

// `floats` is how many floats per vertex the decoder will write, checked against the stride.
// `bitPerEntry` selects the block's vertex limit: true for normals and weights, false for texture
// coordinates.
bool Z6VertexBuffer::ReadDeltaBlock(MetaStream& stream, VertexDeltaStream& block, uint32_t floats, bool bitPerEntry)
{
    // Compressed buffers are read-only.
    if (stream.IsWriting() || !block.Read(stream))
        return false;
    if (!CheckStride(floats) || uint64_t(mNumVerts) > block.MaxVertices(bitPerEntry)) {
        stream.SetFailed();
        return false;
    }
    return true;
}

bool Z6VertexBuffer::SerializeNormalData(MetaStream& stream, AnimatedVertexOwner* mesh,
                                         const std::vector<Vector2>& referenceAngles, std::vector<Vector3>* normals)
{
    const auto hand = [&](const uint8_t* data) {
        mesh->SetAnimatedNormals(data, uint32_t(mNumVerts), uint32_t(mVertSize));
    };
    if (IsCompressed()) {
        VertexDeltaStream block;
        if (!ReadDeltaBlock(stream, block, 3, true))
            return false;
        static_assert(sizeof(Vector2) == 2 * sizeof(float));
        // Taking element 0 of an empty vector is undefined, so no angles means a null pointer with
        // a count of 0. The assert above lets the pairs be passed as one flat run of floats.
        const float* reference = referenceAngles.empty() ? nullptr : &referenceAngles[0].x;
        return DecodeInto(
            *this, mesh,
            [&](uint8_t* out) {
                return DecodeNormalStream(block, uint32_t(mNumVerts), reference, uint32_t(referenceAngles.size()), out,
                                          uint32_t(mVertSize));
            },
            hand);
    }
    if (stream.IsWriting())
        return (!normals || AppendFirstFloats(*normals, FirstThree)) && SerializeData(stream);
    // On reading, `normals` is not filled; a non-null pointer only allows the mesh to receive its
    // copy. With null, the data goes straight to the buffer.
    if (normals && mesh && mesh->GetAnimatedVertexCount() > 0)
        return CheckStride(3) && ReadThroughCopy(stream, hand);
    return SerializeData(stream);
}

bool Z6VertexBuffer::SerializeTexCoordData(MetaStream& stream, int /*unused*/, std::vector<Vector2>* texCoords)
{
    if (IsCompressed()) {
        VertexDeltaStream block;
        if (!ReadDeltaBlock(stream, block, 2, false))
            return false;
        // With a null mesh, DecodeInto always decodes into the locked buffer, so the empty last
        // function is never called.
        return DecodeInto(
            *this, nullptr,
            [&](uint8_t* out) { return DecodeTexCoordStream(block, uint32_t(mNumVerts), out, uint32_t(mVertSize)); },
            [](const uint8_t*) {});
    }
    if (stream.IsWriting())
        return (!texCoords || AppendFirstFloats(*texCoords, FirstTwo)) && SerializeData(stream);
    return SerializeData(stream);
}

// Weights have no mesh copy or output list, so uncompressed data goes through SerializeData both
// ways. Writing the compressed form fails in ReadDeltaBlock.
bool Z6VertexBuffer::SerializeWeightData(MetaStream& stream)
{
    if (IsCompressed()) {
        VertexDeltaStream block;
        if (!ReadDeltaBlock(stream, block, 3, true))
            return false;
        return DecodeInto(
            *this, nullptr,
            [&](uint8_t* out) { return DecodeWeightStream(block, uint32_t(mNumVerts), out, uint32_t(mVertSize)); },
            [](const uint8_t*) {});
    }
    return SerializeData(stream);
}

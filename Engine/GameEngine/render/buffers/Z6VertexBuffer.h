#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "meta/Flags.h"
#include "render/buffers/Z6VertexComponent.h"
#include "render/resources/Z6RenderResource.h"

class AnimatedVertexOwner;
class GfxVertexBuffer;
class MetaStream;
struct VertexDeltaStream;

// One device vertex buffer and the description of the up to 13 components
// its vertices hold. The engine keeps most components in buffers of their
// own; a buffer may also interleave several. Main thread only.
class Z6VertexBuffer : public Z6RenderResource {
public:
    // mFlags: the data is stored compressed in files.
    static constexpr uint32_t kFlagCompressed = 1;
    // mUsage: refilled often (default pool, write-only, discarded on each lock).
    static constexpr int32_t kUsageDynamic = 1;
    // Counts and sizes a file may give: more is refused before anything is made.
    static constexpr int32_t kMaxVertexCount = 1 << 24;
    static constexpr int32_t kMaxVertexSize = 1024;
    static constexpr int64_t kMaxBytes = int64_t(256) << 20;
    // Device buffer creation: attempts in all while memory is freed.
    static constexpr int kCreateAttempts = 3;

    Z6VertexBuffer();
    ~Z6VertexBuffer() override;
    Z6VertexBuffer(const Z6VertexBuffer&) = delete;
    Z6VertexBuffer& operator=(const Z6VertexBuffer&) = delete;

    // Dynamic buffers lose their device buffer; the next Lock makes it again.
    void ReleaseDeviceObjects() override;

    // Stores the four values and makes the device buffer. True.
    bool Create(int32_t vertexCount, int32_t vertexSize, int32_t type, int32_t usage);
    // Makes the device buffer when there is none and there are vertices,
    // retrying while the allocation report frees memory.
    void EnsureCreated();
    // Stores the slot's record; its byte size.
    uint32_t SetVertexComponent(int slot, uint32_t offset, uint32_t count, int32_t type);
    const Z6VertexComponent& GetVertexComponent(int slot) const { return mVertexComponents[size_t(slot)]; }

    // Locks the whole buffer (read-only when asked, discarding when dynamic).
    // True at once when locked already or without vertices; false without a
    // device buffer.
    bool Lock(bool readOnly = false);
    // True when the buffer is no longer locked.
    bool Unlock();
    bool IsLocked() const { return mbLocked; }
    uint8_t* GetLockedData() const { return mpData; }
    void SetVertex(int index, const void* data);
    // Copies `count` vertices of `sourceStride` bytes into `target` at
    // `targetOffset` in each of its vertices, `targetStride` apart.
    static void CopyStrided(const void* source, uint32_t sourceStride, Z6VertexBuffer& target, uint32_t targetOffset,
                            uint32_t targetStride, uint32_t count);
    bool IsCompressed() const { return mFlags.Test(kFlagCompressed); }
    // The slot's elements of the first min(count, maxCount) vertices as
    // floats, `stride` floats apart (the component's element count); false
    // when the slot is empty or the buffer cannot be read.
    bool ReadComponent(std::vector<float>& out, uint32_t& stride, uint32_t maxCount, int slot);

    // ---- files ----
    // The stored header: the five members, then the 13 component records in
    // a block. Reading checks every value before anything is made: false,
    // stream failed, for counts, sizes, types or offsets out of range.
    // Writing a dynamic buffer is refused; reading one gives a static one.
    bool SerializeMembers(MetaStream& stream);
    // The raw vertex data, converted on reading to the types this device
    // takes (sVertexComponentEncoding).
    bool SerializeData(MetaStream& stream);
    // Positions: `positions` gets them when writing.
    bool SerializePositionData(MetaStream& stream, AnimatedVertexOwner* mesh, std::vector<Vector3>& positions);
    // Normals; `referenceAngles` (two per vertex) are the bases of the
    // compressed form.
    bool SerializeNormalData(MetaStream& stream, AnimatedVertexOwner* mesh, const std::vector<Vector2>& referenceAngles,
                             std::vector<Vector3>* normals);
    bool SerializeTexCoordData(MetaStream& stream, int unused, std::vector<Vector2>* texCoords);
    bool SerializeWeightData(MetaStream& stream);

    int32_t mNumVerts = 0;
    int32_t mVertSize = 0;
    // The owner's tag of what the buffer holds; never interpreted here.
    int32_t mType = 0;
    Flags mFlags;
    int32_t mUsage = 0;
    std::array<Z6VertexComponent, kVertexSlotCount> mVertexComponents{};
    // Scales of packed texture coordinates.
    float mComponentScales[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    GfxVertexBuffer* GetDeviceBuffer() const { return mpBuffer; }

private:
    void ReleaseBuffer();
    bool CheckStride(uint32_t floats) const;
    // The block of a compressed delta form, its vertex count checked against
    // what its bits can hold; false (nothing read) when writing.
    bool ReadDeltaBlock(MetaStream& stream, VertexDeltaStream& block, uint32_t floats, bool bitPerEntry);
    // Reads count x size bytes into a temporary copy, hands it to the mesh
    // through `hand` and copies it into the buffer.
    template <class Hand>
    bool ReadThroughCopy(MetaStream& stream, Hand hand);
    bool FillFrom(const uint8_t* data);
    template <class T, class Append>
    bool AppendFirstFloats(std::vector<T>& out, Append append);

    GfxVertexBuffer* mpBuffer = nullptr;
    bool mbLocked = false;
    uint8_t* mpData = nullptr;
};

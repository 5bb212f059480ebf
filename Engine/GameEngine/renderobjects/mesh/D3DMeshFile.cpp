// The mesh file: the members, then the index and vertex buffer sections the
// flags announce.
#include <algorithm>
#include <cstring>

#include "core/console/ConsoleBase.h"
#include "core/memory/TempHeap.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/mesh/MeshLoadAlloc.h"
#include "resource/ObjCacheMgr.h"

namespace {

// Locks a buffer read-only for the scope; null data when it cannot be read.
class ReadLock {
public:
    explicit ReadLock(Z6VertexBuffer* buffer) : mpBuffer(buffer)
    {
        // The data pointer is taken only after the lock succeeds, so a null buffer and a failed
        // lock look the same to the caller.
        if (mpBuffer && mpBuffer->Lock(true))
            mpData = mpBuffer->GetLockedData();
    }
    ~ReadLock()
    {
        if (mpBuffer)
            mpBuffer->Unlock();
    }
    // A copy would unlock the same buffer a second time.
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

    const uint8_t* Data() const { return mpData; }
    // Reads through the buffer pointer, so ask for the stride only once Data() has proved
    // non-null; the callers below test in that order.
    uint32_t Stride() const { return uint32_t(mpBuffer->mVertSize); }

private:
    Z6VertexBuffer* mpBuffer;
    const uint8_t* mpData = nullptr;
};

// The 16-bit indices for the frames, in mesh-load scratch; null when the
// buffer has none.
const uint16_t* ScratchIndices(Z6IndexBuffer* indices)
{
    // Only a non-empty 16-bit buffer qualifies. The lock is tried last, so the earlier refusals
    // leave nothing to unlock.
    if (!indices || indices->mFormat != Z6IndexBuffer::kFormat16 || indices->mNumIndicies <= 0 || !indices->Lock())
        return nullptr;
    // The caller does not free this copy: D3DMesh::Serialize releases all mesh-load scratch after
    // the last section. Two bytes per index, so 300 indices take 600 bytes.
    auto* copy = static_cast<uint16_t*>(MeshLoadAlloc(size_t(indices->mNumIndicies) * 2));
    if (copy)
        for (int i = 0; i < indices->mNumIndicies; ++i)
            copy[i] = uint16_t(indices->GetIndex(i));
    indices->Unlock();
    return copy;
}

} // namespace

// Reports the reason with the mesh and file names, marks the stream as failed, and returns false
// so that callers can return the call directly. It serves failed writes as well as reads.
bool D3DMesh::ReadFailed(MetaStream& stream, const char* reason)
{
    ConsolePrintf(0, "Render", "Mesh \"%s\" in \"%s\": %s.\n", mName.c_str(), stream.GetFileName().c_str(), reason);
    stream.SetFailed();
    return false;
}

// Reached only when the index flag is set. When writing, Serialize has just set that flag from the
// buffer's presence, so the pointer is not null here.
bool D3DMesh::SerializeIndexSection(MetaStream& stream)
{
    if (stream.IsReading())
        CreateIndexBuffer();
    else if (mpIndexBuffer->mFlags.Test(Z6IndexBuffer::kFlagCompressed))
        return ReadFailed(stream, "its index buffer is compressed and cannot be written");
    if (!mpIndexBuffer->SerializeMembers(stream))
        return ReadFailed(stream, "its index buffer has an unknown format or a bad count");
    if (!mpIndexBuffer->SerializeIndexData(stream) || stream.HasFailed())
        return ReadFailed(stream, "its index data is cut short or damaged");
    return true;
}

// Reads or writes one slot's buffer: first its members, then its data by the method that suits the
// slot. The three vectors belong to Serialize and live across the sections, so one section can
// leave its decoded values for a later one.
bool D3DMesh::SerializeVertexSection(MetaStream& stream, VertexBufferSlot slot, std::vector<Vector3>& positions,
                                     std::vector<Vector3>& normals, std::vector<Vector2>& texCoords)
{
    const bool reading = stream.IsReading();
    // Writing relies on the slot's flag having been set only for an existing buffer.
    Z6VertexBuffer& buffer = reading ? CreateVertexBuffer(slot) : *mpVertexBuffers[slot];
    if (!reading && buffer.IsCompressed())
        return ReadFailed(stream, "a vertex buffer is compressed and cannot be written");
    if (!buffer.SerializeMembers(stream))
        return ReadFailed(stream, reading ? "a vertex buffer has a bad count, size or component"
                                          : "a dynamic vertex buffer cannot be written");
    // The slot table's kind, where it has one, replaces whatever type the file gave.
    if (reading && kSlots[slot].mKind >= 0)
        buffer.mType = kSlots[slot].mKind;

    bool ok = true;
    switch (slot) {
    case ePosition:
        // The animated count came in with the mesh members and can only be checked now that the
        // number of positions is known. A count equal to the number of vertices passes.
        if (reading && (mAnimatedVertexCount < 0 || mAnimatedVertexCount > buffer.mNumVerts))
            return ReadFailed(stream, "its animated-vertex count is past its vertices");
        ok = buffer.SerializePositionData(stream, this, positions);
        break;
    case eNormal:
    case eTangent: {
        // Normals and tangents lean on the position buffer, so positions must have come through
        // earlier; without them the count is zero and no frames are computed.
        Z6VertexBuffer* positionBuffer = GetVertexBuffer(ePosition);
        const int count = positionBuffer ? positionBuffer->mNumVerts : 0;
        // Angles stay at zero for vertices whose frame cannot be computed, and decoding still goes
        // ahead with them.
        std::vector<Vector2> angles(size_t(count), Vector2(0.0f, 0.0f));
        // Compressed buffers were refused for writing above, so this block runs only on reading.
        if (buffer.IsCompressed() && count > 0) {
            // The angles hold one entry per position, so a different vertex count would take the
            // frame code outside the array.
            if (count != GetVertexCount() || count > buffer.mNumVerts)
                return ReadFailed(stream, "its compressed normals do not match its positions");
            // A null copy is paired with an index count of zero, so the frame code gets no indices
            // to follow.
            const uint16_t* indices = ScratchIndices(mpIndexBuffer.get());
            const int32_t indexCount = indices ? mpIndexBuffer->mNumIndicies : 0;
            ReadLock position(positionBuffer);
            // Normal frames need positions alone, while tangent frames need the normals and first
            // texture coordinates too, already read into their buffers. A position or normal takes
            // 12 bytes, three floats, and a texture coordinate 8, so a smaller stride cannot hold
            // one.
            if (slot == eNormal) {
                if (position.Data() && position.Stride() >= 12)
                    ComputeNormalFrames(position.Data(), position.Stride(), indices, indexCount, angles.data());
            } else {
                ReadLock normal(GetVertexBuffer(eNormal));
                ReadLock uv(GetVertexBuffer(eUV0));
                const bool usable = position.Data() && normal.Data() && uv.Data() && position.Stride() >= 12 &&
                                    normal.Stride() >= 12 && uv.Stride() >= 8 &&
                                    GetVertexBuffer(eNormal)->mNumVerts >= count &&
                                    GetVertexBuffer(eUV0)->mNumVerts >= count;
                if (usable)
                    ComputeTangentFrames(position.Data(), position.Stride(), normal.Data(), normal.Stride(), uv.Data(),
                                         uv.Stride(), indices, indexCount, angles.data());
            }
        }
        // Only the normal section passes the mesh and collects its normals; a tangent section
        // passes null for both.
        ok = buffer.SerializeNormalData(stream, slot == eNormal ? this : nullptr, angles,
                                        slot == eNormal ? &normals : nullptr);
        break;
    }
    case eBlendWeight: ok = buffer.SerializeWeightData(stream); break;
    // Only the first texture coordinate set is collected; the other three are passed no vector.
    case eUV0: ok = buffer.SerializeTexCoordData(stream, 0, &texCoords); break;
    case eUV1:
    case eUV2:
    case eUV3: ok = buffer.SerializeTexCoordData(stream, 0, nullptr); break;
    default: ok = buffer.SerializeData(stream); break;
    }
    if (!ok || stream.HasFailed())
        return ReadFailed(stream,
                          reading ? "its vertex data is cut short or damaged" : "its vertex data cannot be written");
    return true;
}

// Checks after a read that the counts and indices in the file agree with each other, so that
// drawing can use them without testing again. The first mismatch fails the load.
bool D3DMesh::CheckLoaded(MetaStream& stream)
{
    const int vertexCount = GetVertexCount();
    for (int slot = 0; slot < eVertexBufferSlots; ++slot) {
        const Z6VertexBuffer* buffer = mpVertexBuffers[slot].get();
        const SlotInfo& info = kSlots[slot];
        if (!buffer || info.mComponent < 0)
            continue;
        // The least bytes a vertex must have for the slot's component: three floats need 12, four
        // bytes need 4. A wider vertex is accepted.
        const uint32_t size = info.mCount * (info.mType == eVTypeU8 ? 1u : 4u);
        if (buffer->mNumVerts > 0 && uint32_t(buffer->mVertSize) < size)
            return ReadFailed(stream, "a vertex buffer is narrower than what it holds");
    }
    const int32_t indexCount = mpIndexBuffer ? mpIndexBuffer->mNumIndicies : 0;
    if (mpIndexBuffer && indexCount > 0 && mpIndexBuffer->Lock()) {
        bool inside = true;
        for (int i = 0; i < indexCount && inside; ++i)
            inside = mpIndexBuffer->GetIndex(i) < uint32_t(vertexCount);
        mpIndexBuffer->Unlock();
        if (!inside)
            return ReadFailed(stream, "an index is past its vertices");
    }
    for (int s = 0; s < mTriangleSets.GetSize(); ++s) {
        const TriangleSet& set = mTriangleSets[s];
        // Worked out in 64 bits so a huge primitive count cannot overflow. A start of 30 with 20
        // triangles ends at 90 and needs at least 90 indices. Without an index buffer only an
        // empty set starting at 0 passes.
        const int64_t end = int64_t(set.mStartIndex) + 3 * int64_t(set.mNumPrimitives);
        if (set.mStartIndex < 0 || set.mNumPrimitives < 0 || end > indexCount)
            return ReadFailed(stream, "a triangle set's range is outside its index buffer");
        const struct {
            int32_t mIndex;
            int mSize;
        } textures[] = {{set.mDiffuseTextureIndex, mDiffuseTextures.GetSize()},
                        {set.mLightMapTextureIndex, mLightmapTextures.GetSize()},
                        {set.mDetailTextureIndex, mDetailTextures.GetSize()},
                        {set.mDetailBumpTextureIndex, mDetailBumpTextures.GetSize()},
                        {set.mNormalTextureIndex, mBumpmapTextures.GetSize()},
                        {set.mEnvTextureIndex, mEnvironmentTextures.GetSize()},
                        {set.mSpecularTextureIndex, mSpecularTextures.GetSize()},
                        {set.mSSSTextureIndex, mSSSTextures.GetSize()}};
        // An index of -1 means no texture, so a table of four accepts -1 to 3 and an empty table
        // accepts only -1.
        for (const auto& texture : textures)
            if (texture.mIndex < -1 || texture.mIndex >= texture.mSize)
                return ReadFailed(stream, "a triangle set names a texture the mesh does not have");
        if (set.mBonePaletteIndex < -1 || set.mBonePaletteIndex >= mBonePalettes.GetSize())
            return ReadFailed(stream, "a triangle set names a bone palette the mesh does not have");
    }
    for (int v = 0; v < mVertexAnimations.GetSize(); ++v) {
        const VertexAnimation& animation = mVertexAnimations[v];
        // The start is widened before adding, so the sum cannot overflow. A run starting at 100
        // with 50 vertices needs at least 150.
        if (animation.mStartIndex < 0 || animation.mNumVertices < 0 ||
            int64_t(animation.mStartIndex) + animation.mNumVertices > vertexCount)
            return ReadFailed(stream, "a vertex animation runs past its vertices");
    }
    return true;
}

// Only warns: a palette over the limit still loads, and a line for each one names its position and
// length.
void D3DMesh::ReportLongPalettes(MetaStream& stream) const
{
    // Rigid sets take one bone each, whatever the palette's length.
    if (mFlags.Test(eFlagRigidSkinning))
        return;
    // The effects the build makes are of shader platform kind 0.
    const int limit = GetShaderParameterCount(0);
    for (int p = 0; p < mBonePalettes.GetSize(); ++p)
        if (mBonePalettes[p].GetSize() > limit)
            ConsolePrintf(0, "Render",
                          "Mesh \"%s\" in \"%s\": bone palette %d has %d bones; skinning takes its first %d.\n",
                          mName.c_str(), stream.GetFileName().c_str(), p, mBonePalettes[p].GetSize(), limit);
}

// Reads or writes the whole mesh. The members go first because they carry the flags that tell
// which buffer sections follow. After a read come the consistency checks, then the effects and
// properties, which are built only for a mesh that passed.
bool D3DMesh::Serialize(MetaStream& stream)
{
    const bool reading = stream.IsReading();
    if (!reading) {
        mVersion = kFileVersion;
        // The buffer bits are rebuilt from the buffers actually held, so a stale bit cannot
        // announce a section that has no buffer. The other bits are kept.
        uint32_t flags = mFlags.mFlags & ~uint32_t(eBufferFlags);
        if (mpIndexBuffer)
            flags |= eFlagIndexBuffer;
        for (int slot = 0; slot < eVertexBufferSlots; ++slot)
            if (mpVertexBuffers[slot])
                flags |= kSlots[slot].mFlag;
        mFlags.mFlags = flags;
    } else {
        // Old buffers go first, so reading into a used mesh cannot leave one the new file does not
        // mention.
        mpIndexBuffer.reset();
        for (auto& buffer : mpVertexBuffers)
            buffer.reset();
    }
    ::MetaOperation_Serialize(this, GetMetaClassDescription<D3DMesh>(), nullptr, &stream);
    if (stream.HasFailed())
        return ReadFailed(stream, reading ? "its members are cut short or damaged" : "its members cannot be written");
    const BoundingBox& box = mBoundingBox;
    // The extents span at least -0.5 to 0.5. A box from (-2, 0, -1) to (3, 1, 1) gives -2 and 3,
    // while a tiny box at the origin gives -0.5 and 0.5.
    mLowExtent = std::min({box.mMin.x, box.mMin.y, box.mMin.z, -0.5f});
    mHighExtent = std::max({box.mMax.x, box.mMax.y, box.mMax.z, 0.5f});
    // Done before the effects are chosen, because the deformable flag decides whether a set gets
    // the skinning feature.
    if (mFlags.Test(eFlagBlendWeight))
        mbDeformable = true;

    const uint32_t mark = TempHeap::GetMark();
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> texCoords;
    bool ok = !mFlags.Test(eFlagIndexBuffer) || SerializeIndexSection(stream);
    // Slots go in the order of the slot enumeration, which is therefore the order of the sections
    // in the file. The loop stops at the first failure, since the stream position means nothing
    // after it.
    for (int slot = 0; ok && slot < eVertexBufferSlots; ++slot) {
        if (!mFlags.Test(kSlots[slot].mFlag))
            continue;
        // Sections whose support is off are neither read nor written.
        if ((slot == eVertexAlpha && !mbVertexAlphaSupport) ||
            (slot == eSmoothNormal && !mbMeshHasSmoothNormalsSupport))
            continue;
        ok = SerializeVertexSection(stream, VertexBufferSlot(slot), positions, normals, texCoords);
    }
    // Scratch memory is released before the result is tested, so a failed section gives it back
    // too.
    TempHeap::SetMark(mark);
    MeshLoadFreeAll();
    if (!ok)
        return false;
    if (!reading)
        return !stream.HasFailed();

    DeclareComponents();
    if (!CheckLoaded(stream))
        return false;
    ReportLongPalettes(stream);
    if (ObjCacheMgr* cache = ObjCacheMgr::GetGlobal())
        cache->UpdateLoadProgress();
    // At the load's quality level of "none", so the first RefreshEffects
    // chooses again at the real level.
    for (TriangleSet& set : mTriangleSets)
        SelectTriangleSetEffects(set);
    CreateMeshProperties();
    return true;
}

// Entry point installed in the type description. A null mesh or stream fails at once.
MetaOpResult D3DMesh::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                              void* pUserData)
{
    auto* mesh = static_cast<D3DMesh*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!mesh || !stream)
        return eMetaOp_Fail;
    // A bad file fails the load rather than leaving a half-made mesh drawable.
    return mesh->Serialize(*stream) ? eMetaOp_Succeed : eMetaOp_Fail;
}

/*
 * Holds the run-time side of a mesh resource: creating and sharing its buffers, finding the buffer
 * that carries a vertex component, editing per-vertex alpha, and deriving normals and tangents
 * from triangles. Component lookups depend on what each buffer declares, so a dedicated buffer
 * must have its component declared before it can be found. The geometry passes take raw position
 * pointers from the caller, walk the triangle sets through one bounds-checked visitor, add a
 * vector per face to its three corners and then turn the sums into directions. GetVertexCount
 * sizes their results, so input and output arrays must cover that many vertices. Copies of a mesh
 * share its buffers, so a write into a buffer shows in each copy that holds it.
 */
#include "renderobjects/mesh/D3DMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "meta/GetMetaClassDescription.h"

// Indexed by VertexBufferSlot, so the rows must stay in the enum's order. The component column and
// kComponentSlot below are inverses and have to change together: eUV1 declares component 9, and
// entry 9 there is eUV1. Both combined slots and eUV3 have component -1, which makes
// DeclareComponents pass over them.
const D3DMesh::SlotInfo D3DMesh::kSlots[eVertexBufferSlots] = {
    {eFlagPosition, 1, 0, 3, eVTypeFloat},     {eFlagNormal, 2, 2, 3, eVTypeFloat},
    {eFlagBlendWeight, 4, 3, 3, eVTypeFloat},  {eFlagBlendIndex, 5, 4, 4, eVTypeU8},
    {eFlagUV0, 3, 1, 2, eVTypeFloat},          {eFlagUV1, 3, 9, 2, eVTypeFloat},
    {eFlagUV2, 3, 10, 2, eVTypeFloat},         {eFlagUV3, 3, -1, 0, eVTypeNone},
    {eFlagTangent, 2, 7, 3, eVTypeFloat},      {eFlagVertexAlpha, 6, 5, 1, eVTypeFloat},
    {eFlagSmoothNormal, 2, 8, 3, eVTypeFloat}, {eFlagCombined, -1, -1, 0, eVTypeNone},
    {eFlagCombinedSys, -1, -1, 0, eVTypeNone},
};

namespace {

// The dedicated buffer of each vertex component (0 to 10; -1: none).
constexpr int kComponentSlot[11] = {D3DMesh::ePosition,
                                    D3DMesh::eUV0,
                                    D3DMesh::eNormal,
                                    D3DMesh::eBlendWeight,
                                    D3DMesh::eBlendIndex,
                                    D3DMesh::eVertexAlpha,
                                    -1,
                                    D3DMesh::eTangent,
                                    D3DMesh::eSmoothNormal,
                                    D3DMesh::eUV1,
                                    D3DMesh::eUV2};

// A null buffer declares nothing, so callers can pass an empty slot directly.
bool Declares(const Z6VertexBuffer* buffer, int component)
{
    return buffer && buffer->GetVertexComponent(component).mType != eVTypeNone;
}

// Copies the bytes out because a vertex at an arbitrary stride need not be aligned for float
// access. Nothing is checked here: the caller guarantees 12 readable bytes at i * stride.
Vector3 ReadVector3(const uint8_t* base, uint32_t stride, int i)
{
    float v[3];
    std::memcpy(v, base + size_t(i) * stride, sizeof(v));
    return Vector3(v[0], v[1], v[2]);
}

// Returns a vector shorter than 1e-20 unchanged instead of dividing by zero or nearly zero. A zero
// sum or a collapsed triangle therefore stays a zero vector and does not turn into NaN.
Vector3 NormalizedIfLong(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length >= 1e-20f ? Vector3(v.x / length, v.y / length, v.z / length) : v;
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The direction follows the winding: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). The result has unit
// length whatever the triangle's area, so small and large faces weigh the same in the sums built
// from it. A triangle with no area gives zero and adds nothing.
Vector3 FaceNormal(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    return NormalizedIfLong(Cross(p0 - p1, p0 - p2));
}

} // namespace

D3DMesh::D3DMesh() = default;

// Lists the members by hand, so a new member must be added here or copies start with its default.
// mDestroyCallbacks is left out: listeners registered on the source are not told when a copy goes
// away.
D3DMesh::D3DMesh(const D3DMesh& other)
    : AnimatedVertexOwner(other), mName(other.mName), mVersion(other.mVersion), mbDeformable(other.mbDeformable),
      mbManualSort(other.mbManualSort), mBoundingBox(other.mBoundingBox), mBoundingSphere(other.mBoundingSphere),
      mTriangleSets(other.mTriangleSets), mVertexAnimations(other.mVertexAnimations),
      mBonePalettes(other.mBonePalettes), mSkinningData(other.mSkinningData), mBoneData(other.mBoneData),
      mbLightmaps(other.mbLightmaps), mbLowQualityRender(other.mbLowQualityRender),
      mbVertexAlphaSupport(other.mbVertexAlphaSupport), mbMeshHasVertexAlpha(other.mbMeshHasVertexAlpha),
      mTriangleStripState(other.mTriangleStripState),
      mbMeshHasSmoothNormalsSupport(other.mbMeshHasSmoothNormalsSupport),
      mAnimatedVertexCount(other.mAnimatedVertexCount), mFlags(other.mFlags), mDiffuseTextures(other.mDiffuseTextures),
      mDetailTextures(other.mDetailTextures), mDetailBumpTextures(other.mDetailBumpTextures),
      mLightmapTextures(other.mLightmapTextures), mBumpmapTextures(other.mBumpmapTextures),
      mEnvironmentTextures(other.mEnvironmentTextures), mSpecularTextures(other.mSpecularTextures),
      mSSSTextures(other.mSSSTextures), mbToonRendering(other.mbToonRendering), mbToonLighting(other.mbToonLighting),
      mToonOutlineSize(other.mToonOutlineSize), mToonMaxZConstOutlineSize(other.mToonMaxZConstOutlineSize),
      mToonMinZConstOutlineSize(other.mToonMinZConstOutlineSize), mDiffuseScale(other.mDiffuseScale),
      mLightMapScale(other.mLightMapScale), mDetailScale(other.mDetailScale),
      mToolAnimatedVertexEntries(other.mToolAnimatedVertexEntries),
      mToolAnimatedVertexGroupEntries(other.mToolAnimatedVertexGroupEntries), mToolProps(other.mToolProps),
      mpIndexBuffer(other.mpIndexBuffer), mAnimatedPositions(other.mAnimatedPositions),
      mAnimatedNormals(other.mAnimatedNormals), mPropertyKeyPrefix(other.mPropertyKeyPrefix),
      mLowExtent(other.mLowExtent), mHighExtent(other.mHighExtent), mhMeshProperties(other.mhMeshProperties),
      mEffectQualityLevel(other.mEffectQualityLevel), mbPalettesBound(other.mbPalettesBound)
{
    // The buffers are counted: each is released once, with the last mesh
    // that holds it.
    for (int i = 0; i < eVertexBufferSlots; ++i)
        mpVertexBuffers[i] = other.mpVertexBuffers[i];
    // The destructor takes one lock off this record, so a copy holding the same handle has to add
    // its own. Without it, destroying the copy would use up the source's lock.
    if (HandleObjectInfo* record = mhMeshProperties.GetHandleObjectInfo())
        record->ModifyLockCount(1);
}

// The callbacks run first, while all members are still alive, so a listener can still read the
// mesh it is handed.
D3DMesh::~D3DMesh()
{
    mDestroyCallbacks.Call(this, GetMetaClassDescription<D3DMesh>());
    mDestroyCallbacks.Clear();
    if (HandleObjectInfo* record = mhMeshProperties.GetHandleObjectInfo())
        record->ModifyLockCount(-1);
}

// Another mesh that shared the replaced buffer keeps the old one; just this mesh's slot changes.
// The returned reference is good while the slot, or a copy of its pointer, holds the buffer.
Z6VertexBuffer& D3DMesh::CreateVertexBuffer(VertexBufferSlot slot)
{
    mpVertexBuffers[slot] = std::make_shared<Z6VertexBuffer>();
    return *mpVertexBuffers[slot];
}

Z6IndexBuffer& D3DMesh::CreateIndexBuffer()
{
    mpIndexBuffer = std::make_shared<Z6IndexBuffer>();
    return *mpIndexBuffer;
}

int D3DMesh::GetVertexCount() const
{
    // The combined buffer decides even when a position buffer exists as well.
    if (const Z6VertexBuffer* combined = GetVertexBuffer(eCombined))
        return combined->mNumVerts;
    if (const Z6VertexBuffer* positions = GetVertexBuffer(ePosition))
        return positions->mNumVerts;
    return 0;
}

// Looks in the combined buffers first and falls back to the component's dedicated buffer. Null
// means that no buffer declares the component, which can also happen when the dedicated buffer
// exists but has not been declared yet.
Z6VertexBuffer* D3DMesh::GetVertexComponentBuffer(int component) const
{
    // Component 6 has -1 in kComponentSlot and would index before the start of mpVertexBuffers.
    if (component < 0 || component > 10 || component == 6)
        return nullptr;
    for (VertexBufferSlot slot : {eCombined, eCombinedSys})
        if (Declares(GetVertexBuffer(slot), component))
            return GetVertexBuffer(slot);
    Z6VertexBuffer* own = GetVertexBuffer(VertexBufferSlot(kComponentSlot[component]));
    return Declares(own, component) ? own : nullptr;
}

bool D3DMesh::HasVertexComponent(int component) const
{
    return GetVertexComponentBuffer(component) != nullptr;
}

Z6VertexBuffer* D3DMesh::GetTexCoordBuffer(int kind) const
{
    // Kind 1 reads component 9 (eUV1), kinds 4 and 5 read component 10 (eUV2), and other kinds
    // read component 1 (eUV0). When the chosen component is absent the result is null; there is no
    // fallback to another set.
    const int component = kind == 1 ? 9 : (kind == 4 || kind == 5) ? 10 : 1;
    return GetVertexComponentBuffer(component);
}

// The first entry wins when names repeat. The pointer leads into mVertexAnimations, so don't keep
// it across changes to that array.
D3DMesh::VertexAnimation* D3DMesh::FindVertexAnimation(Symbol name)
{
    for (int i = 0; i < mVertexAnimations.GetSize(); ++i)
        if (mVertexAnimations[i].mName == name)
            return &mVertexAnimations[i];
    return nullptr;
}

// Reads the dedicated alpha buffer, not a combined one. An index out of range, a vertex narrower
// than a float or a failed lock also gives 1. Each call locks and unlocks the buffer, which adds
// up in loops over many vertices.
float D3DMesh::GetVertexAlpha(int vertex)
{
    Z6VertexBuffer* alpha = GetVertexBuffer(eVertexAlpha);
    if (!alpha || vertex < 0 || vertex >= alpha->mNumVerts || alpha->mVertSize < 4)
        return 1.0f;
    float value = 1.0f;
    if (alpha->Lock(true) && alpha->GetLockedData())
        std::memcpy(&value, alpha->GetLockedData() + size_t(vertex) * size_t(alpha->mVertSize), sizeof(value));
    alpha->Unlock();
    return value;
}

// Replaces any alpha buffer held before, so earlier alpha edits are lost to this mesh. Each vertex
// starts at 1, the same value GetVertexAlpha reports without a buffer, so creating it does not
// change what is read.
void D3DMesh::CreateVertexAlphaBuffer()
{
    mbVertexAlphaSupport = true;
    Z6VertexBuffer& alpha = CreateVertexBuffer(eVertexAlpha);
    const int count = GetVertexCount();
    alpha.Create(count, 4, kSlots[eVertexAlpha].mKind, 0);
    alpha.SetVertexComponent(5, 0, 1, eVTypeFloat);
    if (count > 0 && alpha.Lock() && alpha.GetLockedData()) {
        const float one = 1.0f;
        for (int i = 0; i < count; ++i)
            std::memcpy(alpha.GetLockedData() + size_t(i) * 4, &one, 4);
        alpha.Unlock();
    }
}

// Not a plain query: a mesh without an alpha buffer gets one here, and its support flag is set.
// Vertices past the end of the alpha buffer count as 1. Alphas of 1, 0.5 and 0 average to 0.5.
float D3DMesh::GetAverageVertexAlpha()
{
    if (!GetVertexBuffer(eVertexAlpha))
        CreateVertexAlphaBuffer();
    const int count = GetVertexCount();
    // Also keeps the division below from dividing by zero.
    if (count <= 0)
        return 1.0f;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += GetVertexAlpha(i);
    return sum / float(count);
}

// Adds `amount` to the alpha of vertices within `radius` of `center`, fading toward the edge; a
// negative amount lowers it. `center` must be in the same space as the stored positions. Does
// nothing unless both dedicated buffers exist.
void D3DMesh::AdjustVertexAlpha(const Vector3& center, float radius, float amount)
{
    Z6VertexBuffer* alpha = GetVertexBuffer(eVertexAlpha);
    Z6VertexBuffer* positions = GetVertexBuffer(ePosition);
    // Written as a negated comparison so that a NaN radius is rejected along with zero and
    // negative ones.
    if (!alpha || !positions || !(radius > 0.0f) || alpha->mVertSize < 4 || positions->mVertSize < 12)
        return;
    // The two buffers may differ in length; stopping at the shorter keeps both accesses in range.
    const int count = std::min(alpha->mNumVerts, positions->mNumVerts);
    if (count <= 0 || !alpha->Lock() || !positions->Lock(true) || !alpha->GetLockedData() ||
        !positions->GetLockedData()) {
        alpha->Unlock();
        positions->Unlock();
        return;
    }
    for (int i = 0; i < count; ++i) {
        const Vector3 d = ReadVector3(positions->GetLockedData(), uint32_t(positions->mVertSize), i) - center;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (!(distance < radius))
            continue;
        uint8_t* at = alpha->GetLockedData() + size_t(i) * size_t(alpha->mVertSize);
        float value;
        std::memcpy(&value, at, 4);
        // The weight is 1 at the center and 0 at the radius, and squaring it softens the edge.
        // With radius 10, distance 5 and amount 1, falloff is 0.5 and the alpha rises by 0.25
        // before clamping.
        const float falloff = 1.0f - distance / radius;
        value = std::clamp(value + falloff * falloff * amount, 0.0f, 1.0f);
        std::memcpy(at, &value, 4);
    }
    positions->Unlock();
    alpha->Unlock();
}

// On false `out` is empty: there is no index buffer, it holds another format or no indices, or the
// lock failed.
bool D3DMesh::CopyIndices16(std::vector<uint16_t>& out) const
{
    out.clear();
    Z6IndexBuffer* indices = mpIndexBuffer.get();
    if (!indices || indices->mFormat != Z6IndexBuffer::kFormat16 || indices->mNumIndicies <= 0)
        return false;
    if (!indices->Lock())
        return false;
    out.resize(size_t(indices->mNumIndicies));
    for (int i = 0; i < indices->mNumIndicies; ++i)
        out[size_t(i)] = uint16_t(indices->GetIndex(i));
    indices->Unlock();
    return true;
}

// Calls visit(i0, i1, i2) for every triangle of every set's range that lies
// inside the indices and whose vertices exist.
template <class Visit>
static void ForEachTriangle(const D3DMesh& mesh, const uint16_t* indices, int32_t indexCount, int vertexCount,
                            Visit visit)
{
    for (int s = 0; s < mesh.mTriangleSets.GetSize(); ++s) {
        const D3DMesh::TriangleSet& set = mesh.mTriangleSets[s];
        if (set.mStartIndex < 0 || set.mNumPrimitives <= 0)
            continue;
        // Computed in 64 bits because three times a large primitive count overflows 32:
        // 1,000,000,000 primitives need 3,000,000,000 indices.
        const int64_t end = int64_t(set.mStartIndex) + 3 * int64_t(set.mNumPrimitives);
        // A set that runs past the indices is skipped whole, not cut short.
        if (end > indexCount)
            continue;
        for (int64_t at = set.mStartIndex; at < end; at += 3) {
            const int i0 = indices[at], i1 = indices[at + 1], i2 = indices[at + 2];
            if (i0 < vertexCount && i1 < vertexCount && i2 < vertexCount)
                visit(i0, i1, i2);
        }
    }
}

// Averages the unit normals of the faces around each vertex and stores the direction as two
// angles. `out` needs room for GetVertexCount() entries, and `positions` must hold as many
// vertices.
void D3DMesh::ComputeNormalFrames(const uint8_t* positions, uint32_t stride, const uint16_t* indices,
                                  int32_t indexCount, Vector2* out) const
{
    const int n = GetVertexCount();
    if (n <= 0)
        return;
    std::vector<Vector3> sums(size_t(n), Vector3(0.0f, 0.0f, 0.0f));
    std::vector<int> counts(size_t(n), 0);
    ForEachTriangle(*this, indices, indexCount, n, [&](int i0, int i1, int i2) {
        const Vector3 face = FaceNormal(ReadVector3(positions, stride, i0), ReadVector3(positions, stride, i1),
                                        ReadVector3(positions, stride, i2));
        for (int i : {i0, i1, i2}) {
            sums[size_t(i)] = sums[size_t(i)] + face;
            ++counts[size_t(i)];
        }
    });
    for (int i = 0; i < n; ++i) {
        if (counts[size_t(i)] > 0) {
            const float c = float(counts[size_t(i)]);
            const Vector3& s = sums[size_t(i)];
            NormalToSpherical(out[i], NormalizedIfLong(Vector3(s.x / c, s.y / c, s.z / c)));
        } else {
            // A vertex in no visited triangle repeats the angles of the one before it, so this
            // loop must run in ascending order. Leading unused vertices all get (0, 0).
            out[i] = i == 0 ? Vector2(0.0f, 0.0f) : out[i - 1];
        }
    }
}

// Sums a tangent per face from the texture coordinates, then makes each vertex's sum perpendicular
// to its normal. The normals must have unit length for that projection to hold. Unlike
// ComputeNormalFrames, a vertex without triangles does not repeat its neighbor; its zero vector
// goes to NormalToSpherical.
void D3DMesh::ComputeTangentFrames(const uint8_t* positions, uint32_t positionStride, const uint8_t* normals,
                                   uint32_t normalStride, const uint8_t* texCoords, uint32_t texCoordStride,
                                   const uint16_t* indices, int32_t indexCount, Vector2* out) const
{
    const int n = GetVertexCount();
    if (n <= 0)
        return;
    std::vector<Vector3> sums(size_t(n), Vector3(0.0f, 0.0f, 0.0f));
    const auto uv = [&](int i) {
        float v[2];
        std::memcpy(v, texCoords + size_t(i) * texCoordStride, sizeof(v));
        return Vector2(v[0], v[1]);
    };
    ForEachTriangle(*this, indices, indexCount, n, [&](int i0, int i1, int i2) {
        const Vector3 p0 = ReadVector3(positions, positionStride, i0);
        const Vector3 p1 = ReadVector3(positions, positionStride, i1);
        const Vector3 p2 = ReadVector3(positions, positionStride, i2);
        const Vector2 t0 = uv(i0), t1 = uv(i1), t2 = uv(i2);
        const float det = (t2.y - t0.y) * (t1.x - t0.x) - (t1.y - t0.y) * (t2.x - t0.x);
        // Texture coordinates that span no area make det zero; a factor of 1 avoids the division.
        const float r = det == 0.0f ? 1.0f : 1.0f / det;
        const Vector3 a = p1 - p0, b = p2 - p0;
        const float ka = t2.y - t0.y, kb = t1.y - t0.y;
        // This is the direction in which the first texture coordinate grows. With coordinates
        // (0,0), (1,0), (0,1), det and ka are 1 and kb is 0, so the tangent is the edge p1 - p0.
        // It is not normalized, so longer tangents weigh more in the sum.
        const Vector3 t(r * (ka * a.x - kb * b.x), r * (ka * a.y - kb * b.y), r * (ka * a.z - kb * b.z));
        for (int i : {i0, i1, i2})
            sums[size_t(i)] = sums[size_t(i)] + t;
    });
    for (int i = 0; i < n; ++i) {
        const Vector3 normal = ReadVector3(normals, normalStride, i);
        const Vector3& s = sums[size_t(i)];
        // Removes the part of the sum that lies along the normal. For normal (0,0,1) and sum
        // (3,0,4), `along` is 4, which leaves (3,0,0) and, normalized, (1,0,0).
        const float along = normal.x * s.x + normal.y * s.y + normal.z * s.z;
        const Vector3 t(s.x - normal.x * along, s.y - normal.y * along, s.z - normal.z * along);
        NormalToSpherical(out[i], NormalizedIfLong(t));
    }
}

// The cost of the weld search grows with the square of the vertex count when few positions
// coincide.
void D3DMesh::ComputeSmoothNormals(const uint8_t* positions, uint32_t stride)
{
    const int n = GetVertexCount();
    std::vector<int> representative(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        representative[size_t(i)] = i;
        const Vector3 p = ReadVector3(positions, stride, i);
        for (int j = 0; j < i; ++j) {
            const Vector3 d = ReadVector3(positions, stride, j) - p;
            // Compares squared distance, so vertices up to 1e-6 units apart are welded. The lowest
            // matching index represents the vertex: if 2 and 7 coincide, both use 2.
            if (d.x * d.x + d.y * d.y + d.z * d.z <= 1e-12f) {
                representative[size_t(i)] = j;
                break;
            }
        }
    }
    std::vector<Vector3> sums(size_t(std::max(n, 0)), Vector3(0.0f, 0.0f, 0.0f));
    std::vector<uint16_t> indices;
    // Without 16-bit indices the sums stay zero, and the buffer below is still created, filled
    // with zero vectors.
    if (CopyIndices16(indices)) {
        ForEachTriangle(*this, indices.data(), int32_t(indices.size()), n, [&](int i0, int i1, int i2) {
            const Vector3 face = FaceNormal(ReadVector3(positions, stride, i0), ReadVector3(positions, stride, i1),
                                            ReadVector3(positions, stride, i2));
            for (int i : {i0, i1, i2}) {
                // Adding to the representative's sum lets faces that share a position but not an
                // index smooth together. Three faces with normals along x, y and z that meet at a
                // corner sum to (1,1,1), or about 0.577 per axis once normalized.
                Vector3& sum = sums[size_t(representative[size_t(i)])];
                sum = sum + face;
            }
        });
    }
    Z6VertexBuffer& smooth = CreateVertexBuffer(eSmoothNormal);
    smooth.Create(n, 12, kSlots[eSmoothNormal].mKind, 0);
    smooth.SetVertexComponent(8, 0, 3, eVTypeFloat);
    if (n > 0 && smooth.Lock() && smooth.GetLockedData()) {
        for (int i = 0; i < n; ++i) {
            const Vector3 v = NormalizedIfLong(sums[size_t(representative[size_t(i)])]);
            const float f[3] = {v.x, v.y, v.z};
            std::memcpy(smooth.GetLockedData() + size_t(i) * 12, f, 12);
        }
        smooth.Unlock();
    }
    mbMeshHasSmoothNormalsSupport = true;
}

// Packs the first three floats of each source vertex into 12-byte entries, dropping whatever else
// the stride spans. `from` must hold vertexCount * stride bytes.
void D3DMesh::CopyAnimated(Z6VertexSampleDataBase* data, const uint8_t* from, uint32_t vertexCount, uint32_t stride)
{
    // The count comes from the file: never more vertices than were decoded.
    const int32_t n = std::min<int64_t>(mAnimatedVertexCount, vertexCount);
    // A missing target, nothing to copy, a source vertex too narrow for three floats or a refused
    // ReplaceData ends the call with no vertex copied.
    if (!data || n <= 0 || stride < 12 || !data->ReplaceData(n, 12))
        return;
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(data->GetData() + size_t(i) * 12, from + size_t(i) * stride, 12);
}

void D3DMesh::SetAnimatedPositions(const uint8_t* data, uint32_t vertexCount, uint32_t stride)
{
    CopyAnimated(mAnimatedPositions.MakeWritable(), data, vertexCount, stride);
}

void D3DMesh::SetAnimatedNormals(const uint8_t* data, uint32_t vertexCount, uint32_t stride)
{
    CopyAnimated(mAnimatedNormals.MakeWritable(), data, vertexCount, stride);
}

// Builds the key on a local copy, because Concat extends the symbol in place and the prefix is
// reused for the next key.
Symbol D3DMesh::MakeKey(const char* keyText) const
{
    Symbol key = mPropertyKeyPrefix;
    key.Concat(" - ");
    key.Concat(keyText);
    return key;
}

// Gives each dedicated buffer present the layout from kSlots, which is what lets
// GetVertexComponentBuffer find it. The combined buffers keep the components they already declare.
void D3DMesh::DeclareComponents()
{
    for (int slot = 0; slot < eVertexBufferSlots; ++slot) {
        Z6VertexBuffer* buffer = mpVertexBuffers[slot].get();
        const SlotInfo& info = kSlots[slot];
        if (buffer && info.mComponent >= 0)
            buffer->SetVertexComponent(info.mComponent, 0, info.mCount, info.mType);
    }
}

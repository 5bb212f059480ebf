// The vertex arrays a mesh instance draws with, and its vertex animation.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/object/FunctionBase.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"

namespace {

// The mesh's "alpha" vertex format: drawn with an alpha stream of its own.
constexpr uint32_t kFlagAlphaStream = 0x80000;
constexpr float kMinContribution = 0.000001f;

// Tells a mesh instance that its mesh is going away (its arrays point into
// the mesh's buffers). Owned by the mesh's destroy list.
class MeshArraysListener : public FunctionBase {
public:
    explicit MeshArraysListener(RenderObject_Mesh::MeshInstance* instance) : mpInstance(instance) {}

    void* GetTarget() const override { return mpInstance; }
    bool IsEqual(const FunctionBase* other) const override
    {
        return other && other->GetTarget() == mpInstance && dynamic_cast<const MeshArraysListener*>(other);
    }
    void Call(void*, MetaClassDescription*) override { mpInstance->OnMeshDestroyed(); }

private:
    RenderObject_Mesh::MeshInstance* mpInstance;
};

using Streams = std::vector<Z6VertexBuffer*>;

// Streams added in order: a later stream supplies the slots it shares with
// an earlier one.
std::shared_ptr<Z6VertexArray> MakeArray(Z6IndexBuffer* indices, const Streams& streams,
                                         std::initializer_list<Z6VertexBuffer*> extra = {})
{
    auto array = std::make_shared<Z6VertexArray>();
    array->SetIndexBuffer(indices);
    for (Z6VertexBuffer* stream : streams)
        array->SetVertexBuffer(stream);
    for (Z6VertexBuffer* stream : extra)
        if (stream)
            array->SetVertexBuffer(stream);
    return array;
}

// The first n vertices (three floats each) of a vertex component into the
// sample, through `values`; vertices the buffer does not give are zero.
template <class Sample>
bool ReadComponent(Sample& sample, std::vector<float>& values, Z6VertexBuffer* buffer, int slot, int32_t n)
{
    Z6VertexSampleDataBase* data = sample.MakeWritable();
    if (!data || !data->Resize(n))
        return false;
    uint32_t stride = 0;
    int32_t read = 0;
    if (buffer && buffer->ReadComponent(values, stride, uint32_t(n), slot) && stride >= 3) {
        read = std::min<int32_t>(n, int32_t(values.size() / stride));
        for (int32_t v = 0; v < read; ++v)
            std::memcpy(data->GetVertex(v), &values[size_t(v) * stride], 3 * sizeof(float));
    }
    // The sample holds the last frame's mix.
    if (read < n)
        std::memset(data->GetVertex(read), 0, size_t(n - read) * size_t(data->mVertSize));
    return true;
}

// The sample's first vertices into the animated buffer; never past either end.
bool WriteSample(Z6VertexBuffer* buffer, const Z6VertexSampleDataBase* data)
{
    if (!buffer || !data || !data->GetData() || buffer->mVertSize < Z6VertexSampleDataBase::kPointSize)
        return false;
    const int32_t n = std::min(buffer->mNumVerts, data->mNumVerts);
    if (n <= 0 || !buffer->Lock() || !buffer->GetLockedData())
        return false;
    uint8_t* out = buffer->GetLockedData();
    for (int32_t v = 0; v < n; ++v)
        std::memcpy(out + int64_t(v) * buffer->mVertSize, data->GetVertex(v), Z6VertexSampleDataBase::kPointSize);
    buffer->Unlock();
    return true;
}

// Mixes one animation into the accumulator: the blended sample by its
// contribution, then its additive part. Whether it contributed. The mixer is
// handed `in` itself (the animation's vertex count, its own data), which it
// writes in place frame after frame; one that hands back a sample of its own
// instead leaves `in` sharing it, and the next frame gives `in` private data
// again.
template <class Sample, class Compute>
bool MixInto(Sample& accumulator, Sample& in, int32_t start, int32_t count, Compute&& compute)
{
    const Z6VertexSampleDataBase* held = in.GetData();
    if (in.GetVertexCount() != count || !held || held->GetRefCount() > 1)
        if (Z6VertexSampleDataBase* data = in.AllocateData(Sample::Allocator()))
            data->Resize(std::max(count, 0));
    Sample additive;
    float contribution = 0.0f;
    compute(in, additive, contribution);
    if (!(contribution > kMinContribution))
        return false;
    accumulator.Blend(in, contribution, start);
    accumulator.Accumulate(additive, start);
    return true;
}

} // namespace

void RenderObject_Mesh::MeshInstance::StopListeningToMesh()
{
    // Only a mesh in memory holds the callback; none is loaded for this.
    HandleObjectInfo* record = mhD3DMesh.GetHandleObjectInfo();
    auto* mesh = record ? static_cast<D3DMesh*>(record->mpObject) : nullptr;
    if (!mesh)
        return;
    mesh->mDestroyCallbacks.ForEach([&](FunctionBase* callback) {
        if (callback->GetTarget() == this && dynamic_cast<MeshArraysListener*>(callback))
            mesh->mDestroyCallbacks.Delete(callback);
        return true;
    });
}

void RenderObject_Mesh::BuildVertexArrays(MeshInstance& instance, D3DMesh& mesh)
{
    Z6VertexBuffer* ones = RenderDevice::State().mConstantOneStream;
    Z6VertexBuffer* own = instance.mpAlphaBuffer.get();
    Streams streams;
    if (Z6VertexBuffer* combined = mesh.GetVertexBuffer(D3DMesh::eCombined)) {
        streams.push_back(combined);
        if (own)
            streams.push_back(own);
        else if (combined->GetVertexComponent(eSlotVertexAlpha).mCount == 0 && ones)
            streams.push_back(ones);
    } else {
        const D3DMesh::VertexBufferSlot order[] = {D3DMesh::ePosition,    D3DMesh::eNormal, D3DMesh::eUV0,
                                                   D3DMesh::eUV1,         D3DMesh::eUV2,    D3DMesh::eTangent,
                                                   D3DMesh::eSmoothNormal};
        for (D3DMesh::VertexBufferSlot slot : order)
            if (Z6VertexBuffer* buffer = mesh.GetVertexBuffer(slot))
                streams.push_back(buffer);
        if (mesh.mbDeformable && !mesh.mFlags.Test(D3DMesh::eFlagRigidSkinning))
            for (D3DMesh::VertexBufferSlot slot : {D3DMesh::eBlendWeight, D3DMesh::eBlendIndex})
                if (Z6VertexBuffer* buffer = mesh.GetVertexBuffer(slot))
                    streams.push_back(buffer);
        Z6VertexBuffer* alpha = own ? own : mesh.GetVertexBuffer(D3DMesh::eVertexAlpha);
        if (!alpha)
            alpha = ones;
        if (alpha)
            streams.push_back(alpha);
    }
    Z6IndexBuffer* indices = mesh.mpIndexBuffer.get();
    instance.mpArray = MakeArray(indices, streams);
    const bool animated = mesh.mAnimatedVertexCount > 0;
    Z6VertexBuffer* positions = instance.mpAnimatedPositions.get();
    Z6VertexBuffer* normals = instance.mpAnimatedNormals.get();
    instance.mpArrayAnimated = animated ? MakeArray(indices, streams, {positions, normals}) : nullptr;
    instance.mpArrayWithAlpha = nullptr;
    instance.mpArrayAnimatedWithAlpha = nullptr;
    if (mesh.mFlags.Test(kFlagAlphaStream) && !own) {
        instance.mpArrayWithAlpha = MakeArray(indices, streams, {ones});
        if (animated)
            instance.mpArrayAnimatedWithAlpha = MakeArray(indices, streams, {positions, normals, ones});
    }
    instance.StopListeningToMesh();
    mesh.mDestroyCallbacks.Add(new MeshArraysListener(&instance));
    instance.mbArraysDirty = false;
}

void RenderObject_Mesh::ApplyVertexAnimation(MeshInstance& instance)
{
    instance.mbPositionsAnimated = false;
    instance.mbNormalsAnimated = false;
    D3DMesh* mesh = instance.mhD3DMesh.GetObject();
    if (!mesh || instance.mVertexAnimationInstances.IsEmpty())
        return;
    const int32_t n = mesh->mAnimatedVertexCount;
    if (n <= 0)
        return;
    MeshPositionSample& positions = instance.mMixedPositions;
    MeshNormalSample& normals = instance.mMixedNormals;
    std::vector<float>& values = instance.mSourceVertices;
    if (!ReadComponent(positions, values, mesh->GetVertexComponentBuffer(eSlotPosition), eSlotPosition, n) ||
        !ReadComponent(normals, values, mesh->GetVertexComponentBuffer(eSlotNormal), eSlotNormal, n))
        return;
    const int count = std::min(instance.mVertexAnimationInstances.GetSize(), mesh->mVertexAnimations.GetSize());
    for (int i = 0; i < count; ++i) {
        VertexAnimationInstance& animation = instance.mVertexAnimationInstances[i];
        const int32_t start = mesh->mVertexAnimations[i].mStartIndex;
        const int32_t vertices = mesh->mVertexAnimations[i].mNumVertices;
        // The animation's range comes from the file: one outside the animated
        // vertices is left out rather than written past them.
        if (start < 0 || vertices < 0 || int64_t(start) + vertices > n)
            continue;
        if (MeshAnimationMixer* mixer = animation.mpPositionMixer.get())
            if (MixInto(positions, animation.mPositionsIn, start, vertices,
                        [&](auto& value, auto& additive, float& contribution) {
                            mixer->ComputePositions(value, additive, contribution);
                        }))
                instance.mbPositionsAnimated = true;
        if (MeshAnimationMixer* mixer = animation.mpNormalMixer.get())
            if (MixInto(normals, animation.mNormalsIn, start, vertices,
                        [&](auto& value, auto& additive, float& contribution) {
                            mixer->ComputeNormals(value, additive, contribution);
                        }))
                instance.mbNormalsAnimated = true;
    }
    if (instance.mbPositionsAnimated)
        WriteSample(instance.mpAnimatedPositions.get(), positions.GetData());
    if (instance.mbNormalsAnimated)
        WriteSample(instance.mpAnimatedNormals.get(), normals.GetData());
}

/*
 * Turns the component slots a pass asks for into the declaration, streams and index buffer to set
 * on the device, and keeps the result in the vertex array. Get finds the record by stream flags
 * and kind tag, or builds it through the constructor on the first request; Bind then only replays
 * what was stored. The declaration is acquired from the shared cache in the constructor and given
 * back in the destructor. A record describes the buffers as they were when it was built, so it
 * must be cleared from the array when they change.
 */
#include "render/effects/vertices/Z6VertexArrayEffectData_D3D.h"

#include "core/list/InsertionSort.h"
#include "Platform/gfx/GfxDevice.h"
#include "render/device/RenderDevice.h"
#include "render/effects/vertices/EffectDeclarationCache.h"

namespace {

struct SlotUsage {
    uint8_t mUsage;
    uint8_t mIndex;
};
// Indexed by component slot, so the entries must stay in slot order: bit 5 of the stream flags
// reads entry 5, texture coordinates with usage index 1.
constexpr SlotUsage kSlotUsages[kVertexSlotCount] = {
    {eDeclUsagePosition, 0},     {eDeclUsageTexCoord, 0}, {eDeclUsageNormal, 0},   {eDeclUsageBlendWeight, 0},
    {eDeclUsageBlendIndices, 0}, {eDeclUsageTexCoord, 1}, {eDeclUsageColor, 0},    {eDeclUsageTangent, 0},
    {eDeclUsageNormal, 1},       {eDeclUsageTexCoord, 2}, {eDeclUsageTexCoord, 3}, {eDeclUsagePosition, 0},
    {eDeclUsagePosition, 0},
};

// The declaration type of a component's element type and count; eDeclUnused
// for a combination no declaration type has.
uint8_t DeclType(int32_t type, uint32_t count)
{
    switch (type) {
    // Relies on the four float types being numbered in a row: three floats give eDeclFloat1 + 2.
    // The count is checked first because 0 would step below eDeclFloat1.
    case eVTypeFloat: return count >= 1 && count <= 4 ? uint8_t(eDeclFloat1 + (count - 1)) : uint8_t(eDeclUnused);
    case eVTypeU8: return eDeclColor;
    case eVTypeS16: return count <= 2 ? eDeclShort2N : eDeclShort4N;
    case eVTypeU16: return count <= 2 ? eDeclUShort2N : eDeclUShort4N;
    default: return eDeclUnused;
    }
}

// Stream first, then offset, so the list given to the cache follows the memory layout and not the
// slot numbers.
bool ElementBefore(const GfxVertexElement& a, const GfxVertexElement& b)
{
    return a.mStream != b.mStream ? a.mStream < b.mStream : a.mOffset < b.mOffset;
}

} // namespace

const Symbol& Z6VertexArrayEffectData_D3D::GetKindTag()
{
    static const Symbol sTag("Z6VertexArrayEffectData_D3D");
    return sTag;
}

Z6VertexArrayEffectData_D3D::Z6VertexArrayEffectData_D3D(const EffectVertexSource& source, uint32_t streamFlags)
    : Z6VertexArrayEffectData(streamFlags, GetKindTag())
{
    // Without indexing the reference stays null, and Bind then sets null indices.
    if (source.IsIndexed())
        mIndexBuffer = GfxRef<GfxIndexBuffer>::Share(source.GetDeviceIndexBuffer());
    GfxVertexElement elements[kVertexSlotCount];
    size_t count = 0;
    for (int slot = 0; slot < kVertexSlotCount; ++slot) {
        if (!(streamFlags & (1u << slot)))
            continue;
        const EffectVertexComponent component = source.GetEffectComponent(slot);
        // A component no declaration type describes is left out rather than
        // making the whole declaration fail on the device.
        const uint8_t type = DeclType(component.mComponent.mType, component.mComponent.mCount);
        if (component.mComponent.mType == eVTypeNone || !component.mpBuffer || type == eDeclUnused)
            continue;
        // Components in the same device buffer share one stream. With positions and normals in
        // buffer A and colours in B, A becomes stream 0 and B stream 1. Each slot adds at most one
        // stream, so the arrays of kVertexSlotCount entries cannot overflow.
        int stream = 0;
        while (stream < mStreamCount && mStreams[stream].Get() != component.mpBuffer)
            ++stream;
        if (stream == mStreamCount) {
            mStreams[stream] = GfxRef<GfxVertexBuffer>::Share(component.mpBuffer);
            mStrides[stream] = component.mStride;
            ++mStreamCount;
        }
        elements[count++] = GfxVertexElement{
            uint16_t(stream),        uint16_t(component.mComponent.mOffset), type, 0, kSlotUsages[slot].mUsage,
            kSlotUsages[slot].mIndex};
    }
    InsertionSort(elements, count, ElementBefore);
    mDeclarationKey = EffectDeclarationCache::KeyOf(elements, count);
    mDeclaration = EffectDeclarationCache::Acquire(elements, count);
}

Z6VertexArrayEffectData_D3D::~Z6VertexArrayEffectData_D3D()
{
    EffectDeclarationCache::Release(mDeclaration);
}

Z6VertexArrayEffectData_D3D& Z6VertexArrayEffectData_D3D::Get(EffectVertexSource& source, uint32_t streamFlags)
{
    // The kind tag says which class filed the record.
    if (auto* found = source.FindEffectData(streamFlags, GetKindTag()))
        return static_cast<Z6VertexArrayEffectData_D3D&>(*found);
    auto made = std::make_unique<Z6VertexArrayEffectData_D3D>(source, streamFlags);
    // Taken before the move empties `made`; the record keeps its address while the array owns it.
    Z6VertexArrayEffectData_D3D& data = *made;
    source.AddEffectData(std::move(made));
    return data;
}

void Z6VertexArrayEffectData_D3D::Bind() const
{
    GfxDevice* device = RenderDevice::GetDevice();
    if (!device)
        return;
    device->SetVertexDeclaration(mDeclaration.Get());
    for (int i = 0; i < mStreamCount; ++i)
        device->SetStreamSource(uint32_t(i), mStreams[i].Get(), 0, mStrides[i]);
    device->SetIndices(mIndexBuffer.Get());
}

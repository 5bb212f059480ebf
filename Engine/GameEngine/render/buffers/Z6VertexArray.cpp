/*
 * Remembers which vertex buffer supplies each component slot, plus an optional index buffer, and
 * answers effects from those pointers. The setters and Clear drop the effect records before
 * changing a binding, because those records were built from the earlier one.
 */
#include "render/buffers/Z6VertexArray.h"

#include "render/buffers/Z6IndexBuffer.h"
#include "render/buffers/Z6VertexBuffer.h"

Z6VertexArray::Z6VertexArray() = default;

Z6VertexArray::~Z6VertexArray() = default;

void Z6VertexArray::SetVertexBuffer(Z6VertexBuffer* buffer)
{
    ClearEffectData();
    if (!buffer)
        return;
    // Single-component buffers can be set one after another to build up a full vertex. Where two
    // describe the same slot, the later one wins. Passing null unbinds nothing; only Clear empties
    // slots.
    for (int slot = 0; slot < kVertexSlotCount; ++slot)
        if (buffer->GetVertexComponent(slot).mType != eVTypeNone)
            mpVertexBuffers[size_t(slot)] = buffer;
}

void Z6VertexArray::SetIndexBuffer(Z6IndexBuffer* buffer)
{
    ClearEffectData();
    mpIndexBuffer = buffer;
}

void Z6VertexArray::Clear()
{
    ClearEffectData();
    mpIndexBuffer = nullptr;
    mpVertexBuffers.fill(nullptr);
}

Z6VertexComponent Z6VertexArray::GetComponent(int slot) const
{
    Z6VertexBuffer* buffer = GetVertexBuffer(slot);
    return buffer ? buffer->GetVertexComponent(slot) : Z6VertexComponent();
}

Z6VertexBuffer* Z6VertexArray::GetVertexBuffer(int slot) const
{
    return slot >= 0 && slot < kVertexSlotCount ? mpVertexBuffers[size_t(slot)] : nullptr;
}

EffectVertexComponent Z6VertexArray::GetEffectComponent(int slot) const
{
    Z6VertexBuffer* buffer = GetVertexBuffer(slot);
    if (!buffer)
        return {};
    return {buffer->GetDeviceBuffer(), uint32_t(buffer->mVertSize), buffer->GetVertexComponent(slot)};
}

GfxIndexBuffer* Z6VertexArray::GetDeviceIndexBuffer() const
{
    return mpIndexBuffer ? mpIndexBuffer->GetDeviceBuffer() : nullptr;
}

#include "render/buffers/Z6VertexArray.h"

#include <cstring>

#include "render/buffers/Z6VertexBuffer.h"

Z6VertexArray::Z6VertexArray() = default;

Z6VertexArray::~Z6VertexArray() = default;

void Z6VertexArray::SetVertexBuffer(Z6VertexBuffer* buffer)
{
    ClearEffectData();
    if (!buffer)
        return;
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

Z6VertexArrayEffectData* Z6VertexArray::FindEffectData(uint32_t key, const uint8_t identity[8]) const
{
    const auto [first, last] = mEffectData.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (std::memcmp(it->second->mIdentity, identity, sizeof(it->second->mIdentity)) == 0)
            return it->second.get();
    return nullptr;
}

void Z6VertexArray::AddEffectData(std::unique_ptr<Z6VertexArrayEffectData> data)
{
    if (data) {
        const uint32_t key = data->mKey;
        mEffectData.emplace(key, std::move(data));
    }
}

#pragma once

#include <array>
#include <cstdint>

#include "render/buffers/Z6VertexComponent.h"
#include "render/effects/vertices/EffectVertexSource.h"
#include "render/resources/Z6RenderResource.h"

class Z6IndexBuffer;
class Z6VertexBuffer;

// What one draw binds: the buffer supplying each of the 13 component slots
// (not owned), an index buffer (not owned), and the records effects made for
// this array (owned, in EffectVertexSource). Effects draw it as their vertex
// source. Main thread only.
class Z6VertexArray : public Z6RenderResource, public EffectVertexSource {
public:
    Z6VertexArray();
    ~Z6VertexArray() override;
    Z6VertexArray(const Z6VertexArray&) = delete;
    Z6VertexArray& operator=(const Z6VertexArray&) = delete;

    // The effect records hold device objects: they go with the device.
    void ReleaseDeviceObjects() override { ClearEffectData(); }

    // Each of these drops the effect records made for the old buffers.
    // Supplies every slot that `buffer` describes (other slots keep theirs).
    void SetVertexBuffer(Z6VertexBuffer* buffer);
    void SetIndexBuffer(Z6IndexBuffer* buffer);
    void Clear();
    // The slot's record in its buffer; all zero for an empty slot.
    Z6VertexComponent GetComponent(int slot) const;
    Z6VertexBuffer* GetVertexBuffer(int slot) const;
    Z6IndexBuffer* GetIndexBuffer() const { return mpIndexBuffer; }

    // As effects read it: the slot's device buffer, stride and record.
    EffectVertexComponent GetEffectComponent(int slot) const override;
    bool IsIndexed() const override { return mpIndexBuffer != nullptr; }
    GfxIndexBuffer* GetDeviceIndexBuffer() const override;

private:
    std::array<Z6VertexBuffer*, kVertexSlotCount> mpVertexBuffers{};
    Z6IndexBuffer* mpIndexBuffer = nullptr;
};

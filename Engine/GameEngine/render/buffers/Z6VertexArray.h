#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "render/buffers/Z6VertexComponent.h"
#include "render/resources/Z6RenderResource.h"

class Z6IndexBuffer;
class Z6VertexBuffer;

// A vertex declaration an effect made for one vertex array, filed under a
// 32-bit key and told apart from others of that key by 8 bytes of identity.
// Effects derive their records from it; the array owns and deletes them.
struct Z6VertexArrayEffectData {
    virtual ~Z6VertexArrayEffectData() = default;
    uint32_t mKey = 0;
    uint8_t mIdentity[8] = {};
};

// What one draw binds: the buffer supplying each of the 13 component slots
// (not owned), an index buffer (not owned), and the declarations effects
// made for this array. Main thread only.
class Z6VertexArray : public Z6RenderResource {
public:
    Z6VertexArray();
    ~Z6VertexArray() override;
    Z6VertexArray(const Z6VertexArray&) = delete;
    Z6VertexArray& operator=(const Z6VertexArray&) = delete;

    // The declarations go with the device.
    void ReleaseDeviceObjects() override { ClearEffectData(); }

    // Supplies every slot that `buffer` describes (other slots keep theirs).
    void SetVertexBuffer(Z6VertexBuffer* buffer);
    void SetIndexBuffer(Z6IndexBuffer* buffer);
    void Clear();
    // The slot's record in its buffer; all zero for an empty slot.
    Z6VertexComponent GetComponent(int slot) const;
    Z6VertexBuffer* GetVertexBuffer(int slot) const;
    Z6IndexBuffer* GetIndexBuffer() const { return mpIndexBuffer; }

    // The record of that key whose identity equals the 8 bytes, or null.
    Z6VertexArrayEffectData* FindEffectData(uint32_t key, const uint8_t identity[8]) const;
    // Takes ownership; records of one key keep their order of insertion.
    void AddEffectData(std::unique_ptr<Z6VertexArrayEffectData> data);
    size_t GetEffectDataCount() const { return mEffectData.size(); }
    void ClearEffectData() { mEffectData.clear(); }

private:
    std::array<Z6VertexBuffer*, kVertexSlotCount> mpVertexBuffers{};
    Z6IndexBuffer* mpIndexBuffer = nullptr;
    std::multimap<uint32_t, std::unique_ptr<Z6VertexArrayEffectData>> mEffectData;
};

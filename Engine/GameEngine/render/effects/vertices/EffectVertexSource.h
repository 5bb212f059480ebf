#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "render/buffers/Z6VertexComponent.h"

class GfxIndexBuffer;
class GfxVertexBuffer;
class Symbol;
class Z6VertexArrayEffectData;

// Where one component slot of a vertex array comes from on the device.
struct EffectVertexComponent {
    GfxVertexBuffer* mpBuffer = nullptr; // the device buffer; null: not there
    uint32_t mStride = 0;                // bytes per vertex of that buffer
    Z6VertexComponent mComponent;        // type eVTypeNone: the slot is empty
};

// What an effect binds of a vertex array (Z6VertexArray derives from it):
// its component slots (bit k of a pass's stream flags asks for slot k), its
// index buffer, and the records effects made for it, owned here. Main thread
// only.
class EffectVertexSource {
public:
    EffectVertexSource();
    EffectVertexSource(const EffectVertexSource&) = delete;
    EffectVertexSource& operator=(const EffectVertexSource&) = delete;
    virtual ~EffectVertexSource();

    virtual EffectVertexComponent GetEffectComponent(int slot) const = 0;
    // Whether draws index; the device index buffer may still be missing.
    virtual bool IsIndexed() const = 0;
    virtual GfxIndexBuffer* GetDeviceIndexBuffer() const = 0;

    // The record filed under `key` by the effect kind `kindTag`, or null.
    Z6VertexArrayEffectData* FindEffectData(uint32_t key, const Symbol& kindTag) const;
    // Takes the record; one of the same key and kind is destroyed.
    void AddEffectData(std::unique_ptr<Z6VertexArrayEffectData> data);
    // Destroys every record: when the array's buffers change or the device
    // objects are released.
    void ClearEffectData();
    int GetEffectDataCount() const { return int(mEffectData.size()); }
    // Stable per object, for the binding cache (addresses may be reused).
    uint64_t GetSerial() const { return mSerial; }

private:
    std::multimap<uint32_t, std::unique_ptr<Z6VertexArrayEffectData>> mEffectData;
    uint64_t mSerial;
};

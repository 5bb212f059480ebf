#pragma once

#include <cstdint>
#include <map>
#include <memory>

class GfxIndexBuffer;
class GfxVertexBuffer;
class Z6VertexArrayEffectData;

// Vertex component slots of a vertex array (position, texture coordinates,
// normal, ...); bit k of a pass's stream flags asks for slot k.
constexpr int kVertexComponentSlots = 13;

// Where one component slot of a vertex array comes from on the device.
struct EffectVertexComponent {
    GfxVertexBuffer* mpBuffer = nullptr; // the device buffer; null: not there
    uint32_t mStride = 0;                // bytes per vertex of that buffer
    uint32_t mOffset = 0;                // bytes from the start of a vertex
    uint32_t mCount = 0;                 // elements, 1-4
    int32_t mType = 0;                   // element type; 0: the slot is empty
};

// What an effect binds of a vertex array: its component slots, its index
// buffer and the effect data (declaration and streams) effects made for it,
// one record per stream-flags value, owned here. The vertex array derives
// from it. Main thread only.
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

    // The record for `streamFlags`, null when none was made.
    Z6VertexArrayEffectData* FindEffectData(uint32_t streamFlags) const;
    // Takes the record; one already kept under its flags is destroyed.
    void InsertEffectData(std::unique_ptr<Z6VertexArrayEffectData> data);
    // Destroys every record: when the array's buffers change or the device
    // objects are released.
    void ClearEffectData();
    int GetEffectDataCount() const { return int(mEffectData.size()); }
    // Stable per object, for the binding cache (addresses may be reused).
    uint64_t GetSerial() const { return mSerial; }

private:
    std::map<uint32_t, std::unique_ptr<Z6VertexArrayEffectData>> mEffectData;
    uint64_t mSerial;
};

#pragma once

#include <cstdint>

#include "core/text/Symbol.h"
#include "Platform/gfx/GfxIndexBuffer.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxVertexBuffer.h"
#include "Platform/gfx/GfxVertexDeclaration.h"
#include "render/effects/vertices/EffectVertexSource.h"
#include "render/effects/vertices/Z6VertexArrayEffectData.h"

// The declaration and streams the effects bind for a vertex array: the
// declaration shared by content through the declaration cache, the index
// buffer and one stream per device buffer the flags read. Filed in the
// array under the stream flags.
class Z6VertexArrayEffectData_D3D : public Z6VertexArrayEffectData {
public:
    // Built from the array's components named by `streamFlags`.
    Z6VertexArrayEffectData_D3D(const EffectVertexSource& source, uint32_t streamFlags);
    ~Z6VertexArrayEffectData_D3D() override;

    // The record of `source` for the flags, made and kept there when missing.
    static Z6VertexArrayEffectData_D3D& Get(EffectVertexSource& source, uint32_t streamFlags);
    static const Symbol& GetKindTag();

    // Declaration, streams and indices to the device.
    void Bind() const;

    uint32_t GetDeclarationKey() const { return mDeclarationKey; }
    GfxVertexDeclaration* GetDeclaration() const { return mDeclaration.Get(); }
    int GetStreamCount() const { return mStreamCount; }
    GfxVertexBuffer* GetStream(int i) const { return mStreams[i].Get(); }
    uint32_t GetStride(int i) const { return mStrides[i]; }

private:
    uint32_t mDeclarationKey = 0;
    GfxRef<GfxVertexDeclaration> mDeclaration;
    GfxRef<GfxIndexBuffer> mIndexBuffer;
    GfxRef<GfxVertexBuffer> mStreams[kVertexSlotCount];
    uint32_t mStrides[kVertexSlotCount] = {};
    int mStreamCount = 0;
};

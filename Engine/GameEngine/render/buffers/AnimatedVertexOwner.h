#pragma once

#include <cstdint>

// What the position and normal readers need of the mesh they read for: a
// mesh with animated vertices keeps its own copy of their positions and
// normals. Owned here, implemented by the mesh resource.
class AnimatedVertexOwner {
public:
    virtual ~AnimatedVertexOwner() = default;
    // Vertices whose positions and normals the mesh keeps; 0: none.
    virtual int GetAnimatedVertexCount() const = 0;
    // The decoded data: `vertexCount` vertices `stride` bytes apart, three
    // floats first in each; the mesh copies what it keeps.
    virtual void SetAnimatedPositions(const uint8_t* data, uint32_t vertexCount, uint32_t stride) = 0;
    virtual void SetAnimatedNormals(const uint8_t* data, uint32_t vertexCount, uint32_t stride) = 0;
};

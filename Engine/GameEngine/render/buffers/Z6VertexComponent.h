#pragma once

#include <cstdint>

// Element types of vertex components as files and device buffers store them.
// eVTypePacked3 has no name in stored enums: a 3-vector packed into one
// 32-bit word (11, 11 and 10 bits), written by the encoder only.
enum Z6VertexType : int32_t {
    eVTypeNone = 0,
    eVTypeFloat = 1,
    eVTypeS8 = 2,
    eVTypeU8 = 3,
    eVTypeS16 = 4,
    eVTypeU16 = 5,
    eVTypePacked3 = 6,
    eVTypeCount = 7
};

// The 13 component slots shared by buffers, arrays and declarations.
enum Z6VertexSlot : int {
    eSlotPosition = 0,
    eSlotTexCoord0 = 1,
    eSlotNormal = 2,
    eSlotBlendWeight = 3,
    eSlotBlendIndex = 4,
    eSlotVertexAlpha = 5,
    eSlotColor = 6,
    eSlotTangent = 7,
    eSlotSmoothNormal = 8,
    eSlotTexCoord1 = 9,
    eSlotTexCoord2 = 10,
    kVertexSlotCount = 13
};

// Where one component sits in a vertex and how it is stored: 12 bytes.
struct Z6VertexComponent {
    uint32_t mOffset = 0;
    uint32_t mCount = 0; // elements, 1 to 4
    int32_t mType = eVTypeNone;

    bool operator==(const Z6VertexComponent&) const = default;
};
static_assert(sizeof(Z6VertexComponent) == 12);

// Bytes of one element: 4, 1, 1, 2, 2 for types 1 to 5; 0 otherwise.
uint32_t GetVertexElementSize(int32_t type);
// count x element size for types 1 to 5, 4 for the packed type, 0 otherwise.
uint32_t GetVertexComponentSize(const Z6VertexComponent& component);

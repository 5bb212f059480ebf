/*
 * Builds vertex declarations from a bit mask of component slots and keeps them in one process-wide
 * map, so a mask costs a device call to create only once. A lookup that misses creates the
 * declaration, stores it and then sets it like a hit. The map does not record which device made an
 * entry, so ReleaseAll must run before another device is used.
 */
#include "render/buffers/StaticDeclarationCache.h"

#include <map>
#include <vector>

#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxVertexDeclaration.h"
#include "render/device/RenderDevice.h"

namespace StaticDeclarationCache {

namespace {

constexpr int kFixedSlots = 10;

// Slot i reads stream i from offset 0.
constexpr GfxVertexElement kSlotElements[kFixedSlots] = {
    {0, 0, eDeclFloat3, 0, eDeclUsagePosition, 0},    {1, 0, eDeclFloat2, 0, eDeclUsageTexCoord, 0},
    {2, 0, eDeclFloat3, 0, eDeclUsageNormal, 0},      {3, 0, eDeclFloat3, 0, eDeclUsageBlendWeight, 0},
    {4, 0, eDeclColor, 0, eDeclUsageBlendIndices, 0}, {5, 0, eDeclFloat1, 0, eDeclUsageTexCoord, 1},
    {6, 0, eDeclFloat4, 0, eDeclUsageColor, 0},       {7, 0, eDeclFloat3, 0, eDeclUsageTangent, 0},
    {8, 0, eDeclFloat3, 0, eDeclUsageNormal, 1},      {9, 0, eDeclFloat2, 0, eDeclUsageTexCoord, 2},
};

std::map<uint32_t, GfxVertexDeclaration*> sDeclarations;

} // namespace

bool SetVertexDeclarationForMask(uint32_t mask)
{
    GfxDevice* device = RenderDevice::GetDevice();
    if (!device)
        return false;
    auto found = sDeclarations.find(mask);
    if (found == sDeclarations.end()) {
        std::vector<GfxVertexElement> elements;
        // Mask 0x5 gives the position element on stream 0 and the normal element on stream 2, then
        // the end marker.
        for (int bit = 0; bit < kFixedSlots; ++bit)
            if (mask & (1u << bit))
                elements.push_back(kSlotElements[bit]);
        elements.push_back(kGfxVertexElementEnd);
        GfxVertexDeclaration* declaration = nullptr;
        // A failure is not stored, so the next call with this mask tries again.
        if (GfxFailed(device->CreateVertexDeclaration(elements.data(), &declaration)) || !declaration)
            return false;
        found = sDeclarations.emplace(mask, declaration).first;
    }
    return GfxSucceeded(device->SetVertexDeclaration(found->second));
}

void ReleaseAll()
{
    for (auto& [mask, declaration] : sDeclarations)
        declaration->Release();
    sDeclarations.clear();
}

size_t GetCount()
{
    return sDeclarations.size();
}

// The pointer is borrowed: no reference is added, and ReleaseAll drops the one the map holds.
GfxVertexDeclaration* Find(uint32_t mask)
{
    const auto found = sDeclarations.find(mask);
    return found == sDeclarations.end() ? nullptr : found->second;
}

} // namespace StaticDeclarationCache

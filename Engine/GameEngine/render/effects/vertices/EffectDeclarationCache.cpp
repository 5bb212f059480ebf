#include "render/effects/vertices/EffectDeclarationCache.h"

#include <algorithm>
#include <map>

#include "core/checksum/CRC32.h"
#include "Platform/gfx/GfxDevice.h"
#include "render/device/RenderDevice.h"

namespace {

// A cached declaration with the number of effect records using it. The
// device's binding holds references too, so the reference count cannot tell
// when the last record let go; the cache counts its users itself.
struct Entry {
    GfxRef<GfxVertexDeclaration> mDeclaration;
    int mUsers = 0;
};

std::multimap<uint32_t, Entry>& Entries()
{
    static std::multimap<uint32_t, Entry> sEntries;
    return sEntries;
}

// Room for the largest declaration effects build and its end marker.
constexpr uint32_t kRoom = 14;

bool Holds(GfxVertexDeclaration* declaration, const GfxVertexElement* elements, size_t count)
{
    GfxVertexElement held[kRoom];
    uint32_t heldCount = kRoom;
    if (GfxFailed(declaration->GetDeclaration(held, heldCount)) || heldCount != count + 1)
        return false;
    return std::equal(elements, elements + count, held);
}

} // namespace

namespace EffectDeclarationCache {

uint32_t KeyOf(const GfxVertexElement* elements, size_t count)
{
    return CRC32(0, elements, count * sizeof(GfxVertexElement));
}

GfxRef<GfxVertexDeclaration> Acquire(const GfxVertexElement* elements, size_t count)
{
    const uint32_t key = KeyOf(elements, count);
    auto [first, last] = Entries().equal_range(key);
    for (auto it = first; it != last; ++it)
        if (count + 1 <= kRoom && Holds(it->second.mDeclaration.Get(), elements, count)) {
            ++it->second.mUsers;
            return it->second.mDeclaration;
        }
    GfxDevice* device = RenderDevice::GetDevice();
    if (!device || count + 1 > kRoom)
        return {};
    GfxVertexElement ended[kRoom];
    std::copy(elements, elements + count, ended);
    ended[count] = kGfxVertexElementEnd;
    GfxRef<GfxVertexDeclaration> made;
    if (GfxFailed(device->CreateVertexDeclaration(ended, made.ReleaseAndGetAddressOf())) || !made)
        return {};
    Entries().emplace(key, Entry{made, 1});
    return made;
}

void Release(GfxRef<GfxVertexDeclaration>& declaration)
{
    GfxVertexDeclaration* held = declaration.Get();
    declaration.Reset();
    if (!held)
        return;
    auto& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->second.mDeclaration.Get() == held) {
            if (--it->second.mUsers == 0)
                entries.erase(it);
            return;
        }
}

size_t GetSize()
{
    return Entries().size();
}

} // namespace EffectDeclarationCache

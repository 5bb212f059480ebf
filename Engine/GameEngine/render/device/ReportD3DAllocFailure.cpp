#include "render/device/ReportD3DAllocFailure.h"

#include <algorithm>
#include <limits>

#include "core/console/ConsoleBase.h"
#include "render/resources/Z6RenderResource.h"
#include "resource/ObjCacheMgr.h"

namespace {

// The cache counts video memory against its one heap budget and keeps no
// video-memory budget of its own, so what it reclaims is heap memory.
constexpr int64_t kVideoMemoryBudget = 0;
constexpr int kAnyHeap = -1;

} // namespace

bool ReportD3DAllocFailure(GfxResult result, int64_t bytes)
{
    if (result != eResultOutOfMemory)
        return false;
    ConsolePrintf(0, "Render", "*** D3D allocation of %lld bytes failed.  This is NOT a fatal error.\n",
                  static_cast<long long>(bytes));
    ConsolePrintf(0, "Render", "    Vram usage is currently at %lld / %lld bytes\n",
                  static_cast<long long>(Z6RenderResource::GetVramTotal()), static_cast<long long>(kVideoMemoryBudget));
    const int64_t wanted = bytes > std::numeric_limits<int64_t>::max() / 2 ? std::numeric_limits<int64_t>::max()
                                                                           : std::max<int64_t>(bytes, 0) * 2;
    if (ObjCacheMgr* cache = ObjCacheMgr::GetGlobal())
        cache->ReclaimMemory(wanted, kAnyHeap, nullptr, true);
    return true;
}

const char* GetD3DErrorText(GfxResult /*result*/)
{
    return "Unknown Error";
}

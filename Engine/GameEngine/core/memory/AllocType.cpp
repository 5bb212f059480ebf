/*
 * Turns a category value into its label through a table indexed by that value, so the names must
 * stand in enumerator order.
 */
#include "core/memory/AllocType.h"

namespace {

const char* const kAllocTypeNames[] = {
    "eLuaAlloc",         "eGraphicsAlloc", "eTextureAlloc",   "eEffectAlloc",   "eMeshAlloc", "eContainerAlloc",
    "ePoolAlloc",        "eStringAlloc",   "eCachedResource", "eAnimation",     "eAudio",     "eChore",
    "eSceneAlloc",       "eDlgAlloc",      "ePropertySet",    "eSkeletonAlloc", "eFontAlloc", "eLanguageAlloc",
    "eInputMapperAlloc", "eActingAlloc",   "eMiscAlloc",      "eOverhead",
};

constexpr int kAllocTypeCount = static_cast<int>(sizeof(kAllocTypeNames) / sizeof(kAllocTypeNames[0]));
// Catches a missing or extra name (22 names against eOverhead = 21), but not two names swapped.
static_assert(kAllocTypeCount == eOverhead + 1, "one name per category");

} // namespace

const char* GetAllocTypeName(int type)
{
    if (type == eErrorAlloc)
        return "eErrorAlloc";
    if (type < 0 || type >= kAllocTypeCount)
        return "Unknown alloc type";
    return kAllocTypeNames[type];
}

// Reads arbitrary bytes as a scene payload and as a whole ".scene" file, then
// writes what was read.
#include <cstddef>
#include <cstdint>

#include "propertyset/fuzz/FuzzSupport.h"
#include "propertyset/PropertySet.h"
#include "scene/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading(&RegisterSceneTypes);
    (void)cache;
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.scene", &fuzz_support::ReadAndWriteBack<Scene>);
    PropertySet::UpdateAllPendingCallbacks();
    return 0;
}

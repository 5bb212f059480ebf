// Reads arbitrary bytes as a walk-box payload and as a whole ".wbox" file,
// then writes what was read.
#include <cstddef>
#include <cstdint>

#include "navigation/walkboxes/WalkBoxes.h"
#include "propertyset/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache =
        fuzz_support::StartReading<EngineLibrary::ePropertySet>(&RegisterEngineTypes<EngineLibrary::eNavigation>);
    (void)cache;
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.wbox", &fuzz_support::ReadAndWriteBack<WalkBoxes>);
    return 0;
}

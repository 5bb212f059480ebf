// Reads arbitrary bytes as a skeleton payload and as a whole ".skl" file,
// then writes what was read.
#include <cstddef>
#include <cstdint>

#include "propertyset/fuzz/FuzzSupport.h"
#include "typedesc/skeleton/Skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<EngineLibrary::eTypeDesc>();
    (void)cache;
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.skl", &fuzz_support::ReadAndWriteBack<Skeleton>);
    return 0;
}

// Reads arbitrary bytes as an animation payload and as a whole ".anm" file,
// then writes what was read.
#include <cstddef>
#include <cstdint>

#include "animation/resource/Animation.h"
#include "propertyset/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache =
        fuzz_support::StartReading<EngineLibrary::ePropertySet>(&RegisterEngineTypes<EngineLibrary::eAnimation>);
    (void)cache;
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.anm", &fuzz_support::ReadAndWriteBack<Animation>);
    return 0;
}

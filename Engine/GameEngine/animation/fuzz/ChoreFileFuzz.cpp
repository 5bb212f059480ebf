// Reads arbitrary bytes as a chore payload and as a whole ".chore" file,
// then writes what was read.
#include <cstddef>
#include <cstdint>

#include "animation/chores/Chore.h"
#include "propertyset/fuzz/FuzzSupport.h"
#include "resource/HandleObjectInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<EngineLibrary::eAnimation>();
    (void)cache;
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.chore", &fuzz_support::ReadAndWriteBack<Chore>);
    // Embedded objects' records whose resources are gone.
    HandleObjectInfo::DeleteUnreferenced();
    return 0;
}

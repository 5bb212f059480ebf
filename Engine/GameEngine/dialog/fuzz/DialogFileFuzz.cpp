// Reads arbitrary bytes as a classic dialog payload and as a whole ".dlg"
// file, then writes what was read.
#include <cstddef>
#include <cstdint>

#include "dialog/resource/DialogResource.h"
#include "propertyset/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<EngineLibrary::eDialog>();
    (void)cache;
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.dlg", &fuzz_support::ReadAndWriteBack<DialogResource>);
    return 0;
}

// Reads arbitrary bytes as a dialog payload and as a whole ".dlog" file, then
// writes what was read.
#include <cstddef>
#include <cstdint>

#include "dlg/resource/Dlg.h"
#include "propertyset/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<EngineLibrary::eDlg>();
    (void)cache;
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.dlog", &fuzz_support::ReadAndWriteBack<Dlg>);
    return 0;
}

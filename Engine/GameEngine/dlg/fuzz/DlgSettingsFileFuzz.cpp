// Reads arbitrary bytes as a dialog settings payload and as a whole ".dss"
// file, then writes what was read.
#include <cstddef>
#include <cstdint>

#include "dlg/props/DlgSystemSettings.h"
#include "propertyset/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<EngineLibrary::eDlg>();
    (void)cache;
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.dss", &fuzz_support::ReadAndWriteBack<DlgSystemSettings>);
    return 0;
}

// Reads arbitrary bytes as a classic language database payload and as a
// whole ".langdb" file, then writes what was read.
#include <cstddef>
#include <cstdint>

#include "localization/classic/LanguageDatabase.h"
#include "propertyset/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<EngineLibrary::eLocalization>();
    (void)cache;
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.langdb", &fuzz_support::ReadAndWriteBack<LanguageDatabase>);
    return 0;
}

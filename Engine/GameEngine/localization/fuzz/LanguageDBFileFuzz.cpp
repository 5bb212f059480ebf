// Reads arbitrary bytes as a language database payload and as a whole
// ".landb" file, then writes what was read; whatever reads leaves nothing in
// the list of databases once it goes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dlg/localization/LanguageDB.h"
#include "propertyset/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<EngineLibrary::eLocalization>();
    (void)cache;
    const int before = LanguageDB::GetListCount();
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.landb", &fuzz_support::ReadAndWriteBack<LanguageDB>);
    if (LanguageDB::GetListCount() != before)
        std::abort();
    return 0;
}

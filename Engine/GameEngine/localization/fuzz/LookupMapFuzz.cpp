// Reads arbitrary bytes as a lookup map ("LanguageLookup.llm") payload and as
// a whole file, writes what was read back, and looks a few line ids up in
// what was read (its dialogs are not there, so no set finds one loaded).
#include <cstddef>
#include <cstdint>

#include "localization/lookup/LanguageLookupMap.h"
#include "propertyset/fuzz/FuzzSupport.h"

namespace {

void ReadLookAndWriteBack(MetaStream& in)
{
    LanguageLookupMap map;
    MetaClassDescription* type = GetMetaClassDescription<LanguageLookupMap>();
    if (PerformMetaOperation(&map, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &in) == eMetaOp_Fail)
        return;
    for (const uint32_t id : {0u, 1u, 7u, 0x20003001u, 0xFFFFFFFFu})
        map.FindDlg(id);
    MetaStreamMemory out;
    PerformMetaOperation(&map, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<EngineLibrary::eLocalization>();
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "LanguageLookup.llm", &ReadLookAndWriteBack);
    cache->FlushCache();
    return 0;
}

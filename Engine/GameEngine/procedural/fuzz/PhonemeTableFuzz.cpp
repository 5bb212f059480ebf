// Reads arbitrary bytes as a phoneme-table payload, as a whole ".ptable" file
// and through the cache's load; asks what was read for every phoneme's shape
// and length, then writes it.
#include <cstddef>
#include <cstdint>

#include "animvalues/PhonemeKey.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "propertyset/fuzz/FuzzSupport.h"

namespace {

void AskAndWriteBack(PhonemeTable& table)
{
    // The answers are thrown away: the lookups run only to show that they cope with whatever state
    // the read left in the table.
    Set<Symbol> loadable;
    table.CollectLoadablePhonemes(loadable);
    for (const Symbol& phoneme : PhonemeKey::sPhonemeSymbols) {
        table.GetAnimationName(phoneme);
        table.GetLength(phoneme);
    }
    MetaStreamMemory out;
    PerformMetaOperation(&table, GetMetaClassDescription<PhonemeTable>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &out);
}

// A table whose read fails is dropped here, neither queried nor written.
void ReadAskAndWriteBack(MetaStream& in)
{
    PhonemeTable table;
    if (PerformMetaOperation(&table, GetMetaClassDescription<PhonemeTable>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &in) == eMetaOp_Fail)
        return;
    AskAndWriteBack(table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the engine types are registered and the cache set up on the first input only;
    // later inputs in the same process reuse them.
    static ObjCacheMgr* cache =
        fuzz_support::StartReading<EngineLibrary::ePropertySet>(&RegisterEngineTypes<EngineLibrary::eProcedural>);
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.ptable", &ReadAskAndWriteBack);

    LoadRequest request;
    request.mName = "fuzz.ptable";
    request.mpData = data;
    request.mDataSize = uint32_t(size);
    // The load is given no object: what it makes comes back in the request's mpObject, so both the
    // result and the pointer are tested before use.
    if (PerformMetaOperation(nullptr, GetMetaClassDescription<PhonemeTable>(), nullptr, eMetaOpLoad,
                             &MetaOperation_Load, &request) != eMetaOp_Fail &&
        request.mpObject)
        AskAndWriteBack(*static_cast<PhonemeTable*>(request.mpObject));
    // Outside the success test, so an object left behind by a failed load is deleted too.
    if (request.mpObject)
        GetMetaClassDescription<PhonemeTable>()->Delete(request.mpObject);
    // Flushed after each input, so that objects cached for one do not carry over into the next.
    cache->FlushCache();
    return 0;
}

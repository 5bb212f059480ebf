// Reads arbitrary bytes as a ".prop" payload and as a whole meta stream into
// property sets, then writes what was read.
#include <cstddef>
#include <cstdint>

#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "propertyset/fuzz/FuzzSupport.h"
#include "propertyset/PropertySet.h"

namespace {

void Serialize(PropertySet& set, MetaStream& stream)
{
    PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading();
    (void)cache;
    {
        PropertySet set;
        MetaStreamMemory in(data, size);
        Serialize(set, in);
        MetaStreamMemory out;
        Serialize(set, out);
        PropertySet::UpdateAllPendingCallbacks();
    }
    fuzz_support::ReadAsFile(data, size, "fuzz.prop", [](MetaStream& stream) {
        PropertySet set;
        Serialize(set, stream);
    });
    return 0;
}

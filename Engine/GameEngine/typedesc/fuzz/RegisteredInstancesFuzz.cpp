// Reads arbitrary bytes as the payload of every registered array, map, set,
// handle and handle lock, made through its description, and writes back what
// was read.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "propertyset/fuzz/FuzzSupport.h"

namespace {

std::vector<MetaClassDescription*> Instances()
{
    std::vector<MetaClassDescription*> types;
    for (MetaClassDescription* d = MetaClassDescription::GetFirstDescription(); d; d = d->mNext) {
        const std::string_view name = d->mTypeName ? d->mTypeName : "";
        if ((d->mFlags & (eMetaClass_Container | eMetaClass_Handle)) || name.starts_with("HandleLock<") ||
            name.starts_with("DArray<"))
            types.push_back(d);
    }
    return types;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<kEngineTopLibrary>();
    static const std::vector<MetaClassDescription*> sTypes = Instances();
    (void)cache;
    if (size > (1u << 16))
        return 0;
    for (MetaClassDescription* type : sTypes) {
        void* object = type->New();
        if (!object)
            continue;
        MetaStreamMemory in(data, size);
        if (PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &in) !=
            eMetaOp_Fail) {
            MetaStreamMemory out;
            PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &out);
        }
        type->Delete(object);
    }
    return 0;
}

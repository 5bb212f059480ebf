// Reads arbitrary bytes as a skeleton payload and as a whole ".skl" file,
// then writes what was read.
#include <cstddef>
#include <cstdint>

#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "propertyset/fuzz/FuzzSupport.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

MetaOpResult Serialize(Skeleton& skeleton, MetaStream& stream)
{
    return PerformMetaOperation(&skeleton, GetMetaClassDescription<Skeleton>(), nullptr, eMetaOpSerialize,
                                &MetaOperation_Serialize, &stream);
}

// Reads `skeleton` from `in` and, when the stream did not fail, writes it.
void ReadAndWriteBack(Skeleton& skeleton, MetaStream& in)
{
    Serialize(skeleton, in);
    if (in.HasFailed())
        return;
    MetaStreamMemory out;
    Serialize(skeleton, out);
    skeleton.FindEntry(Symbol("root"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading(&RegisterSkeletonTypes);
    (void)cache;
    {
        Skeleton skeleton;
        MetaStreamMemory in(data, size);
        ReadAndWriteBack(skeleton, in);
    }
    fuzz_support::ReadAsFile(data, size, "fuzz.skl", [](MetaStream& stream) {
        Skeleton skeleton;
        ReadAndWriteBack(skeleton, stream);
    });
    return 0;
}

// Reads arbitrary bytes as a scene payload and as a whole ".scene" file, then
// writes what was read.
#include <cstddef>
#include <cstdint>

#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "propertyset/fuzz/FuzzSupport.h"
#include "propertyset/PropertySet.h"
#include "scene/Scene.h"

namespace {

MetaOpResult Serialize(Scene& scene, MetaStream& stream)
{
    return PerformMetaOperation(&scene, GetMetaClassDescription<Scene>(), nullptr, eMetaOpSerialize,
                                &MetaOperation_Serialize, &stream);
}

// Reads `scene` from `in` and, when that did not fail, writes it.
void ReadAndWriteBack(Scene& scene, MetaStream& in)
{
    if (Serialize(scene, in) == eMetaOp_Fail)
        return;
    MetaStreamMemory out;
    Serialize(scene, out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<EngineLibrary::eScene>();
    (void)cache;
    {
        Scene scene;
        MetaStreamMemory in(data, size);
        ReadAndWriteBack(scene, in);
    }
    fuzz_support::ReadAsFile(data, size, "fuzz.scene", [](MetaStream& stream) {
        Scene scene;
        ReadAndWriteBack(scene, stream);
    });
    PropertySet::UpdateAllPendingCallbacks();
    return 0;
}

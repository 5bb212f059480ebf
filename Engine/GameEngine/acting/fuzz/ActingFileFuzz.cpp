// Reads arbitrary bytes as a style guide, an actor-to-agent map and a
// style-guide override map, each as a payload and as a whole file, then writes
// what was read.
#include <cstddef>
#include <cstdint>

#include "acting/guides/StyleGuide.h"
#include "acting/maps/ActorAgentMapper.h"
#include "acting/maps/StyleGuideMapper.h"
#include "propertyset/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache =
        fuzz_support::StartReading<EngineLibrary::ePropertySet>(&RegisterEngineTypes<EngineLibrary::eActing>);
    (void)cache;
    using fuzz_support::ReadAndWriteBack;
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.style", &ReadAndWriteBack<StyleGuide>);
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.aam", &ReadAndWriteBack<ActorAgentMapper>);
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.sgm", &ReadAndWriteBack<StyleGuideMapper>);
    return 0;
}

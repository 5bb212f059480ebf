// Reads arbitrary bytes as an input mapper payload, as a whole ".imap" file
// and through the mapper's own load, names every mapped code, then writes
// what was read.
#include <cstddef>
#include <cstdint>

#include "media/input/InputMapper.h"
#include "media/input/PlatformInputMapper.h"
#include "propertyset/fuzz/FuzzSupport.h"

namespace {

// Takes a mapper that has already been read, from either the payload read or the load path. The
// key names and the written stream are thrown away; only running the code over those values
// matters.
void NameAndWriteBack(InputMapper& mapper)
{
    for (const InputMapper::EventMapping& mapping : mapper.mMappedEvents)
        InputMapper::GetKeyName(mapping.mInputCode);
    MetaStreamMemory out;
    PerformMetaOperation(&mapper, GetMetaClassDescription<InputMapper>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &out);
}

void ReadAndWriteBack(MetaStream& in)
{
    // A new mapper for each call, so nothing read from one stream carries over into the next. A
    // failed read returns before the mapper is named or written.
    InputMapper mapper;
    if (PerformMetaOperation(&mapper, GetMetaClassDescription<InputMapper>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &in) == eMetaOp_Fail)
        return;
    NameAndWriteBack(mapper);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Being a function-local static, the start-up runs for the first input only, and later inputs
    // reuse the registered types.
    static ObjCacheMgr* cache =
        fuzz_support::StartReading<EngineLibrary::ePropertySet>(&RegisterEngineTypes<EngineLibrary::eMedia>);
    (void)cache;
    if (!PlatformInputMapper::Get())
        PlatformInputMapper::Initialize();
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.imap", &ReadAndWriteBack);

    LoadRequest request;
    request.mName = "fuzz.imap";
    request.mpData = data;
    request.mDataSize = uint32_t(size);
    MetaClassDescription* type = GetMetaClassDescription<InputMapper>();
    const MetaOpResult result = InputMapper::MetaOperation_Load(nullptr, type, nullptr, &request);
    // The request can hold an object even when the load reports failure, so deletion depends on
    // the object alone, while naming and writing also need a result other than failure.
    if (request.mpObject) {
        if (result != eMetaOp_Fail)
            NameAndWriteBack(*static_cast<InputMapper*>(request.mpObject));
        type->Delete(request.mpObject);
    }
    return 0;
}

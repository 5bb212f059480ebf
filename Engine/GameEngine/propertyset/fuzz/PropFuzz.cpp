// Reads arbitrary bytes as a ".prop" payload and as a whole meta stream into
// property sets, then writes what was read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/thread/Thread.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "propertyset/PropertySet.h"
#include "resource/ObjCacheMgr.h"
#include "resource/ResourceRegistrations.h"

namespace {

void Serialize(PropertySet& set, MetaStream& stream)
{
    PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = [] {
        Thread::RecordMainThread();
        MetaClassDescription::RegisterAll();
        RegisterResourceTypes();
        RegisterPropertySetTypes();
        return new ObjCacheMgr;
    }();
    (void)cache;
    {
        PropertySet set;
        MetaStreamMemory in(data, size);
        Serialize(set, in);
        MetaStreamMemory out;
        Serialize(set, out);
        PropertySet::UpdateAllPendingCallbacks();
    }
    {
        std::vector<unsigned char> bytes(data, data + size);
        FileInterface_MemBuffer file;
        file.SetBuffer(bytes.data(), int(bytes.size()), 0, false);
        file.SetName("fuzz.prop");
        MetaStream stream;
        if (stream.Open(&file, MetaStream::eMetaStream_Read)) {
            PropertySet set;
            Serialize(set, stream);
            stream.Close();
        }
    }
    return 0;
}

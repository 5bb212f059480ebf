// Reads arbitrary bytes as a scene payload and as a whole ".scene" file, then
// writes what was read.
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
#include "scene/Scene.h"

namespace {

MetaOpResult Serialize(Scene& scene, MetaStream& stream)
{
    return PerformMetaOperation(&scene, GetMetaClassDescription<Scene>(), nullptr, eMetaOpSerialize,
                                &MetaOperation_Serialize, &stream);
}

void WriteBack(Scene& scene)
{
    MetaStreamMemory out;
    Serialize(scene, out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = [] {
        Thread::RecordMainThread();
        MetaClassDescription::RegisterAll();
        RegisterResourceTypes();
        RegisterPropertySetTypes();
        RegisterSceneTypes();
        return new ObjCacheMgr;
    }();
    (void)cache;
    {
        Scene scene;
        MetaStreamMemory in(data, size);
        if (Serialize(scene, in) != eMetaOp_Fail)
            WriteBack(scene);
    }
    {
        std::vector<unsigned char> bytes(data, data + size);
        FileInterface_MemBuffer file;
        file.SetBuffer(bytes.data(), int(bytes.size()), 0, false);
        file.SetName("fuzz.scene");
        MetaStream stream;
        if (stream.Open(&file, MetaStream::eMetaStream_Read)) {
            Scene scene;
            if (Serialize(scene, stream) != eMetaOp_Fail)
                WriteBack(scene);
            stream.Close();
        }
    }
    PropertySet::UpdateAllPendingCallbacks();
    return 0;
}

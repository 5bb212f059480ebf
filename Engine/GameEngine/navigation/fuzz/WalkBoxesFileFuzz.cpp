// Reads arbitrary bytes as a walk-box payload and as a whole ".wbox" file,
// searches paths over what was read, then writes it.
#include <cstddef>
#include <cstdint>

#include "navigation/paths/Path.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "propertyset/fuzz/FuzzSupport.h"

namespace {

Vector3 Middle(const WalkBoxes& boxes, int t)
{
    const WalkBoxes::Tri& tri = boxes.mTris[t];
    return (boxes.mVerts[tri.mVerts[0]].mPos + boxes.mVerts[tri.mVerts[1]].mPos + boxes.mVerts[tri.mVerts[2]].mPos) /
           3.0f;
}

// From the first triangle to the last, and to a point beside it with a
// radius: whatever the file's geometry and bits, a search must end.
void ReadSearchAndWriteBack(MetaStream& in)
{
    WalkBoxes boxes;
    MetaClassDescription* type = GetMetaClassDescription<WalkBoxes>();
    if (PerformMetaOperation(&boxes, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &in) == eMetaOp_Fail)
        return;
    if (!boxes.mTris.IsEmpty()) {
        const Vector3 first = Middle(boxes, 0), last = Middle(boxes, boxes.mTris.GetSize() - 1);
        Path path;
        boxes.FindPath(first, last, 0.0f, path, true);
        boxes.FindPath(first, last + Vector3(5.0f, 0.0f, 5.0f), 0.3f, path, true);
    }
    MetaStreamMemory out;
    PerformMetaOperation(&boxes, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache =
        fuzz_support::StartReading<EngineLibrary::ePropertySet>(&RegisterEngineTypes<EngineLibrary::eNavigation>);
    (void)cache;
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.wbox", &ReadSearchAndWriteBack);
    return 0;
}

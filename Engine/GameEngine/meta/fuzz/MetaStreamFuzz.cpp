// Opens a meta stream over arbitrary bytes and reads a small record from it.
#include <cstddef>
#include <cstdint>

#include "core/text/String.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/tests/MetaTestTypes.h"

using FuzzRecord = meta_test::Record;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so it is built on the first input and shared by the later ones.
    static EngineInstallWithTypes<EngineLibrary::eMeta> sEngine;
    static MetaClassDescription* const sRecord = GetMetaClassDescription<FuzzRecord>();
    (void)sRecord;
    // Inputs above 1 MiB are skipped, which also keeps the size within the int and uint32_t casts
    // below.
    if (size > (1u << 20))
        return 0;

    FileInterface_MemBuffer file;
    file.SetBuffer(const_cast<uint8_t*>(data), int(size), 0, false);
    file.SetName("fuzz.rec");
    MetaStream stream;
    if (stream.Open(&file, MetaStream::eMetaStream_Read)) {
        FuzzRecord record;
        MetaClassDescription* type = GetMetaClassDescription<FuzzRecord>();
        // The result is not looked at, so the block and string reads below run after a failed read
        // too.
        PerformMetaOperation(&record, type, nullptr, eMetaOpSerialize, MetaOperation_Serialize, &stream);
        // Exercise the remaining primitives on what is left.
        stream.BeginBlock();
        String text;
        stream.SerializeString(text);
        stream.SkipToEndOfBlock();
        stream.EndBlock();
        stream.Close();
    }

    // The same bytes as a memory-image load.
    LoadRequest request;
    request.mName = "fuzz.rec";
    request.mpData = data;
    request.mDataSize = uint32_t(size);
    MetaOperation_Load(nullptr, GetMetaClassDescription<FuzzRecord>(), nullptr, &request);
    // The load may leave no object. One that it leaves belongs to this function and is deleted
    // through the description it was loaded with, or it would leak on each input.
    if (request.mpObject)
        GetMetaClassDescription<FuzzRecord>()->Delete(request.mpObject);
    return 0;
}

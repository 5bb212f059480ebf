// Reads arbitrary bytes as a save file, as a restore and the load screen
// read one: judged by its size and first bytes from a folder, parsed whole
// (the record, every stored set, the reserved bytes, the image trailer),
// its image stream read as a texture, and its stored sets written back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "filesys/FileMemory.h"
#include "propertyset/fuzz/FuzzSupport.h"
#include "render/textures/Z6Texture.h"
#include "services/saves/SaveFile.h"
#include "services/saves/SaveGame.h"

namespace {

void ReadImage(const std::vector<uint8_t>& bytes, const SaveFileContents& contents)
{
    // The trailer said where; it must lie inside the file.
    if (size_t(contents.mImageOffset) + contents.mImageSize > bytes.size())
        std::abort();
    std::unique_ptr<FileMemory> file =
        save_file::MemoryFileOf(bytes.data() + contents.mImageOffset, contents.mImageSize, "fuzz.save");
    MetaClassDescription* type = GetMetaClassDescription<Z6Texture>();
    auto* texture = static_cast<Z6Texture*>(type->New());
    MetaStream stream;
    if (file && texture && stream.Open(file.get(), MetaStream::eMetaStream_Read))
        PerformMetaOperation(texture, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream);
    stream.Close();
    type->Delete(texture);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache =
        fuzz_support::StartReading<EngineLibrary::ePropertySet>(&RegisterEngineTypes<EngineLibrary::eServices>);
    (void)cache;
    const std::vector<uint8_t> bytes(data, data + size);
    SaveFileContents contents;
    std::string error;
    if (!save_file::Parse(bytes, "fuzz.save", contents, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (contents.mSets.size() != size_t(contents.mRecord.mRuntimePropNames.GetNumElements()) +
                                     size_t(contents.mRecord.mAdditionalPropNames.GetNumElements()))
        std::abort();
    for (const SaveFileContents::StoredSet& stored : contents.mSets) {
        if (!stored.mpSet)
            std::abort();
        MetaStreamMemory out;
        PerformMetaOperation(stored.mpSet.get(), GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &out);
    }
    if (contents.mImageSize != 0)
        ReadImage(bytes, contents);
    return 0;
}

// The save image: a picture of the screen cached for the next save, and the
// picture a save carries, read for a load screen without restoring it.
#include <string>
#include <vector>

#include "filesys/FileMemory.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "render/textures/Z6Texture.h"
#include "resource/ObjCacheMgr.h"
#include "services/saves/SaveFile.h"
#include "services/saves/SaveGame.h"
#include "shell/GameEngine.h"

namespace {

// The texture record of that name, made empty and resident when missing.
// A texture the game loaded from a file of that name is never taken.
HandleObjectInfo* ImageRecord(const String& name)
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return nullptr;
    MetaClassDescription* type = GetMetaClassDescription<Z6Texture>();
    HandleObjectInfo* record = cache->FindObject(name);
    if (record) {
        // Both callers cast mpObject to Z6Texture unchecked, so the type is settled here. On null,
        // CacheImage does nothing and GetImage returns the empty handle.
        if (record->mpObjectDescription != type || record->HasFlag(HandleObjectInfo::eLoadable) || !record->mpObject)
            return nullptr;
        return record;
    }
    auto* texture = static_cast<Z6Texture*>(type->New());
    if (!texture)
        return nullptr;
    texture->mName = name;
    record = cache->AddObject<Z6Texture>(name, texture);
    // If the record did not take this texture, nothing else holds it, so it is deleted here
    // through the type that made it.
    if (!record || record->mpObject != texture) {
        type->Delete(texture);
        return nullptr;
    }
    record->SetNonPurgeable(true);
    return record;
}

} // namespace

// Has to run before a Save with an image: Save takes no picture itself, it only stores what the
// record named kImageName holds by then.
void SaveGame::CacheImage()
{
    HandleObjectInfo* record = ImageRecord(String(kImageName));
    if (!record)
        return;
    Handle<Z6Texture> handle(record);
    record->SetNonPurgeable(true);
    static_cast<Z6Texture*>(record->mpObject)->CaptureScreenImage();
}

Handle<Z6Texture> SaveGame::GetImage(const String& name)
{
    String textureName = SaveFileName(name);
    if (textureName.empty())
        return Handle<Z6Texture>();
    // The cache record is named after the save, so "slot.save" keeps its picture under
    // "slot.d3dtx", apart from the record CacheImage fills.
    textureName.SetExtension("d3dtx");
    HandleObjectInfo* record = ImageRecord(textureName);
    if (!record)
        return Handle<Z6Texture>();
    // Set only after the early returns; everything below must run on to the matching
    // SetBusy(false).
    GameEngine::SetBusy(true);
    Handle<Z6Texture> handle(record);
    FileSys_Directory* folder =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation) : nullptr;
    std::vector<uint8_t> bytes;
    std::string error;
    uint32_t offset = 0, size = 0;
    // A save that cannot be read or has no image stops here, before the texture is touched.
    bool ok = folder && save_file::ReadWholeFile(*folder, SaveFileName(name), bytes, error) &&
              save_file::FindImage(bytes, offset, size);
    if (ok) {
        auto* texture = static_cast<Z6Texture*>(record->mpObject);
        // The record may still hold the picture of an earlier call for the same save.
        texture->ReleaseAll();
        std::unique_ptr<FileMemory> file = save_file::MemoryFileOf(bytes.data() + offset, size, textureName);
        MetaStream stream;
        // The operation's own success is not enough: a stream that failed on the way counts as a
        // failed read too.
        ok = file && stream.Open(file.get(), MetaStream::eMetaStream_Read) &&
             PerformMetaOperation(texture, GetMetaClassDescription<Z6Texture>(), nullptr, eMetaOpSerialize,
                                  &MetaOperation_Serialize, &stream) == eMetaOp_Succeed &&
             !stream.HasFailed();
        stream.Close();
        // A half-read picture is dropped, but the record stays cached and is reused by the next
        // call.
        if (!ok)
            texture->ReleaseAll();
    }
    GameEngine::SetBusy(false);
    return ok ? handle : Handle<Z6Texture>();
}

/*
 * Fetches a save file's bytes and takes them apart: ReadWholeFile loads them from a folder, and
 * Parse turns them into the saved record, its property sets and the place of an optional image at
 * the end. Both check the first bytes themselves, so Parse can also be given bytes from elsewhere.
 * Errors are phrases about "it", ready to follow the file's name in a message.
 */
#include "services/saves/SaveFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "filesys/FileInterface.h"
#include "filesys/FileMemory.h"
#include "filesys/FileSys_Directory.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"

namespace save_file {
namespace {

// The magic of a meta stream and the version count after it.
constexpr int kHeadBytes = 8;

// Anything else is refused before the stream's reader sees it.
bool StartsAsMetaStream(const std::vector<uint8_t>& bytes)
{
    uint32_t magic = 0;
    // Also keeps the four-byte copy below within the data.
    if (bytes.size() < size_t(kHeadBytes))
        return false;
    std::memcpy(&magic, bytes.data(), 4);
    switch (magic) {
    case MetaStream::eMagic_NIBM:
    case MetaStream::eMagic_SEBM:
    case MetaStream::eMagic_MBIN2a:
    case MetaStream::eMagic_MBIN2b:
    case MetaStream::eMagic_MBIN2c:
    case MetaStream::eMagic_ERTM:
    case MetaStream::eMagic_MSV3: return true;
    default: return false;
    }
}

} // namespace

bool ReadWholeFile(FileSys_Directory& folder, const String& name, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    if (!folder.ExistFile(name)) {
        error = "there is no such save";
        return false;
    }
    FileInterface* file = folder.OpenFile(name, FileInterface::eModeRead);
    if (!file) {
        error = "it cannot be opened";
        return false;
    }
    // Judged before it is read: its size first, then its first bytes, so a
    // file that cannot be a save costs no more than those.
    const int size = file->GetSize();
    bool ok = size >= 0 && file->Seek(0, 0) == 0;
    if (!ok)
        error = "it cannot be read";
    if (ok && size > kMaxSaveFileSize) {
        ok = false;
        error = "it is too large (" + std::to_string(size) + " bytes; a save holds at most " +
                std::to_string(kMaxSaveFileSize) + ")";
    }
    if (ok) {
        // A five-byte file is read whole and then refused for its length; an empty one skips the
        // read and gets its own error text.
        const int head = std::min(size, kHeadBytes);
        out.resize(size_t(head));
        ok = head == 0 || file->Read(out.data(), head) == head;
        if (!ok)
            error = "it cannot be read";
        else if (!StartsAsMetaStream(out)) {
            ok = false;
            error = size == 0 ? "it is empty" : "it is not a meta stream file";
        }
    }
    // Growing keeps the eight bytes already read, and the file stands just past them: for 100
    // bytes the second read asks for 92.
    if (ok && size > kHeadBytes) {
        out.resize(size_t(size));
        ok = file->Read(out.data() + kHeadBytes, size - kHeadBytes) == size - kHeadBytes;
        if (!ok)
            error = "it cannot be read";
    }
    // Failures since the file was opened clear `ok` instead of returning, so that this close is
    // reached.
    folder.CloseFile(file);
    if (!ok)
        out.clear();
    return ok;
}

std::unique_ptr<FileMemory> MemoryFileOf(const uint8_t* data, size_t size, const String& name)
{
    auto file = std::make_unique<FileMemory>();
    file->SetName(name);
    if (size > 0 && file->Write(data, int(size)) != int(size))
        return nullptr;
    file->Seek(0, 0);
    return file;
}

// The last eight bytes may be a trailer: the image's offset, then a marker. In a 1000-byte file
// with a stored offset of 700, the image ends at 992 and has 292 bytes. Without such a trailer
// both results stay 0, and Parse takes all the bytes as the stream.
bool FindImage(const std::vector<uint8_t>& bytes, uint32_t& offset, uint32_t& size)
{
    offset = size = 0;
    if (bytes.size() < 16)
        return false;
    uint32_t storedOffset = 0, marker = 0;
    std::memcpy(&storedOffset, bytes.data() + bytes.size() - 8, 4);
    std::memcpy(&marker, bytes.data() + bytes.size() - 4, 4);
    const uint64_t imageEnd = bytes.size() - 8;
    // The image begins after a meta stream's magic at least and ends before the trailer.
    if (marker != SaveGame::kImageMarker || storedOffset < 4 || storedOffset >= imageEnd)
        return false;
    offset = storedOffset;
    size = uint32_t(imageEnd - storedOffset);
    return true;
}

namespace {

bool ReadSet(MetaStream& stream, SaveFileContents::StoredSet& stored)
{
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    auto* set = static_cast<PropertySet*>(type->New());
    if (!set)
        return false;
    // Owned at once, so a set whose read fails is still released, and through its type's Delete,
    // since its type's New made it.
    stored.mpSet = std::shared_ptr<PropertySet>(set, [type](PropertySet* p) { type->Delete(p); });
    return PerformMetaOperation(set, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream) ==
               eMetaOp_Succeed &&
           !stream.HasFailed();
}

} // namespace

// Reads the record, then the sets it names, then the reserved bytes. `out` starts fresh but is not
// emptied on failure, so its contents count only when the result is true.
bool Parse(const std::vector<uint8_t>& bytes, const String& name, SaveFileContents& out, std::string& error)
{
    out = SaveFileContents();
    if (!StartsAsMetaStream(bytes)) {
        error = bytes.empty() ? "it is empty" : "it is not a meta stream file";
        return false;
    }
    uint32_t imageOffset = 0, imageSize = 0;
    const bool hasImage = FindImage(bytes, imageOffset, imageSize);
    // The stream is given just the bytes before the image, so the image and trailer are never read
    // as stream data.
    const size_t streamSize = hasImage ? imageOffset : bytes.size();
    std::unique_ptr<FileMemory> file = MemoryFileOf(bytes.data(), streamSize, name);
    if (!file) {
        error = "it does not fit in memory";
        return false;
    }
    // Declared after `file`, hence destroyed before it: the stream was opened on a plain pointer
    // to that file.
    MetaStream stream;
    if (!stream.Open(file.get(), MetaStream::eMetaStream_Read)) {
        error = "it is not a meta stream file";
        return false;
    }
    MetaClassDescription* recordType = GetMetaClassDescription<SaveGame>();
    if (PerformMetaOperation(&out.mRecord, recordType, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream) !=
            eMetaOp_Succeed ||
        stream.HasFailed()) {
        error = "its saved record is damaged";
        stream.Close();
        return false;
    }
    out.mSets.reserve(out.mRecord.mRuntimePropNames.size() + out.mRecord.mAdditionalPropNames.size());
    // The sets get their names from the record's two lists, runtime names first, so this order
    // decides which name each set in the stream receives.
    for (int pass = 0; pass < 2; ++pass) {
        const Set<String>& names = pass == 0 ? out.mRecord.mRuntimePropNames : out.mRecord.mAdditionalPropNames;
        for (const String& setName : names) {
            SaveFileContents::StoredSet& stored = out.mSets.emplace_back();
            stored.mName = setName;
            stored.mbAdditional = pass == 1;
            if (setName.empty() || !ReadSet(stream, stored)) {
                error = "its property set \"" + setName.ToStdString() + "\" is damaged";
                stream.Close();
                return false;
            }
        }
    }
    // The values are not used; reading them shows that the file goes on past the last set as far
    // as it must.
    uint8_t reserved[SaveGame::kReservedBytes];
    if (stream.ReadData(reserved, SaveGame::kReservedBytes) != SaveGame::kReservedBytes || stream.HasFailed()) {
        error = "it is truncated";
        stream.Close();
        return false;
    }
    stream.Close();
    if (hasImage) {
        out.mImageOffset = imageOffset;
        out.mImageSize = imageSize;
    }
    return true;
}

} // namespace save_file

/*
 * Builds a file made of a plain meta stream header followed by raw data, and writes it to disk
 * with a check. Build serializes the object through a MetaStream into memory, reads that stream
 * back to get the deciphered payload, and assembles the header by hand from the magic, the version
 * list and the payload. Write puts these bytes into a file that is compared with them before it
 * may replace the old one.
 */
#include "media/sound/SoundHeaderFile.h"

#include "filesys/FileInterface.h"
#include "filesys/FileMemory.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// Copies the value's bytes as they lie in memory, so the file takes the machine's byte order and T
// must be a plain value without pointers.
template <class T>
void Append(std::vector<uint8_t>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

} // namespace

bool SoundHeaderFile::Build(void* object, MetaClassDescription* type, const uint8_t* data, size_t size,
                            std::vector<uint8_t>* out)
{
    out->clear();
    FileMemory written;
    {
        // The inner scope ends the writing stream before the same memory is opened for reading.
        MetaStream stream;
        if (!stream.Open(&written, MetaStream::eMetaStream_Write))
            return false;
        if (PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream) !=
                eMetaOp_Succeed ||
            stream.HasFailed()) {
            stream.Abandon();
            return false;
        }
        if (!stream.Close())
            return false;
    }
    // The same stream, deciphered, laid out plain.
    written.Seek(0, 0);
    MetaStream back;
    if (!back.Open(&written, MetaStream::eMetaStream_Read))
        return false;
    // Opening has already consumed the stream's own header, so what remains is the object's
    // payload.
    const int64_t payload = back.GetBytesRemaining();
    std::vector<uint8_t> bytes(static_cast<size_t>(payload > 0 ? payload : 0));
    const bool read = back.ReadData(bytes.data(), int(bytes.size())) == int(bytes.size()) && !back.HasFailed();
    // The list is copied while the stream is still open, for the new header below.
    const std::vector<MetaVersionEntry> versions = back.GetVersionList();
    back.Close();
    if (!read)
        return false;
    // The layout is the magic, the number of versions, the entries, the payload and then the data.
    // Entry fields are appended one by one, so no struct padding gets into the file.
    Append(*out, uint32_t(MetaStream::eMagic_ERTM));
    Append(*out, uint32_t(versions.size()));
    for (const MetaVersionEntry& entry : versions) {
        Append(*out, entry.mTypeSymbol.mCrc64);
        Append(*out, entry.mVersionCrc);
    }
    out->insert(out->end(), bytes.begin(), bytes.end());
    if (size)
        out->insert(out->end(), data, data + size);
    return true;
}

bool SoundHeaderFile::Write(const String& name, void* object, MetaClassDescription* type, const uint8_t* data,
                            size_t size)
{
    std::vector<uint8_t> bytes;
    FileSysBase* root = FileSysBase::GetRoot();
    if (!root || !Build(object, type, data, size, &bytes))
        return false;
    const String folder = name.Directory();
    // The name is opened by its last part alone, so its folder has to become the current directory
    // first.
    if (!folder.empty() && !root->SetCurrentDirectoryByPath(folder))
        return false;
    // A name without a folder goes to the directory that already holds such a file, or else to the
    // thread's current one.
    FileSys_Directory* directory = folder.empty() ? root->FindDirectoryContaining(name) : root->GetThreadDirectory();
    if (!directory)
        directory = root->GetThreadDirectory();
    FileInterface* file = directory ? directory->OpenFile(name.FileName(), FileInterface::eModeWrite) : nullptr;
    if (!file)
        return false;
    file->SetDirectory(directory);
    // The new file takes the old one's place only when it reads back whole.
    file->SetCommitCheck([&bytes](FileInterface& written) {
        // `bytes` is captured by reference, so the file has to be closed before this function
        // returns.
        std::vector<uint8_t> back(bytes.size());
        return written.GetSize() == int(bytes.size()) && written.Seek(0, 0) == 0 &&
               written.Read(back.data(), int(back.size())) == int(back.size()) && back == bytes;
    });
    // A short write fails the close, which keeps the old file.
    file->Write(bytes.data(), int(bytes.size()));
    return root->CloseFile(file);
}

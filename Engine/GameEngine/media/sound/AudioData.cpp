/*
 * Reads and writes an audio file: a small header, then sound data running to the file's end. Load
 * opens the file and hands it to LoadFrom, which runs the class's serialize operation over a
 * MetaStream; that fills the header fields and notes where the data starts and how long it is.
 * RewriteFile depends on that name and offset, so the object must have been loaded first: it pulls
 * the old data into memory, then has WriteFile put a fresh header before it.
 */
#include "media/sound/AudioData.h"

#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "media/sound/SoundHeaderFile.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "resource/HandleObjectInfo.h"

namespace {

MetaOpResult Rewrite(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return pObj && static_cast<AudioData*>(pObj)->RewriteFile() ? eMetaOp_Succeed : eMetaOp_Fail;
}

// The wave-format record is stored as plain little-endian numbers.
template <class T>
void SerializeRaw(MetaStream& stream, T& value)
{
    // The value's raw bytes go through, so a field's declared width is its width in the file;
    // changing its type changes the format.
    stream.Serialize(&value, int(sizeof(T)));
}

} // namespace

MetaOpResult AudioData::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* audio = static_cast<AudioData*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!audio || !stream)
        return eMetaOp_Fail;
    // The described members, mFilename and mLength, go first and the record follows, so this order
    // is the file's layout.
    if (::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData) != eMetaOp_Succeed)
        return eMetaOp_Fail;
    if (stream->IsReading()) {
        // Cleared so that no old format values survive a stream that ends early; mExtraSize is not
        // in the file and gets its constant here.
        audio->mFormatTag = audio->mChannels = audio->mBlockAlign = audio->mBitsPerSample = 0;
        audio->mSamplesPerSec = audio->mAvgBytesPerSec = 0;
        audio->mExtraSize = 18;
    }
    // Written as zero and dropped on reading. With these two the record takes 2+2+4+4+2+2+4+4 = 24
    // bytes.
    int32_t unused[2] = {0, 0};
    SerializeRaw(*stream, audio->mChannels);
    SerializeRaw(*stream, audio->mBitsPerSample);
    SerializeRaw(*stream, audio->mSamplesPerSec);
    SerializeRaw(*stream, audio->mAvgBytesPerSec);
    SerializeRaw(*stream, audio->mBlockAlign);
    SerializeRaw(*stream, audio->mFormatTag);
    SerializeRaw(*stream, unused[0]);
    SerializeRaw(*stream, unused[1]);
    if (stream->HasFailed())
        return eMetaOp_Fail;
    if (stream->IsReading()) {
        audio->mName = stream->GetFileName();
        // The header has just been consumed, so the data begins here: a 5000-byte file read up to
        // 120 gives offset 120 and size 4880.
        audio->mDataOffset = stream->Tell();
        FileInterface* file = stream->GetFile();
        audio->mDataSize = file ? file->GetSize() - audio->mDataOffset : 0;
    }
    return eMetaOp_Succeed;
}

bool AudioData::WriteFile(const String& name)
{
    return SoundHeaderFile::Write(name, this, GetMetaClassDescription<AudioData>(), mDataBuffer.data(),
                                  mDataBuffer.size());
}

std::unique_ptr<AudioData> AudioData::Load(const String& name, const char** error)
{
    *error = nullptr;
    FileInterface* file =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->OpenFile(name, FileInterface::eModeRead) : nullptr;
    if (!file) {
        *error = "the file cannot be opened";
        return nullptr;
    }
    std::unique_ptr<AudioData> audio = LoadFrom(file, error);
    FileSysBase::GetRoot()->CloseFile(file);
    // The requested name replaces the stream's; RewriteFile later opens the file by it.
    if (audio)
        audio->mName = name;
    return audio;
}

std::unique_ptr<AudioData> AudioData::LoadFrom(FileInterface* file, const char** error)
{
    *error = nullptr;
    auto audio = std::make_unique<AudioData>();
    bool read = false;
    {
        MetaStream stream;
        read = file->Seek(0, 0) == 0 && stream.Open(file, MetaStream::eMetaStream_Read) &&
               PerformMetaOperation(audio.get(), GetMetaClassDescription<AudioData>(), nullptr, eMetaOpSerialize,
                                    &AudioData::MetaOperation_Serialize, &stream) == eMetaOp_Succeed &&
               !stream.HasFailed();
        stream.Abandon();
    }
    if (!read) {
        *error = "its header is damaged or cut short";
        return nullptr;
    }
    if (audio->mDataSize <= 0) {
        *error = "no audio data follows its header";
        return nullptr;
    }
    return audio;
}

bool AudioData::RewriteFile()
{
    if (!FileSysBase::GetRoot())
        return false;
    FileInterface* file = FileSysBase::GetRoot()->OpenFile(mName, FileInterface::eModeRead);
    if (!file)
        return false;
    // Zero or less makes an empty vector and stops the read chain before the seek, so the file
    // stays as it was.
    const int size = file->GetSize() - mDataOffset;
    std::vector<uint8_t> data(size_t(size > 0 ? size : 0));
    const bool read = size > 0 && file->Seek(mDataOffset, 0) == mDataOffset && file->Read(data.data(), size) == size;
    // Closed before WriteFile replaces the same path; the data is in memory by now.
    FileSysBase::GetRoot()->CloseFile(file);
    if (!read)
        return false;
    mDataBuffer = std::move(data);
    const bool written = WriteFile(mName);
    if (written) {
        mDataSize = int(mDataBuffer.size());
        if (FileInterface* rewritten = FileSysBase::GetRoot()->OpenFile(mName, FileInterface::eModeRead)) {
            // The data is the file's tail, so subtraction gives the new header's length: 5010
            // bytes with 4880 of data put it at 130.
            mDataOffset = rewritten->GetSize() - mDataSize;
            FileSysBase::GetRoot()->CloseFile(rewritten);
        }
    }
    mDataBuffer.clear();
    return written;
}

MetaClassDescription* AudioData::DescribeMetaClass(MetaClassDescription* d)
{
    // Static because the description receives their addresses; another row in kRows needs room in
    // sMembers too.
    static MetaOperationDescription sOperations[2];
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[] = {
        {"mFilename", MetaMemberOffset(&AudioData::mFilename), 0, &GetMetaClassDescription<String>},
        {"mLength", MetaMemberOffset(&AudioData::mLength), 0, &GetMetaClassDescription<float>},
    };
    d->mLifecycle = &MetaLifecycle<AudioData>::kTable;
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &AudioData::MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpTwentyNine, &Rewrite);
    d->AddMembers(sMembers, kRows);
    return d;
}

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "resource/Ptr.h"

class FileInterface;
class HandleObjectInfo;

// The header of an "aud" file: a name, a length and a wave-format record,
// followed in the file by Ogg Vorbis data up to its end.
class AudioData {
public:
    AudioData() = default;
    AudioData(const AudioData&) = default;
    AudioData& operator=(const AudioData&) = delete;
    ~AudioData() = default;

    // Reads the header of the "aud" file `name`; null, with the fault in
    // `error`, when it cannot be read or no data follows it.
    static std::unique_ptr<AudioData> Load(const String& name, const char** error);
    // The same over a file the caller keeps.
    static std::unique_ptr<AudioData> LoadFrom(FileInterface* file, const char** error);

    // Tools: the Ogg Vorbis bytes that WriteFile writes after the header.
    void SetDataBuffer(std::vector<uint8_t> data) { mDataBuffer = std::move(data); }
    // Writes the header and the data as the "aud" file at the engine path
    // `name`, in place of any file there.
    bool WriteFile(const String& name);
    // Writes the header again followed by the data that follows it now,
    // replacing the file it was read from.
    bool RewriteFile();

    int GetDataOffset() const { return mDataOffset; }
    int GetDataSize() const { return mDataSize; }
    const String& GetName() const { return mName; }

    static const char* GetMetaTypeName() { return "AudioData"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    String mFilename;
    float mLength = 0.0f;
    uint16_t mFormatTag = 0;
    uint16_t mChannels = 0;
    uint32_t mSamplesPerSec = 0;
    uint32_t mAvgBytesPerSec = 0;
    uint16_t mBlockAlign = 0;
    uint16_t mBitsPerSample = 0;
    uint16_t mExtraSize = 0;
    Ptr<HandleObjectInfo> mpHandleObjectInfo;

private:
    std::vector<uint8_t> mDataBuffer;
    String mName;
    int mDataOffset = 0;
    int mDataSize = 0;
};

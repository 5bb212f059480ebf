/*
 * Turns a named sound file into samples in memory or into a sound of the audio backend.
 * ReadSoundFile loads the bytes into a pool block, DecodeSoundBytes picks a reader by the leading
 * bytes, and the result describes PCM that CreateDecodedSound hands to the backend. A wave is not
 * copied: its samples point into the file's block, which then has to live on in the DecodedSound,
 * while the other readers bring a block of their own. CreateStreamedSound skips all this and gives
 * the backend a reader instead.
 */
#include "media/sound/SoundFileDecode.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/SoundFileDecoders.h"
#include "media/sound/SoundStreamReader.h"
#include "Platform/audio/AudioWave.h"

namespace {

// Larger files are refused before anything is read.
constexpr uint32_t kMaxFileBytes = 256u << 20;

// `ending` must be in lower case, as only the name's characters are lowered.
bool EndsWithIgnoringCase(const String& name, const char* ending)
{
    const size_t length = std::strlen(ending);
    if (name.size() < length)
        return false;
    const char* tail = name.c_str() + name.size() - length;
    // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != ending[i])
            return false;
    return true;
}

// Leaves mpBlock unset and points mpSamples into `bytes`, so the caller has to keep those bytes
// for as long as the samples are used.
bool DecodeWave(const uint8_t* bytes, uint32_t size, DecodedSound* out, const char** error)
{
    AudioWave wave;
    if (AudioWave::Parse(bytes, size, &wave) != eAudioOk) {
        *error = "not a PCM wave file, or a chunk runs past its end";
        return false;
    }
    out->mpSamples = bytes + wave.mDataOffset;
    out->mBytes = wave.mDataBytes;
    out->mChannels = wave.mChannels;
    out->mFrequency = wave.mFrequency;
    out->mFormat = wave.mFormat;
    return true;
}

} // namespace

DecodedSound::~DecodedSound()
{
    FmodAudio::PoolFree(mpBlock);
}

// The name is tested before the contents, so an empty .mid file is refused as MIDI and not as
// empty. After that the extension plays no part: a wave named .mp3 still goes to the wave reader.
bool DecodeSoundBytes(const String& name, const uint8_t* bytes, uint32_t size, DecodedSound* out, const char** error)
{
    if (EndsWithIgnoringCase(name, ".mid") || EndsWithIgnoringCase(name, ".mod")) {
        *error = "MIDI and tracker modules are not played";
        return false;
    }
    if (size == 0) {
        *error = "the file is empty";
        return false;
    }
    // The size test keeps the comparison within the bytes; a file of one to three bytes falls
    // through to FFmpeg.
    if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0)
        return DecodeWave(bytes, size, out, error);
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0)
        return DecodeVorbis(bytes, size, out, error);
    return DecodeWithFFmpeg(bytes, size, out, error);
}

namespace {

// The file's bytes from `offset` to its end, in a block of the sound pool.
bool ReadSoundFile(const String& name, int offset, void** block, uint32_t* bytes, const char** error)
{
    *block = nullptr;
    *bytes = 0;
    if (!FileSysBase::GetRoot()) {
        *error = "no file system";
        return false;
    }
    FileInterface* file = FileSysBase::GetRoot()->OpenFile(name, FileInterface::eModeRead);
    if (!file) {
        *error = "the file cannot be opened";
        return false;
    }
    const int fileSize = file->GetSize();
    // Only the part from `offset` on is read and counted against the limit: a file of 1000 bytes
    // with offset 200 gives 800.
    const int size = fileSize - offset;
    void* data = nullptr;
    int read = 0;
    if (offset >= 0 && size > 0 && uint32_t(size) <= kMaxFileBytes) {
        data = FmodAudio::PoolAlloc(size_t(size));
        // If the allocation or the seek fails, `read` stays 0 and cannot equal the positive size,
        // so the check below catches it.
        if (data && file->Seek(offset, 0) == offset)
            read = file->Read(data, size);
    }
    // The file is closed before the outcome is judged, so one close serves success and failure.
    FileSysBase::GetRoot()->CloseFile(file);
    if (offset < 0 || size <= 0 || uint32_t(size) > kMaxFileBytes || !data || read != size) {
        FmodAudio::PoolFree(data);
        // In a file of 1000 bytes an offset of 1200 gives -200 and this message, while an offset
        // of exactly 1000 leaves 0 bytes and counts as empty.
        if (offset > 0 && size < 0)
            *error = "its data offset lies past the end of the file";
        else if (size <= 0)
            *error = "the file is empty";
        else if (uint32_t(size) > kMaxFileBytes)
            *error = "the file is too large";
        else if (!data)
            *error = "no memory in the sound pool";
        else
            *error = "the file cannot be read";
        return false;
    }
    *block = data;
    *bytes = uint32_t(size);
    return true;
}

} // namespace

// `out` must come in fresh: a null mpBlock after decoding is what marks samples that still lie in
// the file's block.
bool DecodeSoundFile(const String& name, DecodedSound* out, const char** error)
{
    void* block = nullptr;
    uint32_t size = 0;
    if (!ReadSoundFile(name, 0, &block, &size, error))
        return false;
    // A wave keeps its samples where they lie in the file's bytes; the other
    // readers decode into a block of their own.
    const bool decoded = DecodeSoundBytes(name, static_cast<const uint8_t*>(block), size, out, error);
    // The wave case: the file's block changes owner and is freed by ~DecodedSound.
    if (decoded && !out->mpBlock) {
        out->mpBlock = block;
        return true;
    }
    // Either decoding failed or the reader made its own block; in both cases nothing in `out`
    // needs the file's bytes any more.
    FmodAudio::PoolFree(block);
    return decoded;
}

// The file's block can be freed whatever the outcome, since the Vorbis reader leaves its samples
// in a separate block.
bool DecodeVorbisFileAt(const String& name, int offset, DecodedSound* out, const char** error)
{
    void* block = nullptr;
    uint32_t size = 0;
    if (!ReadSoundFile(name, offset, &block, &size, error))
        return false;
    const bool decoded = DecodeVorbis(static_cast<const uint8_t*>(block), size, out, error);
    FmodAudio::PoolFree(block);
    return decoded;
}

AudioSoundHandle CreateDecodedSound(const String& name, const DecodedSound& decoded, uint32_t mode, void* userData,
                                    const char** error)
{
    AudioBackend* system = FmodAudio::GetSystem();
    if (!system) {
        *error = "the sound system is not running";
        return 0;
    }
    AudioCreateInfo info = decoded.GetCreateInfo();
    info.mpUserData = userData;
    AudioSoundHandle sound = 0;
    // Raw mode means the backend finds no header to parse; the channel count, rate and format come
    // from `info` alone.
    const AudioResult result =
        system->CreateSound(name.c_str(), mode | eAudioModeOpenMemory | eAudioModeOpenRaw, &info, &sound);
    if (result != eAudioOk) {
        *error = FmodAudio::ErrorText(result);
        return 0;
    }
    return sound;
}

AudioSoundHandle CreateStreamedSound(const String& name, int offset, uint32_t mode, void* userData, const char** error)
{
    AudioBackend* system = FmodAudio::GetSystem();
    if (!system) {
        *error = "the sound system is not running";
        return 0;
    }
    AudioCreateInfo info;
    info.mpUserData = userData;
    // Making the reader only stores the name and offset, so a missing or unreadable file shows up
    // when its Open is called. The unique_ptr gives up ownership here, and `info` carries the bare
    // pointer.
    info.mpStream = MakeSoundStreamReader(name, offset).release();
    AudioSoundHandle sound = 0;
    const AudioResult result = system->CreateSound(name.c_str(), mode | eAudioModeCreateStream, &info, &sound);
    if (result != eAudioOk) {
        *error = FmodAudio::ErrorText(result);
        return 0;
    }
    return sound;
}

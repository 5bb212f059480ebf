/*
 * Turns the Speex packets of a voice into PCM on demand, and enciphers and rewrites them for
 * tools. Loading reads and checks the header, then leaves the file open with mDataOffset at the
 * first packet. InitDecoder must come before any decoding, since it creates the Speex state and
 * sets mPacketSamples; ReadSamples and DecodePacket then both go through DecodeLocked, which
 * fetches, deciphers and decodes one packet. Packet bytes come from mPacketBuffer when it is
 * filled, otherwise from the file. The voice-data lock is not recursive, so the private helpers
 * expect it to be held already and do not take it.
 */
#include "media/sound/VoiceData.h"

#include <speex/speex.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/codec/Blowfish.h"
#include "core/console/ConsoleBase.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/SoundHeaderFile.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "resource/HandleObjectInfo.h"

namespace {

// The last packet decoded for a partial copy, process-wide, under the
// voice-data lock.
struct PacketCache {
    // The key is the voice's address and the packet index. An address can be reused by a later
    // voice, which is why the destructor empties a cache that names it.
    const VoiceData* mpOwner = nullptr;
    int mIndex = -1;
    int16_t mSamples[VoiceData::kMaxFrameSamples] = {};
};
PacketCache sCache;

constexpr int kMaxSampleRate = 192000;

String FilePart(const String& name)
{
    const size_t slash = name.find_last_of("/\\");
    return slash == String::npos ? name : String(name.substr(slash + 1));
}

} // namespace

VoiceDecoder::VoiceDecoder()
{
    auto* bits = new SpeexBits;
    speex_bits_init(bits);
    mpBits = bits;
}

VoiceDecoder::~VoiceDecoder()
{
    // Null when InitDecoder has not run or has failed; the bit reader exists from construction on.
    if (mpState)
        speex_decoder_destroy(mpState);
    auto* bits = static_cast<SpeexBits*>(mpBits);
    speex_bits_destroy(bits);
    delete bits;
}

// The open file, its ownership and the packet buffer are not copied, so two voices do not close
// the same file. A copy opens its own by mName in InitDecoder, and the copied mDataOffset lets it
// find the packets without reading the header again.
VoiceData::VoiceData(const VoiceData& other)
    : mbEncrypted(other.mbEncrypted), mLength(other.mLength), mAllPacketsSize(other.mAllPacketsSize),
      mPacketSamples(other.mPacketSamples), mSampleRate(other.mSampleRate), mMode(other.mMode),
      mPacketPositions(other.mPacketPositions), mpHandleObjectInfo(other.mpHandleObjectInfo), mName(other.mName),
      mDataOffset(other.mDataOffset)
{
}

VoiceData::~VoiceData()
{
    std::lock_guard<std::mutex> lock(FmodAudio::GetVoiceDataLock());
    CloseFile();
    if (sCache.mpOwner == this)
        sCache = PacketCache();
}

void VoiceData::CloseFile()
{
    // A file handed to LoadFrom stays the caller's: only the pointer is dropped. The flag is
    // cleared as well, so a second call does nothing.
    if (mpFile && mbOwnsFile && FileSysBase::GetRoot())
        FileSysBase::GetRoot()->CloseFile(mpFile);
    mpFile = nullptr;
    mbOwnsFile = false;
}

// For example, 32000 Hz x 2.5 s x 2 gives 160000 bytes. A negative, NaN or larger than INT_MAX
// product gives 0.
uint32_t VoiceData::GetPcmSize() const
{
    const double bytes = double(mSampleRate) * double(mLength) * 2.0;
    return bytes > 0.0 && bytes <= double(INT_MAX) ? uint32_t(bytes) : 0;
}

const char* VoiceData::FindHeaderFault(int64_t packetBytes) const
{
    if (mMode < 0 || mMode > 2)
        return "its Speex mode is out of range";
    if (mSampleRate <= 0 || mSampleRate > kMaxSampleRate)
        return "its sampling rate is out of range";
    // The finite test is needed for NaN, which would pass both comparisons after it.
    if (!std::isfinite(mLength) || mLength < 0.0f || double(mSampleRate) * double(mLength) * 2.0 > double(INT_MAX))
        return "its length is out of range";
    if (mPacketPositions.GetSize() == 0 || mAllPacketsSize <= 0)
        return "it holds no packets";
    if (mAllPacketsSize > packetBytes)
        return "its packet data runs past the end of the file";
    // Strictly ascending positions below mAllPacketsSize mean that each packet has at least one
    // byte, which PacketRange relies on for its sizes.
    for (int i = 0; i < mPacketPositions.GetSize(); ++i) {
        const int position = mPacketPositions[i];
        if (position < 0 || position >= mAllPacketsSize)
            return "a packet lies outside its packet data";
        if (i > 0 && position <= mPacketPositions[i - 1])
            return "its packet positions are not ascending";
    }
    return nullptr;
}

std::unique_ptr<VoiceData> VoiceData::Load(const String& name, const char** error)
{
    *error = nullptr;
    FileInterface* file =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->OpenFile(name, FileInterface::eModeRead) : nullptr;
    if (!file) {
        *error = "the file cannot be opened";
        return nullptr;
    }
    std::unique_ptr<VoiceData> voice = LoadFrom(file, error);
    // Ownership moves to the voice only after LoadFrom succeeds. Until then the file must be
    // closed here, because the voice that LoadFrom discards does not close it.
    if (!voice) {
        FileSysBase::GetRoot()->CloseFile(file);
        return nullptr;
    }
    voice->mName = name;
    voice->mbOwnsFile = true;
    return voice;
}

std::unique_ptr<VoiceData> VoiceData::LoadFrom(FileInterface* file, const char** error)
{
    *error = nullptr;
    auto voice = std::make_unique<VoiceData>();
    bool read = false;
    {
        // The stream is confined to this scope while the file lives on: its size is asked for
        // below, and packets are read from it later.
        MetaStream stream;
        read = file->Seek(0, 0) == 0 && stream.Open(file, MetaStream::eMetaStream_Read) &&
               PerformMetaOperation(voice.get(), GetMetaClassDescription<VoiceData>(), nullptr, eMetaOpSerialize,
                                    &VoiceData::MetaOperation_Serialize, &stream) == eMetaOp_Succeed &&
               !stream.HasFailed();
        stream.Abandon();
    }
    if (!read) {
        *error = "its header is damaged or cut short";
        return nullptr;
    }
    // Serializing has set mDataOffset to the end of the header, so the difference is the number of
    // bytes the file has left for packets.
    if ((*error = voice->FindHeaderFault(int64_t(file->GetSize()) - voice->mDataOffset)))
        return nullptr;
    voice->mpFile = file;
    voice->mName = file->GetName();
    return voice;
}

// Can be called again on a used decoder: the old state is destroyed first, and mLastIndex goes
// back to -1 so that packet 0 counts as the next in order.
bool VoiceData::InitDecoder(VoiceDecoder* decoder)
{
    std::lock_guard<std::mutex> lock(FmodAudio::GetVoiceDataLock());
    auto* bits = static_cast<SpeexBits*>(decoder->mpBits);
    speex_bits_reset(bits);
    if (decoder->mpState)
        speex_decoder_destroy(decoder->mpState);
    decoder->mpState = nullptr;
    decoder->mLastIndex = -1;
    const SpeexMode* mode = mMode >= 0 && mMode <= 2 ? speex_lib_get_mode(mMode) : nullptr;
    if (mode)
        decoder->mpState = speex_decoder_init(mode);
    // Stays 0 when there is no decoder, so the one range check below covers both a missing mode
    // and an oversized frame. Speex frames are 160, 320 or 640 samples for its three modes, all
    // under the limit of 1024.
    int frame = 0;
    if (decoder->mpState) {
        int enhance = 1;
        speex_decoder_ctl(decoder->mpState, SPEEX_SET_ENH, &enhance);
        speex_decoder_ctl(decoder->mpState, SPEEX_GET_FRAME_SIZE, &frame);
        int rate = mSampleRate;
        speex_decoder_ctl(decoder->mpState, SPEEX_SET_SAMPLING_RATE, &rate);
    }
    if (frame <= 0 || frame > kMaxFrameSamples) {
        ConsolePrintf(0, "Sound", "Failed to decode %s\n", FilePart(mName).c_str());
        if (decoder->mpState)
            speex_decoder_destroy(decoder->mpState);
        decoder->mpState = nullptr;
        return false;
    }
    // Replaces the value read from the header: from here on, sample positions are worked out with
    // the frame size Speex itself reports.
    mPacketSamples = frame;
    // Needed by a copied voice, which has no file yet. A failed open does not fail the call;
    // packets that cannot be read then come out as silence.
    if (!mpFile && FileSysBase::GetRoot()) {
        mpFile = FileSysBase::GetRoot()->OpenFile(mName, FileInterface::eModeRead);
        mbOwnsFile = mpFile != nullptr;
    }
    return true;
}

// A packet ends where the next begins, and the last at mAllPacketsSize: positions 0, 60, 130 with
// a total of 180 give sizes of 60, 70 and 50.
bool VoiceData::PacketRange(int index, int* begin, int* end) const
{
    if (index < 0 || index >= mPacketPositions.GetSize())
        return false;
    *begin = mPacketPositions[index];
    *end = index + 1 < mPacketPositions.GetSize() ? mPacketPositions[index + 1] : mAllPacketsSize;
    return *begin < *end;
}

bool VoiceData::ReadPacketBytes(int offset, void* buffer, int size)
{
    // A filled buffer wins over the file. After EncryptPackets it is the only copy that agrees
    // with mbEncrypted.
    if (!mPacketBuffer.empty()) {
        if (offset < 0 || size_t(offset) + size_t(size) > mPacketBuffer.size())
            return false;
        std::memcpy(buffer, mPacketBuffer.data() + offset, size_t(size));
        return true;
    }
    if (!mpFile)
        return false;
    // The seek and the read must be one step under the file's lock, or another user of the same
    // file could move its position in between.
    mpFile->Lock();
    const bool read =
        mpFile->Seek(mDataOffset + offset, 0) == mDataOffset + offset && mpFile->Read(buffer, size) == size;
    mpFile->Unlock();
    return read;
}

int VoiceData::DecodePacket(VoiceDecoder* decoder, int index, int16_t* samples)
{
    std::lock_guard<std::mutex> lock(FmodAudio::GetVoiceDataLock());
    return DecodeLocked(decoder, index, samples);
}

// The caller holds the voice-data lock, and `samples` has room for mPacketSamples values. Without
// a usable frame size or decoder it returns 0 and leaves `samples` untouched; otherwise it returns
// the full frame in bytes, even when the packet failed and was replaced by silence.
int VoiceData::DecodeLocked(VoiceDecoder* decoder, int index, int16_t* samples)
{
    const int frame = mPacketSamples;
    int begin = 0, end = 0;
    if (frame <= 0 || frame > kMaxFrameSamples || !decoder->mpState)
        return 0;
    // Speex decodes each packet from the state the previous one left. Going from 5 to 6 keeps that
    // state; going from 5 to 9, or back to 5, would decode against the wrong history, so it is
    // reset.
    if (index != decoder->mLastIndex + 1) {
        speex_decoder_ctl(decoder->mpState, SPEEX_RESET_STATE, nullptr);
        ++decoder->mResetCount;
    }
    decoder->mLastIndex = index;
    ++decoder->mDecodeCount;
    // For a bad index both ends stay 0, and the call falls through to the silence below.
    bool ok = PacketRange(index, &begin, &end);
    const int size = end - begin;
    uint8_t small[256];
    std::vector<uint8_t> large;
    uint8_t* bytes = small;
    if (ok && size > int(sizeof(small))) {
        large.resize(size_t(size));
        bytes = large.data();
    }
    ok = ok && ReadPacketBytes(begin, bytes, size);
    // Must select the same packets and bytes as EncryptPackets: indices 0, 64, 128 and so on, if
    // longer than 8 bytes. Of a 62-byte packet the first 56 bytes are deciphered and the last 6
    // are plain.
    if (ok && mbEncrypted && index % kCipherPeriod == 0 && size > 8) {
        Blowfish cipher;
        ok = cipher.Initialize();
        if (ok)
            cipher.DecryptBuffer(bytes, uint32_t(size - size % 8));
    }
    if (ok) {
        auto* bits = static_cast<SpeexBits*>(decoder->mpBits);
        speex_bits_read_from(bits, reinterpret_cast<char*>(bytes), size);
        ok = speex_decode_int(decoder->mpState, bits, samples) == 0;
    }
    if (!ok) {
        ConsolePrintf(0, "Sound", "Failed to decode %s\n", FilePart(mName).c_str());
        std::fill(samples, samples + frame, int16_t(0));
    }
    return frame * 2;
}

// With 320-sample frames, start 1000 and size 2000 ask for samples 500 to 1499, in packets 1 to 4.
// Packet 1 gives its last 140 samples and packet 4 its first 220, both through the cache; packets
// 2 and 3 decode in place. That makes 1000 samples, or 2000 bytes.
void VoiceData::ReadSamples(VoiceDecoder* decoder, uint32_t start, void* buffer, uint32_t size)
{
    std::lock_guard<std::mutex> lock(FmodAudio::GetVoiceDataLock());
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t written = 0;
    const int64_t frame = mPacketSamples;
    const int64_t count = mPacketPositions.GetSize();
    // Sample positions in whole numbers: a float path would drift by a
    // sample inside long lines.
    const int64_t s0 = int64_t(start) / 2;
    const int64_t s1 = (int64_t(start) + int64_t(size)) / 2;
    // The frame bound also protects the cache, whose sample array has a fixed size.
    if (frame > 0 && frame <= kMaxFrameSamples && decoder->mpState && s0 < s1 && s0 < frame * count) {
        const int64_t first = s0 / frame;
        const int64_t last = std::min((s1 - 1) / frame, count - 1);
        for (int64_t i = first; i <= last; ++i) {
            const int64_t p0 = frame * i;
            const int64_t from = std::max(p0, s0);
            const int64_t to = std::min(p0 + frame, s1);
            if (from == p0 && to == p0 + frame) {
                DecodeLocked(decoder, int(i), reinterpret_cast<int16_t*>(out + written));
            } else {
                // One read often ends inside the packet where the next begins. Decoding it a
                // second time would count as a jump and reset Speex; taking it from the cache
                // leaves mLastIndex alone, so the following packet still continues in order.
                if (sCache.mpOwner != this || sCache.mIndex != int(i)) {
                    DecodeLocked(decoder, int(i), sCache.mSamples);
                    sCache.mpOwner = this;
                    sCache.mIndex = int(i);
                }
                std::memcpy(out + written, sCache.mSamples + (from - p0), size_t(to - from) * 2);
            }
            written += uint32_t(to - from) * 2;
        }
    }
    // Covers whatever the loop did not write: the part past the last packet, or the whole request
    // when there is no decoder.
    std::memset(out + written, 0, size - written);
}

bool VoiceData::EncryptPackets()
{
    std::lock_guard<std::mutex> lock(FmodAudio::GetVoiceDataLock());
    if (mbEncrypted || mAllPacketsSize <= 0)
        return false;
    ConsolePrintf(0, "Sound", "Encrypting \"%s\"\n", FilePart(mName).c_str());
    if (mPacketBuffer.size() != size_t(mAllPacketsSize)) {
        // Read into a local vector so that a failed read does not leave a half-filled buffer. The
        // old buffer is cleared first because ReadPacketBytes would otherwise read from it instead
        // of the file.
        std::vector<uint8_t> packets(static_cast<size_t>(mAllPacketsSize));
        mPacketBuffer.clear();
        if (!ReadPacketBytes(0, packets.data(), mAllPacketsSize))
            return false;
        mPacketBuffer = std::move(packets);
    }
    Blowfish cipher;
    for (int i = 0; i < mPacketPositions.GetSize(); i += kCipherPeriod) {
        int begin = 0, end = 0;
        // Packets of 8 bytes or fewer stay plain, matching the size test in DecodeLocked.
        if (!PacketRange(i, &begin, &end) || end - begin <= 8)
            continue;
        if (!cipher.Initialize())
            return false;
        cipher.EncryptBuffer(mPacketBuffer.data() + begin, uint32_t((end - begin) - (end - begin) % 8));
    }
    // The file still holds the plain packets, so it is let go before the flag changes; reads now
    // use the enciphered buffer.
    CloseFile();
    mbEncrypted = true;
    return true;
}

bool VoiceData::WriteFile(const String& name)
{
    // The buffer must hold exactly the packet data the header promises. A freshly loaded voice has
    // an empty one, so it needs EncryptPackets, SetPacketBuffer or RewriteFile to fill it first.
    // No lock is taken here.
    if (mPacketBuffer.size() != size_t(mAllPacketsSize))
        return false;
    return SoundHeaderFile::Write(name, this, GetMetaClassDescription<VoiceData>(), mPacketBuffer.data(),
                                  mPacketBuffer.size());
}

bool VoiceData::RewriteFile()
{
    std::unique_lock<std::mutex> lock(FmodAudio::GetVoiceDataLock());
    if (mPacketBuffer.size() != size_t(mAllPacketsSize)) {
        std::vector<uint8_t> packets(size_t(std::max(mAllPacketsSize, 0)));
        if (!ReadPacketBytes(0, packets.data(), mAllPacketsSize))
            return false;
        mPacketBuffer = std::move(packets);
    }
    // The replacing write cannot take the file while it is held open here.
    CloseFile();
    // While the lock is free, other threads can still decode: the file is closed, but the buffer
    // filled above serves their reads.
    lock.unlock();
    const bool written = WriteFile(mName);
    lock.lock();
    if (written && FileSysBase::GetRoot()) {
        mpFile = FileSysBase::GetRoot()->OpenFile(mName, FileInterface::eModeRead);
        mbOwnsFile = mpFile != nullptr;
        // The packets are the last thing in the file, so their start follows from its size even if
        // the header changed length: 10000 bytes with 9600 of packets gives 400.
        if (mpFile)
            mDataOffset = mpFile->GetSize() - mAllPacketsSize;
        // Dropped only after a successful write, so that reads go back to the file. After a failed
        // one the buffer stays, since the file has been closed.
        mPacketBuffer.clear();
    }
    return written;
}

MetaOpResult VoiceData::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* voice = static_cast<VoiceData*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!voice || !stream)
        return eMetaOp_Fail;
    // The leading :: picks the general serializer, which handles the described members; without it
    // this method would call itself.
    const MetaOpResult result = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
    if (result != eMetaOp_Succeed || stream->HasFailed())
        return eMetaOp_Fail;
    // The members have just been read, so the stream stands at the first packet byte. Writing
    // leaves the name and offset as they were.
    if (stream->IsReading()) {
        voice->mName = stream->GetFileName();
        voice->mDataOffset = stream->Tell();
    }
    return eMetaOp_Succeed;
}

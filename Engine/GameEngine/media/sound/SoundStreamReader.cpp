/*
 * Plays wave and Ogg Vorbis files piece by piece instead of decoding them whole. Open looks at the
 * first four bytes at the offset and sets up one of two paths; Read and Seek then follow mbVorbis,
 * and both paths deliver 16-bit frames. Sounds with more than two channels pass through a scratch
 * buffer and are mixed to stereo. The file handle's position is shared state: wave reads carry on
 * from wherever the last seek or read left it. The functions at the end decide by name and size
 * whether a file is streamed at all.
 */
#include "media/sound/SoundStreamReader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "media/sound/FmodAudio.h"
#include "Platform/audio/AudioDownmix.h"

namespace {

// `ending` must be in lower case; only the name is lowered.
bool EndsWith(const String& name, const char* ending)
{
    const size_t length = std::strlen(ending);
    if (name.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - length + i])) != ending[i])
            return false;
    return true;
}

// Puts the number together byte by byte, so it needs no alignment and does not depend on the
// machine's byte order: 44 AC 00 00 in hex gives 44100.
uint32_t Le32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t Le16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

// Vorbis channel order to WAVE order, by channel count (3 to 8).
constexpr int kVorbisToWave[9][8] = {
    {},
    {0},
    {0, 1},
    {0, 2, 1},
    {0, 1, 2, 3},
    {0, 2, 1, 3, 4},
    {0, 2, 1, 5, 3, 4},
    {0, 2, 1, 6, 5, 3, 4},
    {0, 2, 1, 7, 5, 6, 3, 4},
};

// Open has to succeed before Read or Seek is called, since both rely on the format it found. A
// failed Open may leave the file or the Vorbis state open; the destructor cleans up either.
class SoundFileStream final : public AudioStreamReader {
public:
    // A negative offset counts as the start of the file.
    SoundFileStream(const String& name, int offset) : mName(name), mOffset(uint32_t(std::max(offset, 0))) {}
    ~SoundFileStream() override
    {
        // The Vorbis state is cleared while its file is still open; it was given no close
        // callback, so the handle is closed separately below.
        if (mbVorbis)
            ov_clear(&mVorbis);
        if (mpFile)
            FmodAudio::GetHost().FileClose(mpFile);
    }
    SoundFileStream(const SoundFileStream&) = delete;
    SoundFileStream& operator=(const SoundFileStream&) = delete;

    bool Open(AudioStreamFormat* format) override
    {
        AudioHost& files = FmodAudio::GetHost();
        if (files.FileOpen(mName.c_str(), &mFileSize, &mpFile) != eAudioOk || mFileSize <= mOffset)
            return false;
        uint8_t magic[4] = {};
        uint32_t got = 0;
        files.FileSeek(mpFile, mOffset);
        // The results of the seek and the read are not needed: after a failed read `got` is not 4
        // and no format matches.
        files.FileRead(mpFile, magic, 4, &got);
        if (got == 4 && std::memcmp(magic, "RIFF", 4) == 0)
            return OpenWave(format);
        if (got == 4 && std::memcmp(magic, "OggS", 4) == 0)
            return OpenVorbis(format);
        return false;
    }

    // Returns the frames written, 0 at the end and -1 on failure. It may give fewer frames than
    // asked for before the end, so callers have to go on until they get 0.
    int Read(int16_t* out, int frames) override
    {
        if (frames <= 0)
            return 0;
        const int wide = mChannels > 2 ? mChannels : 0;
        int16_t* target = out;
        if (wide) {
            // A wide sound is handled in at most 4096 frames a call, which bounds the scratch
            // buffer: 6 channels need 24576 samples. `out` only has to hold the stereo result.
            frames = std::min(frames, kScratchFrames);
            mScratch.resize(size_t(frames) * size_t(mChannels));
            target = mScratch.data();
        }
        const int got = mbVorbis ? ReadVorbis(target, frames) : ReadWave(target, frames);
        if (got > 0 && wide)
            audio_downmix::ToStereo(mScratch.data(), mChannels, got, out);
        return got;
    }

    bool Seek(uint64_t frame) override
    {
        if (mbVorbis)
            return ov_pcm_seek(&mVorbis, ogg_int64_t(frame)) == 0;
        // OpenWave accepts only layouts with a block size of at least 1, so the division is
        // defined.
        const uint64_t frames = mDataBytes / mBlockAlign;
        // Seeking to exactly the last frame's end is allowed; the next Read then returns 0.
        if (frame > frames)
            return false;
        mWaveFrame = frame;
        // With data at byte 44 and 4 bytes to a frame, frame 1000 starts at byte 4044.
        return FmodAudio::GetHost().FileSeek(mpFile, uint32_t(mDataOffset + frame * mBlockAlign)) == eAudioOk;
    }

private:
    static constexpr int kScratchFrames = 4096;

    // A short read counts as failure, so callers can use the whole buffer after true.
    bool ReadAt(uint32_t position, void* buffer, uint32_t size)
    {
        AudioHost& files = FmodAudio::GetHost();
        uint32_t got = 0;
        return files.FileSeek(mpFile, position) == eAudioOk && files.FileRead(mpFile, buffer, size, &got) == eAudioOk &&
               got == size;
    }

    // Walks the chunks until it reaches the samples. Unknown chunks are skipped, and the format
    // chunk has to come before the data chunk, because the sizes are worked out from it.
    bool OpenWave(AudioStreamFormat* format)
    {
        uint8_t header[12];
        if (!ReadAt(mOffset, header, 12) || std::memcmp(header + 8, "WAVE", 4) != 0)
            return false;
        uint32_t at = mOffset + 12;
        bool haveFormat = false;
        // The sum is made in 64 bits, so a position near the top of the 32-bit range cannot wrap
        // and pass the test.
        while (uint64_t(at) + 8 <= mFileSize) {
            uint8_t chunk[8];
            if (!ReadAt(at, chunk, 8))
                return false;
            const uint32_t length = Le32(chunk + 4);
            const uint32_t body = at + 8;
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                uint8_t fmt[16];
                // Only the first 16 bytes matter here; a longer format chunk is stepped over by
                // its stated length.
                if (length < 16 || !ReadAt(body, fmt, 16))
                    return false;
                const uint16_t tag = Le16(fmt);
                mChannels = Le16(fmt + 2);
                mFrequency = int(Le32(fmt + 4));
                mBits = Le16(fmt + 14);
                mBlockAlign = uint32_t(mChannels) * uint32_t(mBits / 8);
                // The stated block size has to match the computed one, for example 2 channels * 2
                // bytes = 4, because every later position is a multiple of it.
                haveFormat = (tag == 1 || tag == 0xFFFE) && (mBits == 8 || mBits == 16) && mChannels >= 1 &&
                             mChannels <= 32 && Le16(fmt + 12) == mBlockAlign;
                if (!haveFormat)
                    return false;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (!haveFormat)
                    return false;
                mDataOffset = body;
                // A data chunk longer than the file plays what the file holds.
                mDataBytes = std::min<uint64_t>(length, mFileSize - body);
                // Drops an incomplete last frame: 4099 bytes at 4 to a frame become 4096, or 1024
                // frames.
                mDataBytes -= mDataBytes % mBlockAlign;
                format->mChannels = std::min(mChannels, 2);
                format->mFrequency = mFrequency;
                format->mFrames = mDataBytes / mBlockAlign;
                // A wave without a full frame is refused. Seek(0) also moves the file to the first
                // sample, where ReadWave expects it.
                return format->mFrames > 0 && Seek(0);
            }
            // Chunks start at even distances, so a body of odd length has a padding byte: length 5
            // moves on by 6.
            at = body + length + (length & 1);
            // A huge stated length can wrap the 32-bit sum and send the walk backwards, so it ends
            // here.
            if (at < body)
                return false;
        }
        return false;
    }

    int ReadWave(int16_t* out, int frames)
    {
        // mWaveFrame never passes the total, so this cannot go below zero.
        const uint64_t left = mDataBytes / mBlockAlign - mWaveFrame;
        const uint32_t count = uint32_t(std::min<uint64_t>(left, uint64_t(frames)));
        if (count == 0)
            return 0;
        const uint32_t bytes = count * mBlockAlign;
        uint8_t* raw = reinterpret_cast<uint8_t*>(out);
        // 8-bit samples land in the back half and are widened forward.
        if (mBits == 8)
            raw += bytes;
        uint32_t got = 0;
        const AudioResult read = FmodAudio::GetHost().FileRead(mpFile, raw, bytes, &got);
        // A partial read is a failure, because the count was already limited to what the file
        // should hold; mWaveFrame then stays as it was.
        if (read != eAudioOk || got != bytes)
            return -1;
        // For 200 samples the bytes lie at 200 to 399 of a 400-byte output. Sample i is written at
        // bytes 2i and 2i + 1, which never reach a byte not yet read, so the widening works in
        // place.
        if (mBits == 8)
            for (uint32_t i = 0; i < bytes; ++i)
                out[i] = int16_t((int(raw[i]) - 128) << 8);
        mWaveFrame += count;
        return int(count);
    }

    // Follows fread's contract: it returns whole items, not bytes. A failed host read looks like
    // the end of the data when it yields nothing.
    static size_t VorbisRead(void* buffer, size_t size, size_t count, void* source)
    {
        auto* self = static_cast<SoundFileStream*>(source);
        // Guards the division at the end.
        if (size == 0)
            return 0;
        uint32_t got = 0;
        FmodAudio::GetHost().FileRead(self->mpFile, buffer, uint32_t(std::min<size_t>(size * count, 1u << 30)), &got);
        self->mVorbisPosition += got;
        return got / size;
    }

    // Works in positions counted from mOffset, so libvorbisfile sees the Ogg data as a file of its
    // own. With an offset of 100 in a file of 1000 bytes, the end is position 900, which is byte
    // 1000 of the file.
    static int VorbisSeek(void* source, ogg_int64_t offset, int whence)
    {
        auto* self = static_cast<SoundFileStream*>(source);
        const ogg_int64_t size = ogg_int64_t(self->mFileSize - self->mOffset);
        const ogg_int64_t base = whence == SEEK_CUR   ? ogg_int64_t(self->mVorbisPosition)
                                 : whence == SEEK_END ? size
                                                      : 0;
        const ogg_int64_t position = base + offset;
        if (position < 0 || position > size)
            return -1;
        self->mVorbisPosition = uint64_t(position);
        return FmodAudio::GetHost().FileSeek(self->mpFile, uint32_t(self->mOffset + position)) == eAudioOk ? 0 : -1;
    }

    static long VorbisTell(void* source) { return long(static_cast<SoundFileStream*>(source)->mVorbisPosition); }

    bool OpenVorbis(AudioStreamFormat* format)
    {
        // Open has read four bytes to recognise the format, and libvorbisfile has to see them
        // again.
        if (FmodAudio::GetHost().FileSeek(mpFile, mOffset) != eAudioOk)
            return false;
        mVorbisPosition = 0;
        // The null entry is the close callback: the handle stays ours and the destructor closes
        // it.
        const ov_callbacks callbacks = {&VorbisRead, &VorbisSeek, nullptr, &VorbisTell};
        if (ov_open_callbacks(this, &mVorbis, nullptr, 0, callbacks) != 0)
            return false;
        // Set as soon as the open succeeds, so that the destructor clears the state even if a
        // check below fails.
        mbVorbis = true;
        const vorbis_info* info = ov_info(&mVorbis, -1);
        // Eight is the most that the reordering table and the frame buffer in ReadVorbis can hold.
        if (!info || info->channels < 1 || info->channels > 8)
            return false;
        mChannels = info->channels;
        mFrequency = int(info->rate);
        const ogg_int64_t total = ov_pcm_total(&mVorbis, -1);
        format->mChannels = std::min(mChannels, 2);
        format->mFrequency = mFrequency;
        // libvorbisfile gives a negative total when it cannot tell the length; that is reported as
        // 0 frames.
        format->mFrames = total > 0 ? uint64_t(total) : 0;
        return true;
    }

    // Reads one run of samples, often shorter than asked for, and puts its channels into wave
    // order for the downmix.
    int ReadVorbis(int16_t* out, int frames)
    {
        const int frameBytes = mChannels * 2;
        int section = 0;
        long got = 0;
        do {
            // The arguments ask for little-endian, 2-byte, signed samples.
            got = ov_read(&mVorbis, reinterpret_cast<char*>(out), frames * frameBytes, 0, 2, 1, &section);
        } while (got == OV_HOLE);
        // OV_HOLE, a gap in the data, was retried above; any other negative result is an error,
        // and 0 is the end.
        if (got <= 0)
            return got == 0 ? 0 : -1;
        const vorbis_info* now = ov_info(&mVorbis, section);
        // Ogg files can chain sections with different layouts, but the format was announced once
        // in Open, so a change stops the stream.
        if (!now || now->channels != mChannels || now->rate != mFrequency)
            return -1;
        const int count = int(got / frameBytes);
        if (mChannels > 2) {
            int16_t frame[8];
            // order[c] is the Vorbis channel that belongs in wave position c. For six channels,
            // left, centre, right, back left, back right, LFE becomes left, right, centre, LFE,
            // back left, back right.
            const int* order = kVorbisToWave[mChannels];
            for (int f = 0; f < count; ++f) {
                int16_t* at = out + size_t(f) * size_t(mChannels);
                // The frame is gathered aside first, since writing in place would overwrite
                // channels still to be read.
                for (int c = 0; c < mChannels; ++c)
                    frame[c] = at[order[c]];
                std::copy(frame, frame + mChannels, at);
            }
        }
        return count;
    }

    String mName;
    uint32_t mOffset;
    void* mpFile = nullptr;
    uint32_t mFileSize = 0;
    int mChannels = 0;
    int mFrequency = 0;
    // Wave.
    int mBits = 16;
    // Bytes in one frame over all channels; it stays 0 for Vorbis.
    uint32_t mBlockAlign = 0;
    // Counted from the start of the file, with mOffset already included.
    uint64_t mDataOffset = 0;
    uint64_t mDataBytes = 0;
    // The next frame ReadWave will deliver; it has to move together with the file's position.
    uint64_t mWaveFrame = 0;
    // Ogg Vorbis.
    bool mbVorbis = false;
    OggVorbis_File mVorbis{};
    // Counted from mOffset, unlike mDataOffset.
    uint64_t mVorbisPosition = 0;
    std::vector<int16_t> mScratch;
};

} // namespace

std::unique_ptr<AudioStreamReader> MakeSoundStreamReader(const String& name, int offset)
{
    return std::make_unique<SoundFileStream>(name, offset);
}

// Judges the name alone; whether the contents can be streamed is only found out in Open.
bool IsStreamableSoundName(const String& name)
{
    return EndsWith(name, ".wav") || EndsWith(name, ".ogg") || EndsWith(name, ".aud");
}

// Ogg and aud files are streamed whatever their size, while a wave has to be larger than
// kStreamWaveBytes.
bool ShouldStreamSoundFile(const String& name)
{
    if (!IsStreamableSoundName(name))
        return false;
    if (!EndsWith(name, ".wav"))
        return true;
    // The file is opened only to learn its size. A wave that cannot be opened is not streamed.
    AudioHost& files = FmodAudio::GetHost();
    uint32_t size = 0;
    void* handle = nullptr;
    if (files.FileOpen(name.c_str(), &size, &handle) != eAudioOk)
        return false;
    files.FileClose(handle);
    return size > kStreamWaveBytes;
}

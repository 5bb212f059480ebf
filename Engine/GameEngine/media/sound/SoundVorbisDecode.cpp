// Ogg Vorbis through libvorbisfile, reading the file's bytes from memory.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/sound/FmodAudio.h"
#include "media/sound/SoundFileDecoders.h"

namespace {

// Holds no ownership of the bytes. mPosition stays within 0..mSize, because Read takes only whole
// items that fit and Seek refuses anything outside, so the unsigned subtraction in Read cannot
// wrap.
struct MemoryReader {
    const uint8_t* mpBytes;
    uint32_t mSize;
    uint32_t mPosition;
};

size_t Read(void* buffer, size_t size, size_t count, void* source)
{
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0)
        return 0;
    // Whole items only, as fread does: with 10 bytes left and a size of 4, two items are copied
    // and the position moves by 8.
    const size_t items = std::min<size_t>(count, (reader->mSize - reader->mPosition) / size);
    std::memcpy(buffer, reader->mpBytes + reader->mPosition, items * size);
    reader->mPosition += uint32_t(items * size);
    return items;
}

int Seek(void* source, ogg_int64_t offset, int whence)
{
    auto* reader = static_cast<MemoryReader*>(source);
    const ogg_int64_t base = whence == SEEK_CUR ? reader->mPosition : whence == SEEK_END ? reader->mSize : 0;
    const ogg_int64_t position = base + offset;
    if (position < 0 || position > reader->mSize)
        return -1;
    reader->mPosition = uint32_t(position);
    return 0;
}

long Tell(void* source)
{
    return long(static_cast<MemoryReader*>(source)->mPosition);
}

} // namespace

bool DecodeVorbis(const uint8_t* bytes, uint32_t size, DecodedSound* out, const char** error)
{
    MemoryReader reader{bytes, size, 0};
    // The null entry is the close callback: the bytes belong to the caller, so ov_clear has
    // nothing to release for them.
    const ov_callbacks callbacks = {&Read, &Seek, nullptr, &Tell};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        *error = "not a readable Ogg Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info ? info->channels : 0;
    const long rate = info ? info->rate : 0;
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    bool ok = channels >= 1 && channels <= 2 && rate >= 1000 && rate <= 192000 && frames > 0;
    *error = ok ? nullptr : "an Ogg Vorbis layout the layer does not play (more than two channels, or no samples)";
    PcmBlock pcm;
    // Room for the whole sound up front, at two bytes a sample. The cap keeps the product in 32
    // bits: 2^28 frames x 2 channels x 2 bytes is 2^30. The loop below still reserves for each
    // read, so the total is only an estimate.
    if (ok && !pcm.Reserve(uint32_t(std::min<ogg_int64_t>(frames, 1 << 28)) * uint32_t(channels) * 2)) {
        *error = "no memory in the sound pool";
        ok = false;
    }
    int section = 0;
    while (ok) {
        if (!pcm.Reserve(4096)) {
            *error = "no memory in the sound pool";
            ok = false;
            break;
        }
        const long got = ov_read(&file, reinterpret_cast<char*>(pcm.End()), 4096, 0, 2, 1, &section);
        if (got == 0)
            break;
        // A hole is a gap in the stream, not its end; decoding goes on with the data after it.
        if (got == OV_HOLE)
            continue;
        // A chained file may change layout from section to section, but the result carries one
        // channel count and one rate, so each section must match the first.
        const vorbis_info* now = ov_info(&file, section);
        if (got < 0 || !now || now->channels != channels || now->rate != rate) {
            *error = "the Ogg Vorbis stream is damaged";
            ok = false;
            break;
        }
        pcm.Commit(uint32_t(got));
    }
    // Reached on every path once the file has opened, so the decoder state is released on failure
    // too. `channels` and `rate` were copied out of `info` earlier and stay valid.
    ov_clear(&file);
    if (ok && pcm.GetSize() == 0) {
        *error = "the Ogg Vorbis stream holds no samples";
        ok = false;
    }
    if (ok)
        pcm.MoveTo(out, channels, int32_t(rate));
    return ok;
}

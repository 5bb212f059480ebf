/*
 * Wraps zlib to inflate a complete raw deflate stream in one call and reduces its results to a few
 * codes.
 */
#include "core/codec/InflateRaw.h"

#include <zlib.h>

int InflateRaw(void* destination, uint32_t* destinationLength, const void* source, uint32_t sourceLength)
{
    if (destinationLength == nullptr)
        return Z_STREAM_ERROR;
    const uint32_t capacity = *destinationLength;
    *destinationLength = 0;
    if ((destination == nullptr && capacity > 0) || (source == nullptr && sourceLength > 0))
        return Z_STREAM_ERROR;

    // Zeroed fields select zlib's default allocator, and must be set before inflateInit2.
    z_stream stream{};
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    stream.avail_in = sourceLength;
    stream.next_out = static_cast<Bytef*>(destination);
    stream.avail_out = capacity;
    // A negative window size means raw deflate, here with the full 32 KB window.
    int result = inflateInit2(&stream, -15);
    if (result != Z_OK)
        return result;
    result = inflate(&stream, Z_FINISH);
    *destinationLength = static_cast<uint32_t>(stream.total_out);
    inflateEnd(&stream);

    // With Z_FINISH, only Z_STREAM_END means that the whole stream was decoded; Z_OK here means it
    // was not.
    if (result == Z_STREAM_END)
        return Z_OK;
    if (result == Z_BUF_ERROR || result == Z_OK)
        // Out of input before the end of the stream: truncated data.
        return stream.avail_out == 0 && stream.avail_in > 0 ? Z_BUF_ERROR : Z_DATA_ERROR;
    return result == Z_NEED_DICT ? Z_DATA_ERROR : result;
}

#pragma once

#include <cstdint>

// Inflates one raw deflate stream (no zlib header) from source into
// destination. destinationLength holds the capacity on entry and the bytes
// written on return. Z_OK when the stream ended inside the destination;
// a truncated or corrupt stream is Z_DATA_ERROR, a destination too small for
// the stream Z_BUF_ERROR.
int InflateRaw(void* destination, uint32_t* destinationLength, const void* source, uint32_t sourceLength);

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Windows icon files (".ico") whose images are device-independent bitmaps:
// 1, 4 and 8 bits with a palette, 24 and 32 bits, each with its AND mask.
// Images stored as PNG are listed but not decoded. The bytes are untrusted:
// every count, offset and size is checked against the data before it is
// used, and a bad file gives false, never a read outside `data`. Any thread.
namespace IcoFile {

// A file larger than this is not an icon worth reading.
constexpr size_t kMaxFileSize = 8u * 1024u * 1024u;
// The largest side an icon image may have.
constexpr int kMaxSide = 256;

struct Entry {
    uint32_t mOffset = 0; // of the image data in the file
    uint32_t mSize = 0;   // bytes of the image data
    // From the image's own bitmap header; 0 when the entry cannot be decoded.
    int mWidth = 0;
    int mHeight = 0;
    int mBitCount = 0;
    bool mbPng = false;
    bool mbDecodable = false;
};

struct Image {
    int mWidth = 0;
    int mHeight = 0;
    // RGBA, 4 bytes a pixel, rows from the top, alpha 0 where transparent.
    std::vector<uint8_t> mPixels;
};

// The file's directory, one entry per image in file order. False (and
// `entries` empty) when the header is not an icon header, there is no image,
// or an entry's data lies outside the file; a file is taken whole or not at
// all. An entry in a format this decoder lacks is kept with mbDecodable false.
bool ReadDirectory(const uint8_t* data, size_t size, std::vector<Entry>& entries);

// Decodes one entry of a directory read from the same bytes. False (and
// `image` empty) when the entry is not decodable or its pixels do not fit.
bool DecodeImage(const uint8_t* data, size_t size, const Entry& entry, Image& image);

// The decodable image with the most pixels (the deepest colours among equal
// sizes, then the first), decoded. False when the file has none.
bool DecodeLargestImage(const uint8_t* data, size_t size, Image& image);

} // namespace IcoFile

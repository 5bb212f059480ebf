/*
 * Builds icon files in memory for tests. BuildIco turns each source into a blob, either a bitmap
 * with its palette and transparency mask or a short PNG stub, then writes the file header, one
 * directory entry per image and the blobs in the same order. Multi-byte fields go out low byte
 * first. Source pixels run from the top row down, while bitmap rows are written from the bottom
 * up.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora_test {

struct IcoPixel {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    // Alpha takes part in the comparison, so palette lookups set it to 255 first.
    bool operator==(const IcoPixel&) const = default;
};

// One image of an icon file: pixels from the top row down. Alpha 0 marks a
// transparent pixel (the mask bit); 32-bit images also store the alpha.
// Images of 8 bits or fewer take a palette of their distinct colours.
struct IcoSource {
    int width = 0;
    int height = 0;
    int bitCount = 32;
    // Pixel (x, y) is at y * width + x, so width * height entries are needed.
    std::vector<IcoPixel> pixels;
    bool png = false; // stored as a (fake) PNG instead of a bitmap
};

// A pattern image: colours from the position, transparent on the diagonal.
inline IcoSource IcoPattern(int width, int height, int bitCount)
{
    IcoSource source{width, height, bitCount, {}, false};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            IcoPixel p;
            if (bitCount == 1) {
                const uint8_t v = ((x + y) % 2) ? 255 : 0;
                p = {v, v, v, 255};
            } else if (bitCount <= 8) {
                // At most 16 colours, for 8-bit images too. With 4 bits, (2, 1) gives 5 % 16 * 16
                // = 80 and so the colour (80, 175, 40).
                const int count = 1 << std::min(bitCount, 4);
                const uint8_t v = uint8_t((x + 3 * y) % count * 16);
                p = {v, uint8_t(255 - v), uint8_t(v / 2), 255};
            } else {
                // The colour casts wrap at 256: x = 37 gives 259, stored as 3. In 32-bit images
                // alpha runs from 100 to 199, so partial alpha is covered as well.
                p = {uint8_t(x * 7), uint8_t(y * 5), uint8_t(x + y), uint8_t(bitCount == 32 ? 100 + x % 100 : 255)};
            }
            if (x == y)
                p.a = 0;
            source.pixels.push_back(p);
        }
    return source;
}

namespace ico_detail {

inline void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Writes a 40-byte header, the palette, the colour rows and the mask rows. For 8 bits or fewer the
// distinct colours must fit in 1 << bitCount entries, or an index would spill into its neighbours'
// bits.
inline std::vector<uint8_t> Bitmap(const IcoSource& s)
{
    std::vector<uint8_t> out;
    std::vector<IcoPixel> palette;
    if (s.bitCount <= 8)
        for (IcoPixel p : s.pixels) {
            // A transparent pixel shares the palette entry of its opaque colour; the mask alone
            // carries its transparency.
            p.a = 255;
            if (std::find(palette.begin(), palette.end(), p) == palette.end())
                palette.push_back(p);
        }
    Put32(out, 40);
    Put32(out, uint32_t(s.width));
    // In an icon the header's height counts the colour rows and the mask rows together.
    Put32(out, uint32_t(s.height * 2));
    Put16(out, 1);
    Put16(out, uint32_t(s.bitCount));
    for (int i = 0; i < 6; ++i)
        Put32(out, i == 4 ? uint32_t(palette.size()) : 0); // compression .. colours used
    for (const IcoPixel& p : palette) {
        out.push_back(p.b);
        out.push_back(p.g);
        out.push_back(p.r);
        out.push_back(0);
    }
    // Rows are padded to 4 bytes: 17 pixels of 4 bits are 68 bits, (68 + 31) / 32 * 4 = 12 bytes.
    const size_t stride = (size_t(s.width) * size_t(s.bitCount) + 31) / 32 * 4;
    const size_t maskStride = (size_t(s.width) + 31) / 32 * 4;
    for (int y = s.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < s.width; ++x) {
            const IcoPixel& p = s.pixels[size_t(y) * size_t(s.width) + size_t(x)];
            if (s.bitCount <= 8) {
                IcoPixel opaque = p;
                opaque.a = 255;
                const unsigned index = unsigned(std::find(palette.begin(), palette.end(), opaque) - palette.begin());
                const size_t bit = size_t(x) * size_t(s.bitCount);
                // The leftmost pixel takes the highest bits. With 4 bits, x = 2 starts at bit 8
                // and shifts by 4, and x = 3 starts at bit 12 and shifts by 0, both in byte 1.
                row[bit / 8] |= uint8_t(index << (8 - bit % 8 - size_t(s.bitCount)));
            } else {
                uint8_t* d = &row[size_t(x) * size_t(s.bitCount / 8)];
                d[0] = p.b;
                d[1] = p.g;
                d[2] = p.r;
                if (s.bitCount == 32)
                    d[3] = p.a;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = s.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < s.width; ++x)
            if (s.pixels[size_t(y) * size_t(s.width) + size_t(x)].a == 0)
                row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace ico_detail

// The bytes of an icon file holding the images in order.
inline std::vector<uint8_t> BuildIco(const std::vector<IcoSource>& images)
{
    std::vector<std::vector<uint8_t>> blobs;
    for (const IcoSource& s : images) {
        // The stub holds the PNG signature and the start of the header chunk only, so its size is
        // known just from the directory entry.
        if (s.png)
            blobs.push_back({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
        else
            blobs.push_back(ico_detail::Bitmap(s));
    }
    std::vector<uint8_t> out;
    ico_detail::Put16(out, 0);
    ico_detail::Put16(out, 1);
    ico_detail::Put16(out, uint32_t(images.size()));
    // Image data starts after the 6-byte header and the 16-byte entries, at 38 for two images.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The size fields are one byte wide; 256 is stored as 0, which icon files read as 256.
        out.push_back(uint8_t(images[i].width & 0xFF));
        out.push_back(uint8_t(images[i].height & 0xFF));
        out.push_back(0);
        out.push_back(0);
        ico_detail::Put16(out, 1);
        ico_detail::Put16(out, uint32_t(images[i].bitCount));
        ico_detail::Put32(out, uint32_t(blobs[i].size()));
        ico_detail::Put32(out, offset);
        offset += uint32_t(blobs[i].size());
    }
    for (const auto& blob : blobs)
        out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

} // namespace velmora_test

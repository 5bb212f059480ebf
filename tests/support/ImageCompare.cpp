/*
 * Compares a rendered picture with a reference PNG and probes single pixels. Both paths read the
 * surface through SurfaceRowReader and round the channels to bytes, so the source format does not
 * matter to the comparison. MatchesReferencePng either rewrites the reference or loads it, checks
 * the size, and then counts the pixels beyond the tolerance. Pictures for inspection are written
 * only when the comparison fails.
 */
#include "support/ImageCompare.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "Platform/image/Image.h"
#include "Platform/image/PngFile.h"
#include "Platform/image/texels/SurfaceRows.h"
#include "Platform/image/texels/TexelCodec.h"

namespace velmora_test {

namespace {

// The picture as red, green, blue, alpha bytes per pixel.
std::vector<uint8_t> ToRgba(const ConstSurfaceView& view)
{
    std::vector<uint8_t> rgba(size_t(view.mWidth) * view.mHeight * 4);
    // The reader hands out one row at a time as Color values, which are packed here without
    // padding between rows.
    SurfaceRowReader reader(view, 0, view.mWidth);
    for (uint32_t y = 0; y < view.mHeight; ++y) {
        const Color* row = reader.Row(y);
        for (uint32_t x = 0; x < view.mWidth; ++x) {
            uint8_t* out = &rgba[(size_t(y) * view.mWidth + x) * 4];
            out[0] = TexelCodec::UnitToByte(row[x].r);
            out[1] = TexelCodec::UnitToByte(row[x].g);
            out[2] = TexelCodec::UnitToByte(row[x].b);
            out[3] = TexelCodec::UnitToByte(row[x].a);
        }
    }
    return rgba;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // If the path cannot be opened the stream is already in a failed state, the write does nothing
    // and the result is false.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

bool WritePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
{
    // Expects tightly packed rows as ToRgba makes them, hence a pitch of exactly width * 4.
    ConstSurfaceView view = {eFormatA8B8G8R8, width, height, rgba.data(), size_t(width) * 4};
    std::vector<uint8_t> png;
    return PngFile::Write(view, png, nullptr) && WriteFile(path, png);
}

// The file name without folder and last extension: "a.b/menu.ref.png" gives "menu.ref". The folder
// is cut first, so a dot in a folder name is not taken for the extension.
std::string Stem(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

::testing::AssertionResult MatchesReferencePng(const ConstSurfaceView& actual, const std::string& referencePath,
                                               ImageTolerance tolerance)
{
    std::vector<uint8_t> pixels = ToRgba(actual);
    const char* update = std::getenv("VELMORA_UPDATE_IMAGES");
    // Runs before the reference is opened, so a reference that does not exist yet can be created.
    // Values other than exactly "1" leave the comparison on.
    if (update && std::string(update) == "1") {
        if (!WritePng(referencePath, actual.mWidth, actual.mHeight, pixels))
            return ::testing::AssertionFailure() << "cannot write " << referencePath;
        return ::testing::AssertionSuccess() << "wrote " << referencePath;
    }
    std::ifstream file(referencePath, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Image reference;
    std::string error;
    // A missing file also ends up here, as no bytes; `error` is then still empty.
    if (bytes.empty() || !PngFile::Read(bytes.data(), bytes.size(), reference, &error))
        return ::testing::AssertionFailure() << "no reference image " << referencePath << " " << error;

    const char* folder = std::getenv("VELMORA_IMAGE_OUTPUT");
    std::string base = std::string(folder && *folder ? folder : ".") + "/" + Stem(referencePath);
    // Must come before the pixel loop, which uses the actual picture's coordinates to index the
    // reference. No difference image is made, as the pixels do not pair up.
    if (reference.GetWidth() != actual.mWidth || reference.GetHeight() != actual.mHeight) {
        WritePng(base + ".actual.png", actual.mWidth, actual.mHeight, pixels);
        return ::testing::AssertionFailure()
               << "size " << actual.mWidth << "x" << actual.mHeight << " differs from " << referencePath << " ("
               << reference.GetWidth() << "x" << reference.GetHeight() << "); wrote " << base << ".actual.png";
    }
    ConstSurfaceView expected = reference.GetLevel(0);
    std::vector<uint8_t> diff(pixels.size(), 0);
    uint32_t bad = 0, worst = 0, firstX = 0, firstY = 0;
    for (uint32_t y = 0; y < actual.mHeight; ++y)
        for (uint32_t x = 0; x < actual.mWidth; ++x) {
            const uint8_t* a = &pixels[(size_t(y) * actual.mWidth + x) * 4];
            // Reads the reference as four bytes per pixel in the channel order of ToRgba, stepping
            // by its own pitch.
            const uint8_t* e = expected.mpData + y * expected.mPitch + x * 4;
            uint32_t largest = 0;
            // A pixel counts once, by its worst channel: (10, 20, 30, 255) against (12, 20, 25,
            // 255) gives 5, which is beyond the default tolerance of 2.
            for (int c = 0; c < 4; ++c)
                largest = std::max(largest, uint32_t(std::abs(int(a[c]) - int(e[c]))));
            worst = std::max(worst, largest);
            uint8_t* d = &diff[(size_t(y) * actual.mWidth + x) * 4];
            // Opaque everywhere, so that matching pixels show as black and not as transparent.
            d[3] = 255;
            if (largest > tolerance.mChannel) {
                // Rows are scanned from the top and left to right, so this keeps the topmost bad
                // pixel, the leftmost one in its row.
                if (bad++ == 0)
                    firstX = x, firstY = y;
                d[0] = d[1] = d[2] = 255;
            }
        }
    if (bad <= tolerance.mBadPixels)
        return ::testing::AssertionSuccess();
    WritePng(base + ".actual.png", actual.mWidth, actual.mHeight, pixels);
    WritePng(base + ".diff.png", actual.mWidth, actual.mHeight, diff);
    return ::testing::AssertionFailure() << bad << " pixels differ from " << referencePath << " by more than "
                                         << tolerance.mChannel << " (largest " << worst << ", first at " << firstX
                                         << "," << firstY << "); wrote " << base << ".actual.png and " << base
                                         << ".diff.png";
}

uint32_t PixelAt(const ConstSurfaceView& view, uint32_t x, uint32_t y)
{
    // Outside the picture the result is 0, the same as for a transparent black pixel.
    if (x >= view.mWidth || y >= view.mHeight)
        return 0;
    // The reader covers one column starting at x, so the pixel wanted is element 0 of the row.
    SurfaceRowReader reader(view, x, 1);
    const Color& c = reader.Row(y)[0];
    // Widened before shifting, since an alpha of 128 or more shifted by 24 would not fit a signed
    // int. Opaque (0x20, 0x40, 0x60) gives 0xFF204060.
    return uint32_t(TexelCodec::UnitToByte(c.a)) << 24 | uint32_t(TexelCodec::UnitToByte(c.r)) << 16 |
           uint32_t(TexelCodec::UnitToByte(c.g)) << 8 | TexelCodec::UnitToByte(c.b);
}

} // namespace velmora_test

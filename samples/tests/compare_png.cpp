// Compares a picture the game wrote with a reference PNG, as the image tests
// do (tests/support/ImageCompare.h): exit 0 when they match within the
// tolerance, else 1 with the reason (the picture and its difference image
// are then written to $VELMORA_IMAGE_OUTPUT). VELMORA_UPDATE_IMAGES=1 writes
// the reference from the picture instead.
//   sample_compare_png ACTUAL.png REFERENCE.png CHANNEL BAD_PIXELS
// With --changes-within, two pictures of the game are compared with each
// other: exit 0 when no pixel outside the box (inclusive corners, in pixels)
// differs by more than CHANNEL in any channel and at least MIN_CHANGED
// pixels inside it do; the box the changes cover is printed either way.
//   sample_compare_png --changes-within X0 Y0 X1 Y1 A.png B.png CHANNEL MIN_CHANGED
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/image/Image.h"
#include "Platform/image/PngFile.h"
#include "support/ImageCompare.h"

namespace {

bool ReadPng(const char* path, Image& image)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string error;
    if (bytes.empty() || !PngFile::Read(bytes.data(), bytes.size(), image, &error)) {
        std::fprintf(stderr, "%s is not a readable PNG %s\n", path, error.c_str());
        return false;
    }
    return true;
}

int ChangesWithin(char** argv)
{
    const long x0 = std::strtol(argv[2], nullptr, 10), y0 = std::strtol(argv[3], nullptr, 10);
    const long x1 = std::strtol(argv[4], nullptr, 10), y1 = std::strtol(argv[5], nullptr, 10);
    Image a, b;
    if (!ReadPng(argv[6], a) || !ReadPng(argv[7], b))
        return 1;
    const int channel = int(std::strtol(argv[8], nullptr, 10));
    const long minChanged = std::strtol(argv[9], nullptr, 10);
    const ConstSurfaceView va = a.GetLevel(0), vb = b.GetLevel(0);
    if (va.mFormat != vb.mFormat || va.mWidth != vb.mWidth || va.mHeight != vb.mHeight || va.mWidth == 0) {
        std::fprintf(stderr, "%s and %s differ in size or format\n", argv[6], argv[7]);
        return 1;
    }
    const size_t texel = va.mPitch / va.mWidth;
    long inside = 0, outside = 0;
    long left = long(va.mWidth), top = long(va.mHeight), right = -1, bottom = -1;
    for (uint32_t y = 0; y < va.mHeight; ++y)
        for (uint32_t x = 0; x < va.mWidth; ++x) {
            const uint8_t* pa = va.mpData + y * va.mPitch + x * texel;
            const uint8_t* pb = vb.mpData + y * vb.mPitch + x * texel;
            bool changed = false;
            for (size_t c = 0; c < texel; ++c)
                changed = changed || std::abs(int(pa[c]) - int(pb[c])) > channel;
            if (!changed)
                continue;
            left = std::min(left, long(x)), right = std::max(right, long(x));
            top = std::min(top, long(y)), bottom = std::max(bottom, long(y));
            const bool within = long(x) >= x0 && long(x) <= x1 && long(y) >= y0 && long(y) <= y1;
            ++(within ? inside : outside);
        }
    std::printf("changed: %ld pixels within the box, %ld outside; all changes within %ld,%ld to %ld,%ld\n", inside,
                outside, left, top, right, bottom);
    return outside == 0 && inside >= minChanged ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 10 && std::string(argv[1]) == "--changes-within")
        return ChangesWithin(argv);
    if (argc != 5) {
        std::fprintf(stderr, "sample_compare_png ACTUAL.png REFERENCE.png CHANNEL BAD_PIXELS\n");
        return 2;
    }
    Image actual;
    if (!ReadPng(argv[1], actual))
        return 1;
    velmora_test::ImageTolerance tolerance;
    tolerance.mChannel = uint32_t(std::strtoul(argv[3], nullptr, 10));
    tolerance.mBadPixels = uint32_t(std::strtoul(argv[4], nullptr, 10));
    const ::testing::AssertionResult result = velmora_test::MatchesReferencePng(actual.GetLevel(0), argv[2], tolerance);
    std::printf("%s%s\n", result ? "match" : "differ: ", result ? "" : result.message());
    return result ? 0 : 1;
}

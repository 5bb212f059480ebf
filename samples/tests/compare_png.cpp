// Compares a picture the game wrote with a reference PNG, as the image tests
// do (tests/support/ImageCompare.h): exit 0 when they match within the
// tolerance, else 1 with the reason (the picture and its difference image
// are then written to $VELMORA_IMAGE_OUTPUT). VELMORA_UPDATE_IMAGES=1 writes
// the reference from the picture instead.
//   sample_compare_png ACTUAL.png REFERENCE.png CHANNEL BAD_PIXELS
// With --changes-within, two pictures of the game are compared with each
// other: exit 0 when no pixel outside the boxes (inclusive corners, in
// pixels) differs by more than CHANNEL in any channel and at least
// MIN_CHANGED pixels inside each box do; the counts and the box the changes
// cover are printed either way.
//   sample_compare_png --changes-within X0 Y0 X1 Y1 [X0 Y0 X1 Y1...] A.png B.png CHANNEL MIN_CHANGED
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

struct Box {
    long mX0 = 0, mY0 = 0, mX1 = 0, mY1 = 0;
    long mChanged = 0;
    bool Holds(long x, long y) const { return x >= mX0 && x <= mX1 && y >= mY0 && y <= mY1; }
};

// argv: --changes-within, one or more boxes of four numbers, then A, B,
// CHANNEL and MIN_CHANGED.
int ChangesWithin(int argc, char** argv)
{
    std::vector<Box> boxes;
    for (int i = 2; i + 4 <= argc - 4; i += 4) {
        Box box;
        box.mX0 = std::strtol(argv[i], nullptr, 10), box.mY0 = std::strtol(argv[i + 1], nullptr, 10);
        box.mX1 = std::strtol(argv[i + 2], nullptr, 10), box.mY1 = std::strtol(argv[i + 3], nullptr, 10);
        boxes.push_back(box);
    }
    char** rest = argv + argc - 4;
    Image a, b;
    if (!ReadPng(rest[0], a) || !ReadPng(rest[1], b))
        return 1;
    const int channel = int(std::strtol(rest[2], nullptr, 10));
    const long minChanged = std::strtol(rest[3], nullptr, 10);
    const ConstSurfaceView va = a.GetLevel(0), vb = b.GetLevel(0);
    if (va.mFormat != vb.mFormat || va.mWidth != vb.mWidth || va.mHeight != vb.mHeight || va.mWidth == 0) {
        std::fprintf(stderr, "%s and %s differ in size or format\n", rest[0], rest[1]);
        return 1;
    }
    const size_t texel = va.mPitch / va.mWidth;
    long outside = 0;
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
            // A pixel in two boxes counts for the first.
            const auto within =
                std::find_if(boxes.begin(), boxes.end(), [&](const Box& box) { return box.Holds(long(x), long(y)); });
            ++(within != boxes.end() ? within->mChanged : outside);
        }
    bool enough = true;
    std::printf("changed:");
    for (const Box& box : boxes) {
        std::printf(" %ld pixels within %ld,%ld to %ld,%ld;", box.mChanged, box.mX0, box.mY0, box.mX1, box.mY1);
        enough = enough && box.mChanged >= minChanged;
    }
    std::printf(" %ld outside; all changes within %ld,%ld to %ld,%ld\n", outside, left, top, right, bottom);
    return outside == 0 && enough ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 10 && (argc - 6) % 4 == 0 && std::string(argv[1]) == "--changes-within")
        return ChangesWithin(argc, argv);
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

// Compares a picture the game wrote with a reference PNG, as the image tests
// do (tests/support/ImageCompare.h): exit 0 when they match within the
// tolerance, else 1 with the reason (the picture and its difference image
// are then written to $VELMORA_IMAGE_OUTPUT). VELMORA_UPDATE_IMAGES=1 writes
// the reference from the picture instead.
//   sample_compare_png ACTUAL.png REFERENCE.png CHANNEL BAD_PIXELS
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/image/Image.h"
#include "Platform/image/PngFile.h"
#include "support/ImageCompare.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "sample_compare_png ACTUAL.png REFERENCE.png CHANNEL BAD_PIXELS\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Image actual;
    std::string error;
    if (bytes.empty() || !PngFile::Read(bytes.data(), bytes.size(), actual, &error)) {
        std::fprintf(stderr, "%s is not a readable PNG %s\n", argv[1], error.c_str());
        return 1;
    }
    velmora_test::ImageTolerance tolerance;
    tolerance.mChannel = uint32_t(std::strtoul(argv[3], nullptr, 10));
    tolerance.mBadPixels = uint32_t(std::strtoul(argv[4], nullptr, 10));
    const ::testing::AssertionResult result = velmora_test::MatchesReferencePng(actual.GetLevel(0), argv[2], tolerance);
    std::printf("%s%s\n", result ? "match" : "differ: ", result ? "" : result.message());
    return result ? 0 : 1;
}

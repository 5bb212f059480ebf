// Reads arbitrary bytes as a DDS file: the header and levels, the loader at the
// file's size, at half size and converted, then writes what was loaded and
// reads it back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/console/PlatformDebugOutput.h"
#include "core/thread/Thread.h"
#include "Platform/image/dds/DdsFile.h"
#include "Platform/image/ImageFromDds.h"

namespace {

// Converting and compressing costs time per texel: large images are only read.
constexpr uint64_t kMaxConvertedTexels = 128 * 128;

void LoadAndWriteBack(const uint8_t* data, size_t size, const ImageRequest& request)
{
    Image image;
    if (!CreateImageFromDds(data, size, request, image, "fuzz.dds"))
        return;
    std::vector<uint8_t> written;
    if (!DdsFile::Write(image, written))
        return; // a format a DDS cannot name, asked for by the request
    DdsFile::Contents again;
    if (!DdsFile::Read(written.data(), written.size(), again, nullptr) || again.mFormat != image.GetFormat() ||
        again.mLevelCount != image.GetLevelCount())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetPlatformDebugSink([](const char*) {});
        Thread::RecordMainThread();
        return true;
    }();
    (void)ready;

    DdsFile::Contents dds;
    if (!DdsFile::Read(data, size, dds, nullptr))
        return 0;
    if (uint64_t(dds.mWidth) * dds.mHeight > kMaxConvertedTexels) {
        ImageRequest stored;
        stored.mLevels = dds.mLevelCount;
        LoadAndWriteBack(data, size, stored);
        return 0;
    }
    LoadAndWriteBack(data, size, ImageRequest{});
    ImageRequest half;
    half.mWidth = dds.mWidth / 2;
    half.mHeight = dds.mHeight / 2;
    half.mFormat = eFormatA8R8G8B8;
    LoadAndWriteBack(data, size, half);
    ImageRequest compressed;
    compressed.mFormat = eFormatDXT5;
    compressed.mLevels = 2;
    LoadAndWriteBack(data, size, compressed);
    return 0;
}

// Reads arbitrary bytes as an icon file: the directory, every image in it and
// the largest one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/os/IcoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<IcoFile::Entry> entries;
    IcoFile::Image image;
    if (IcoFile::ReadDirectory(data, size, entries))
        for (const IcoFile::Entry& entry : entries)
            if (IcoFile::DecodeImage(data, size, entry, image) &&
                image.mPixels.size() != size_t(image.mWidth) * size_t(image.mHeight) * 4)
                __builtin_trap();
    IcoFile::DecodeLargestImage(data, size, image);
    return 0;
}

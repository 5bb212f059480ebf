/*
 * Converts between PNG bytes and one-level images through libpng's simplified API, with 8-bit RGBA
 * as the only layout exchanged. Read lets libpng decode straight into the Image's own memory;
 * Write first brings the surface to RGBA in a temporary Image, then encodes that.
 */
#include "Platform/image/PngFile.h"

#include <png.h>

#include "Platform/image/SurfaceLoad.h"
#include "Platform/image/texels/TexelCodec.h"

namespace {

bool Refuse(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

namespace PngFile {

bool Read(const uint8_t* data, size_t size, Image& image, std::string* error)
{
    image.Clear();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!data || !png_image_begin_read_from_memory(&png, data, size))
        return Refuse(error, std::string("it is not a PNG image: ") + png.message);
    // Between a successful begin and the finish, png holds decoder memory, so each early return
    // here has to free it.
    if (png.width == 0 || png.height == 0 || png.width > Image::kMaxSide || png.height > Image::kMaxSide) {
        png_image_free(&png);
        return Refuse(error, "its width or height is 0 or above 16384");
    }
    // Set after the begin call, which fills in the file's own format; this asks libpng to convert
    // to red, green, blue, alpha bytes.
    png.format = PNG_FORMAT_RGBA;
    if (!image.Allocate(eFormatA8B8G8R8, png.width, png.height, 1)) {
        png_image_free(&png);
        return Refuse(error, "it is too large");
    }
    const SurfaceView level = image.GetLevel(0);
    // Frees png's decoder state whether it succeeds or fails. A failure can leave some rows
    // already written, hence the Clear.
    if (!png_image_finish_read(&png, nullptr, level.mpData, png_int_32(level.mPitch), nullptr)) {
        image.Clear();
        return Refuse(error, std::string("it is damaged: ") + png.message);
    }
    return true;
}

bool Write(const ConstSurfaceView& surface, std::vector<uint8_t>& out, std::string* error)
{
    out.clear();
    if (!TexelCodec::IsConvertibleFormat(surface.mFormat) || !surface.mpData)
        return Refuse(error, "its format cannot be converted to RGBA");
    Image rgba;
    if (!rgba.Allocate(eFormatA8B8G8R8, surface.mWidth, surface.mHeight, 1) ||
        !LoadSurface(rgba.GetLevel(0), nullptr, surface, nullptr, eImageFilterNone))
        return Refuse(error, "its size is not one a PNG is written with");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = surface.mWidth;
    png.height = surface.mHeight;
    png.format = PNG_FORMAT_RGBA;
    const SurfaceView level = rgba.GetLevel(0);
    png_alloc_size_t bytes = 0;
    // A trial run with no output buffer, which only stores the needed byte count in bytes for the
    // resize below.
    if (!png_image_write_get_memory_size(png, bytes, 0, level.mpData, png_int_32(level.mPitch), nullptr))
        return Refuse(error, std::string("libpng cannot write it: ") + png.message);
    out.resize(bytes);
    if (!png_image_write_to_memory(&png, out.data(), &bytes, 0, level.mpData, png_int_32(level.mPitch), nullptr)) {
        out.clear();
        return Refuse(error, std::string("libpng cannot write it: ") + png.message);
    }
    out.resize(bytes);
    return true;
}

} // namespace PngFile

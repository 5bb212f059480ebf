#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/image/Image.h"
#include "Platform/image/SurfaceView.h"

// PNG images in memory, through libpng: the sources our textures are made
// from and the pictures image tests compare. Any thread.
namespace PngFile {

// Reads a PNG of any colour type and depth into a one-level A8B8G8R8 image
// (red, green, blue, alpha bytes; opaque where the file has no alpha). False,
// `image` empty and `error` (when given) saying why, for a damaged file or a
// side above Image::kMaxSide.
bool Read(const uint8_t* data, size_t size, Image& image, std::string* error);

// Writes `surface` (any convertible format) as an 8-bit RGBA PNG into `out`.
// False, `out` empty, when the format cannot be converted or libpng fails.
bool Write(const ConstSurfaceView& surface, std::vector<uint8_t>& out, std::string* error);

} // namespace PngFile

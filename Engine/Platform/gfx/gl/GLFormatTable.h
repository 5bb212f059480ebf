#pragma once

#include <cstdint>

#include "Platform/image/SurfaceFormat.h"

// How the OpenGL device keeps a surface format: the GL storage, how the
// engine's texel bytes reach it, and what the format can be used for.
enum GLUploadKind : uint8_t {
    eUploadDirect,       // the bytes as they are (glFormat, glType)
    eUploadCompressed,   // DXT blocks through the S3TC extension
    eUploadDecodeBlocks, // DXT decoded on the CPU to RGBA bytes (no extension)
    eUploadToRGBA8,      // decoded and written as RGBA bytes (8 bits or less per channel)
    eUploadToFloat,      // decoded and written as RGBA floats (wider or signed channels)
};

struct GLFormatInfo {
    uint32_t mInternalFormat = 0; // sized GL internal format
    uint32_t mFormat = 0;         // pixel transfer format of eUploadDirect and read-back
    uint32_t mType = 0;           // pixel transfer type of eUploadDirect and read-back
    GLUploadKind mUpload = eUploadDirect;
    bool mbAlphaOne = false; // "X" formats: alpha reads as 1
    bool mbSRGB = false;     // stored sRGB-capable (reads decode only when the sampler asks)
    bool mbRenderTarget = false;
};

// What the device knows about the context's extensions.
struct GLFormatSupport {
    bool mbS3TC = false;
    bool mbS3TCSRGB = false;   // sRGB forms of the DXT formats
    bool mbSRGBDecode = false; // sRGB reads switched per sampler
};

// False for formats a texture cannot have on the OpenGL device (depth,
// palettes, YUV and the rest); depth formats have their own table.
bool GetGLTextureFormat(SurfaceFormat format, const GLFormatSupport& support, GLFormatInfo& out);
// The renderbuffer format of a depth-stencil format; false when none.
bool GetGLDepthFormat(SurfaceFormat format, uint32_t& internalFormat, uint32_t& depthBits);

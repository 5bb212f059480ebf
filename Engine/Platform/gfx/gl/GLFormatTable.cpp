/*
 * Decides how each engine surface format is stored in OpenGL and how its texels get there. Colour
 * formats are matched to the context's extensions and get a storage format, a transfer format, an
 * upload kind and usage flags; depth formats have a simpler table of their own. Both functions
 * return false for a format without an entry and keep no state.
 */
#include "Platform/gfx/gl/GLFormatTable.h"

#include <epoxy/gl.h>

bool GetGLTextureFormat(SurfaceFormat format, const GLFormatSupport& support, GLFormatInfo& out)
{
    // Reset first, so an unsupported format leaves default values in `out` and not those of an
    // earlier call.
    out = GLFormatInfo();
    // 8-bit colour is stored sRGB-capable so that sRGB reads and writes are
    // switches, as the engine uses them, rather than formats.
    const uint32_t rgba8 = support.mbSRGBDecode ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    switch (format) {
    case eFormatA8R8G8B8:
    case eFormatX8R8G8B8:
        // The transfer order follows the bytes in memory: an A8R8G8B8 texel is stored blue first
        // on a little-endian machine, hence GL_BGRA, while A8B8G8R8 starts with red.
        out = {rgba8, GL_BGRA, GL_UNSIGNED_BYTE, eUploadDirect, format == eFormatX8R8G8B8, support.mbSRGBDecode, true};
        return true;
    case eFormatA8B8G8R8:
    case eFormatX8B8G8R8:
        out = {rgba8, GL_RGBA, GL_UNSIGNED_BYTE, eUploadDirect, format == eFormatX8B8G8R8, support.mbSRGBDecode, true};
        return true;
    case eFormatR8G8B8:
    case eFormatR5G6B5:
    case eFormatX1R5G5B5:
    case eFormatA1R5G5B5:
    case eFormatA4R4G4B4:
    case eFormatR3G3B2:
    case eFormatA8:
    case eFormatA8R3G3B2:
    case eFormatX4R4G4B4:
    case eFormatL8:
    case eFormatA8L8:
    case eFormatA4L4:
        // These small formats share 8-bit RGBA storage, so the transfer format describes the
        // decoded bytes and not the engine's. Of the group only R5G6B5 may be a render target.
        out = {rgba8, GL_RGBA, GL_UNSIGNED_BYTE, eUploadToRGBA8, false, support.mbSRGBDecode, format == eFormatR5G6B5};
        return true;
    case eFormatA2B10G10R10:
    // Uploaded as floats because 8-bit channels would lose the lower two of the ten bits.
    case eFormatA2R10G10B10: out = {GL_RGB10_A2, GL_RGBA, GL_FLOAT, eUploadToFloat, false, false, true}; return true;
    case eFormatG16R16:
    case eFormatA16B16G16R16:
    case eFormatL16:
        // Formats with fewer channels are widened to four 16-bit ones; L16 alone of the three
        // cannot be a render target.
        out = {GL_RGBA16,
               GL_RGBA,
               GL_FLOAT,
               eUploadToFloat,
               false,
               false,
               format == eFormatA16B16G16R16 || format == eFormatG16R16};
        return true;
    case eFormatV8U8:
    case eFormatL6V5U5:
    case eFormatX8L8V8U8:
    case eFormatQ8W8V8U8:
    case eFormatV16U16:
    case eFormatA2W10V10U10:
    case eFormatQ16W16V16U16:
        // Signed (bump) channels keep their -1..1 values.
        out = {GL_RGBA16F, GL_RGBA, GL_FLOAT, eUploadToFloat, false, false, false};
        return true;
    // The decoded texels have four floats whatever the storage; GL keeps the channels the internal
    // format has, here just red.
    case eFormatR16F: out = {GL_R16F, GL_RGBA, GL_FLOAT, eUploadToFloat, false, false, true}; return true;
    case eFormatG16R16F: out = {GL_RG16F, GL_RGBA, GL_FLOAT, eUploadToFloat, false, false, true}; return true;
    case eFormatA16B16G16R16F: out = {GL_RGBA16F, GL_RGBA, GL_FLOAT, eUploadToFloat, false, false, true}; return true;
    case eFormatR32F: out = {GL_R32F, GL_RGBA, GL_FLOAT, eUploadToFloat, false, false, true}; return true;
    case eFormatG32R32F: out = {GL_RG32F, GL_RGBA, GL_FLOAT, eUploadToFloat, false, false, true}; return true;
    // The texels already are four 32-bit floats, so this is the one float format whose bytes go up
    // unconverted.
    case eFormatA32B32G32R32F: out = {GL_RGBA32F, GL_RGBA, GL_FLOAT, eUploadDirect, false, false, true}; return true;
    case eFormatDXT1:
    case eFormatDXT2:
    case eFormatDXT3:
    case eFormatDXT4:
    case eFormatDXT5: {
        // Without the extension the blocks are decoded to plain RGBA bytes, at 4 bytes a texel
        // instead of DXT1's half byte.
        if (!support.mbS3TC) {
            out = {rgba8, GL_RGBA, GL_UNSIGNED_BYTE, eUploadDecodeBlocks, false, support.mbSRGBDecode, false};
            return true;
        }
        // DXT2 and DXT4 keep their blocks as stored: the texels are what the file holds.
        uint32_t internal = 0;
        // Both extensions are needed: sRGB blocks without the sampler switch would be decoded on
        // every read. If either is missing the linear form is used and mbSRGB is false.
        const bool srgb = support.mbSRGBDecode && support.mbS3TCSRGB;
        if (format == eFormatDXT1)
            internal = srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        else if (format == eFormatDXT2 || format == eFormatDXT3)
            internal = srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        else
            internal = srgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        // The transfer format and type are 0 because a compressed upload takes neither.
        out = {internal, 0, 0, eUploadCompressed, false, srgb, false};
        return true;
    }
    default: return false;
    }
}

bool GetGLDepthFormat(SurfaceFormat format, uint32_t& internalFormat, uint32_t& depthBits)
{
    // Both outputs are written only on success. `depthBits` is for scaling a depth bias to buffer
    // steps, as ApplyRenderStates does.
    switch (format) {
    case eFormatD16:
    case eFormatD16Lockable:
        internalFormat = GL_DEPTH_COMPONENT16;
        depthBits = 16;
        return true;
    case eFormatD24X8:
        internalFormat = GL_DEPTH_COMPONENT24;
        depthBits = 24;
        return true;
    // Stencil widths below 8 are kept as 8: the masks the engine sets cover them.
    case eFormatD15S1:
    case eFormatD24X4S4:
    case eFormatD24S8:
        // D15S1 is widened as well, so its depth counts as 24 bits and not 15.
        internalFormat = GL_DEPTH24_STENCIL8;
        depthBits = 24;
        return true;
    case eFormatD24FS8:
        internalFormat = GL_DEPTH32F_STENCIL8;
        // Floating-point depth has no fixed step, so 0 is reported in place of a bit count.
        depthBits = 0;
        return true;
    case eFormatD32:
    case eFormatD32Lockable:
        internalFormat = GL_DEPTH_COMPONENT32;
        depthBits = 32;
        return true;
    case eFormatD32FLockable:
        internalFormat = GL_DEPTH_COMPONENT32F;
        depthBits = 0;
        return true;
    default: return false;
    }
}

// Format conversion and the textures derived from a texture: bump and detail maps.
#include <algorithm>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "render/textures/TextureDeviceLink.h"
#include "render/textures/TextureTexels.h"
#include "render/textures/Z6Texture.h"

// Converts a texture's device surface to another format and makes the bump and detail maps derived
// from it. Each derived map is a separate Z6Texture that first copies its source, then rewrites
// its own texels, and is then owned by the source, which hands out a plain pointer. The detail and
// alpha passes edit level 0 in place as A8R8G8B8, while the bump pass reads A8L8 texels and puts a
// new device texture in their place. The bits set in mTextureDataFormats later tell the serializer
// which maps to write.
bool CopyTextureLevels(GfxTexture* source, GfxTexture* target);

bool Z6Texture::ConvertFormat(SurfaceFormat format)
{
    if (!mpD3DTexture)
        return false;
    GfxSurfaceDesc desc;
    if (GfxFailed(mpD3DTexture->GetLevelDesc(0, desc)))
        return false;
    if (desc.mFormat == format)
        return true;
    EnsureMipLevelsLoaded();
    GfxRef<GfxTexture> converted =
        CreateDeviceTexture(desc.mWidth, desc.mHeight, mpD3DTexture->GetLevelCount(), 0, format, ePoolManaged);
    if (!converted || !CopyTextureLevels(mpD3DTexture.Get(), converted.Get()))
        return false;
    // The old texture is let go only after the copy has succeeded, so each earlier failure leaves
    // it in place.
    _ReleaseD3DTexture();
    SetDeviceTexture(std::move(converted));
    RefreshDescription();
    return true;
}

// On true, level 0 is locked and the caller must unlock it; on false there is nothing to unlock.
// The description is read after the conversion, so it fits the locked texels. Callers go on to
// change those texels, so the opaque mark is dropped first.
bool Z6Texture::LockTopLevelAsA8R8G8B8(GfxSurfaceDesc& desc, GfxLockedRect& rect)
{
    mbOpaqueTexels = false;
    return ConvertFormat(eFormatA8R8G8B8) && GfxSucceeded(mpD3DTexture->GetLevelDesc(0, desc)) &&
           GfxSucceeded(mpD3DTexture->LockRect(0, rect, nullptr, 0));
}

void Z6Texture::ConvertAlphaToHdr()
{
    if (mbAlphaHDR)
        return;
    mbAlphaHDR = true;
    GfxSurfaceDesc desc;
    GfxLockedRect rect;
    if (!LockTopLevelAsA8R8G8B8(desc, rect))
        return;
    for (uint32_t y = 0; y < desc.mHeight; ++y) {
        uint8_t* texel = static_cast<uint8_t*>(rect.mpBits) + size_t(y) * rect.mPitch;
        // Alpha is byte 3. Values below 8 stay as they are, so 7 remains 7, while 8 and 255 both
        // become 127.
        for (uint32_t x = 0; x < desc.mWidth; ++x, texel += 4)
            if (texel[3] >= 8)
                texel[3] = 127;
    }
    mpD3DTexture->UnlockRect(0);
}

Z6Texture* Z6Texture::GetBumpMap()
{
    // A stored bump map without an image is of no use: make it anew.
    if (mpBumpMap && !mpBumpMap->mTextureDataFormats.Test(eDataImage | 0x80))
        mpBumpMap.reset();
    if (!mpBumpMap) {
        auto bump = std::make_unique<Z6Texture>();
        bump->mName = mName;
        bump->CopyFrom(*this);
        bump->SetupBumpmap();
        mpBumpMap = std::move(bump);
        mTextureDataFormats.Set(eDataBumpMap);
    }
    return mpBumpMap.get();
}

Z6Texture* Z6Texture::GetDetailMap(float brightness)
{
    auto found = mDetailMaps.find(brightness);
    if (found != mDetailMaps.end() && found->second)
        return found->second.get();
    // The serializer looks the detail map up under this value, so of several maps the one made
    // last is written.
    mDetailMapBrightness = brightness;
    auto detail = std::make_unique<Z6Texture>();
    detail->mName = mName;
    detail->CopyFrom(*this);
    detail->SetupDetailmap(brightness);
    Z6Texture* made = detail.get();
    mDetailMaps[brightness] = std::move(detail);
    mTextureDataFormats.Set(eDataDetailMap);
    return made;
}

void Z6Texture::SetupBumpmap()
{
    // A bump map already holds slopes; a second pass would take slopes of slopes.
    if (mType == eTypeBumpMap || !mpD3DTexture)
        return;
    mType = eTypeBumpMap;
    if (!ConvertFormat(eFormatA8L8))
        return;
    GfxSurfaceDesc desc;
    mpD3DTexture->GetLevelDesc(0, desc);
    const SurfaceFormat bumpFormat = TextureDeviceLink::GetBumpMapFormat();
    GfxRef<GfxTexture> bump = CreateDeviceTexture(desc.mWidth, desc.mHeight, 0, 0, bumpFormat, ePoolManaged);
    GfxLockedRect source, target;
    if (!bump || GfxFailed(mpD3DTexture->LockRect(0, source, nullptr, eLockReadOnly)))
        return;
    if (GfxFailed(bump->LockRect(0, target, nullptr, 0))) {
        mpD3DTexture->UnlockRect(0);
        return;
    }
    const int32_t w = int32_t(desc.mWidth), h = int32_t(desc.mHeight);
    // A8L8: luminance in byte 0, alpha in byte 1; neighbours wrap at every edge.
    auto at = [&](int32_t x, int32_t y, int channel) {
        // Adding the width first keeps the remainder from going negative: with w = 256, x = -1
        // gives 255 and x = 256 gives 0.
        x = (x + w) % w;
        y = (y + h) % h;
        return int(static_cast<const uint8_t*>(source.mpBits)[size_t(y) * source.mPitch + size_t(x) * 2 + channel]);
    };
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(target.mpBits) + size_t(y) * target.mPitch;
        for (int32_t x = 0; x < w; ++x) {
            // Half the difference stays within -127 to 127 and so fits a signed byte: left 200 and
            // right 100 give 50.
            const int du = (at(x - 1, y, 0) - at(x + 1, y, 0)) / 2;
            const int dv = -((at(x, y - 1, 0) - at(x, y + 1, 0)) / 2);
            const int alpha = at(x, y, 1);
            switch (bumpFormat) {
            case eFormatX8R8G8B8: std::fill(row + x * 4, row + x * 4 + 4, uint8_t(0)); break;
            case eFormatV8U8:
                row[x * 2] = uint8_t(du);
                row[x * 2 + 1] = uint8_t(dv);
                break;
            case eFormatL6V5U5: {
                // du fills bits 0 to 4, dv bits 5 to 9 and alpha bits 10 to 15. Masking keeps the
                // sign in two's complement: du = -56 shifts to -7 and is stored as 25.
                const uint16_t value =
                    uint16_t(((du >> 3) & 0x1F) | ((dv >> 3) & 0x1F) << 5 | ((alpha >> 2) & 0x3F) << 10);
                row[x * 2] = uint8_t(value);
                row[x * 2 + 1] = uint8_t(value >> 8);
                break;
            }
            case eFormatX8L8V8U8:
                row[x * 4] = uint8_t(du);
                row[x * 4 + 1] = uint8_t(dv);
                row[x * 4 + 2] = uint8_t(alpha);
                row[x * 4 + 3] = 0;
                break;
            default: break;
            }
        }
    }
    bump->UnlockRect(0);
    mpD3DTexture->UnlockRect(0);
    _ReleaseD3DTexture();
    SetDeviceTexture(std::move(bump));
    RefreshDescription();
    MarkAllLevelsLoaded();
    ConsolePrintf(2, "Render", "Setup Bumpmap: \"%s\"\n", mName.c_str());
}

// Doubles the colour channels, caps them at 255 and stretches them so that the darkest lands on k
// and the capped ones on 255; alpha is untouched. With brightness 0.5, k and r are 127.5; if the
// darkest channel is 50, m is 100, and a channel of 100 becomes 127.5 + 127.5 * 100 / 155, about
// 209.
void Z6Texture::SetupDetailmap(float brightness)
{
    GfxSurfaceDesc desc;
    GfxLockedRect rect;
    if (!LockTopLevelAsA8R8G8B8(desc, rect))
        return;
    auto texelAt = [&](uint32_t x, uint32_t y) {
        return static_cast<uint8_t*>(rect.mpBits) + size_t(y) * rect.mPitch + size_t(x) * 4;
    };
    // Starts above the largest doubled channel, 510. The minimum must be complete before the
    // second pass overwrites the texels it comes from.
    int m = 512;
    for (uint32_t y = 0; y < desc.mHeight; ++y)
        for (uint32_t x = 0; x < desc.mWidth; ++x)
            for (int c = 0; c < 3; ++c)
                m = std::min(m, 2 * int(texelAt(x, y)[c]));
    const float k = (1.0f - brightness) * 255.0f;
    const float r = 255.0f - k;
    for (uint32_t y = 0; y < desc.mHeight; ++y)
        for (uint32_t x = 0; x < desc.mWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                uint8_t& channel = texelAt(x, y)[c];
                // An image whose darkest channel is already at full scale
                // has no range to stretch: every channel goes to the top.
                const float stretched = m < 255 ? r * float(std::min(2 * int(channel), 255) - m) / float(255 - m) : r;
                channel = TextureTexels::TruncToByte(k + stretched);
            }
    mDetailMapBrightness = brightness;
    mpD3DTexture->UnlockRect(0);
    ConsolePrintf(2, "Render", "Setup Detailmap: \"%s\"\n", mName.c_str());
}

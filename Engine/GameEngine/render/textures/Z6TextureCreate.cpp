// The textures the engine makes itself.
#include <algorithm>
#include <cmath>

#include "core/console/ConsoleBase.h"
#include "core/math/Rect.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxDisplayMode.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/SurfaceLoad.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/textures/TextureDeviceLink.h"
#include "render/textures/TextureTexels.h"
#include "render/textures/Z6Texture.h"

namespace {

// Builds textures from plain parameters, from another texture or from the screen. The usual path
// drops the old texture, gets a new one from CreateDeviceTexture, installs it with
// SetDeviceTexture, and then calls RefreshDescription and MarkAllLevelsLoaded so the object's own
// state follows the new texture. Texels are written by hand or by LoadSurface, and only while the
// level is locked. The two view helpers wrap a locked rectangle for LoadSurface without copying,
// so a view must not outlive its lock. Creation can fail, so code that touches texels tests the
// texture pointer first.
ConstSurfaceView ViewOf(const GfxSurfaceDesc& desc, const GfxLockedRect& rect)
{
    return {desc.mFormat, desc.mWidth, desc.mHeight, static_cast<const uint8_t*>(rect.mpBits), size_t(rect.mPitch)};
}

SurfaceView MutableViewOf(const GfxSurfaceDesc& desc, const GfxLockedRect& rect)
{
    return {desc.mFormat, desc.mWidth, desc.mHeight, static_cast<uint8_t*>(rect.mpBits), size_t(rect.mPitch)};
}

struct RenderTargetKind {
    SurfaceFormat mFormat;
    uint32_t mBytesPerTexel;
};

// The code is an index into the table, so the order of the entries is what callers depend on: 2
// gives eFormatA16B16G16R16F at 8 bytes a texel. A negative or too large code gives eFormatUnknown
// and 0 bytes, which the caller must handle.
RenderTargetKind RenderTargetKindOf(int code)
{
    static constexpr RenderTargetKind kKinds[] = {
        {eFormatA8R8G8B8, 4}, {eFormatX8R8G8B8, 4}, {eFormatA16B16G16R16F, 8}, {eFormatR32F, 4},
        {eFormatR16F, 2},     {eFormatG32R32F, 8},  {eFormatG16R16F, 4},
    };
    if (code < 0 || code >= int(std::size(kKinds)))
        return {eFormatUnknown, 0};
    return kKinds[code];
}

// Callers widen to 64 bits before multiplying, so the product is whole when it gets here. 32768 x
// 32768 x 4 is 4294967296, which would wrap to 0 in 32 bits; here it becomes INT32_MAX.
int32_t ClampVram(uint64_t bytes)
{
    return int32_t(std::min<uint64_t>(bytes, INT32_MAX));
}

} // namespace

// Every level of `source` into the same level of `target` (same size and
// level count), converted, unfiltered.
bool CopyTextureLevels(GfxTexture* source, GfxTexture* target)
{
    // The smaller count bounds the walk, so a level missing from either texture is never asked
    // for.
    const uint32_t levels = std::min(source->GetLevelCount(), target->GetLevelCount());
    for (uint32_t level = 0; level < levels; ++level) {
        GfxSurfaceDesc sourceDesc, targetDesc;
        GfxLockedRect sourceRect, targetRect;
        if (GfxFailed(source->GetLevelDesc(level, sourceDesc)) || GfxFailed(target->GetLevelDesc(level, targetDesc)))
            return false;
        if (GfxFailed(source->LockRect(level, sourceRect, nullptr, eLockReadOnly)))
            return false;
        if (GfxFailed(target->LockRect(level, targetRect, nullptr, 0))) {
            // The source is already locked at this point and has to be unlocked before leaving.
            source->UnlockRect(level);
            return false;
        }
        const bool ok = LoadSurface(MutableViewOf(targetDesc, targetRect), nullptr, ViewOf(sourceDesc, sourceRect),
                                    nullptr, eImageFilterNone);
        // Both locks are released before the result is looked at, so a failed conversion leaves no
        // level locked. Levels copied before the failure stay in the target, and the caller has to
        // discard it.
        target->UnlockRect(level);
        source->UnlockRect(level);
        if (!ok)
            return false;
    }
    return true;
}

void Z6Texture::Create(uint32_t width, uint32_t height, bool alpha, bool mipmapped)
{
    ReleaseAll();
    // A level count of 0 asks the device for the full mip chain, 1 for the top level alone. The
    // texels are not filled here.
    SetDeviceTexture(CreateDeviceTexture(width, height, mipmapped ? 0 : 1, 0, alpha ? eFormatA8R8G8B8 : eFormatR8G8B8,
                                         ePoolManaged));
    RefreshDescription();
    MarkAllLevelsLoaded();
    SetVramSize(ClampVram(uint64_t(width) * height * 4));
}

void Z6Texture::CreateAlphaTexture(uint32_t width, uint32_t height, int32_t* outPitch, void** outData)
{
    ReleaseAll();
    SetDeviceTexture(CreateDeviceTexture(width, height, 1, 0, eFormatA8, ePoolManaged));
    // Clamping keeps filtered reads at one edge from blending in texels of the opposite edge.
    mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, Z6SamplerStateBlock::eSSClamp);
    mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, Z6SamplerStateBlock::eSSClamp);
    mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSFiltered, 1);
    if (outPitch && outData && mpD3DTexture) {
        GfxLockedRect rect;
        if (GfxSucceeded(mpD3DTexture->LockRect(0, rect, nullptr, 0))) {
            *outPitch = rect.mPitch;
            *outData = rect.mpBits;
            mpD3DTexture->UnlockRect(0);
        }
    }
    RefreshDescription();
    MarkAllLevelsLoaded();
    SetVramSize(ClampVram(uint64_t(width) * height * 4));
}

// Makes a single-level texture with the texels left unfilled; CaptureScreenImage uses it to get
// its target before writing the picture.
void Z6Texture::CreateManaged(uint32_t width, uint32_t height, SurfaceFormat format)
{
    ReleaseAll();
    SetDeviceTexture(CreateDeviceTexture(width, height, 1, 0, format, ePoolManaged));
    RefreshDescription();
    MarkAllLevelsLoaded();
    SetVramSize(ClampVram(uint64_t(width) * height * 4));
}

void Z6Texture::CreateSolidColor(const Vector3& color)
{
    ReleaseAll();
    SetDeviceTexture(CreateDeviceTexture(4, 4, 1, 0, eFormatR8G8B8, ePoolManaged));
    GfxSurfaceDesc desc;
    GfxLockedRect rect;
    if (mpD3DTexture && GfxSucceeded(mpD3DTexture->GetLevelDesc(0, desc)) &&
        GfxSucceeded(mpD3DTexture->LockRect(0, rect, nullptr, 0))) {
        // The layout is taken from the texture's real description, not from the format asked for,
        // so a device that supplies a 4-byte format instead is still filled with the right stride.
        const uint32_t texelBytes = desc.mFormat == eFormatR8G8B8 ? 3 : 4;
        const bool rgbOrder = desc.mFormat == eFormatA8B8G8R8 || desc.mFormat == eFormatX8B8G8R8;
        // 254, not 255: solid colours have always been made so.
        const uint8_t r = TextureTexels::TruncToByte(color.x * 254.0f);
        const uint8_t g = TextureTexels::TruncToByte(color.y * 254.0f);
        const uint8_t b = TextureTexels::TruncToByte(color.z * 254.0f);
        for (uint32_t y = 0; y < desc.mHeight; ++y) {
            // Rows are found through the pitch, because a locked row may be padded beyond width
            // times texel size.
            uint8_t* row = static_cast<uint8_t*>(rect.mpBits) + size_t(y) * rect.mPitch;
            for (uint32_t x = 0; x < desc.mWidth; ++x) {
                uint8_t* texel = row + x * texelBytes;
                // eFormatR8G8B8 and its relatives lie in memory as blue, green, red; the B8G8R8
                // formats are the reverse. Green is in the middle either way. A fourth byte, if
                // there is one, is not written.
                texel[0] = rgbOrder ? r : b;
                texel[1] = g;
                texel[2] = rgbOrder ? b : r;
            }
        }
        mpD3DTexture->UnlockRect(0);
    }
    RefreshDescription();
    MarkAllLevelsLoaded();
    // 4 x 4 texels counted at 4 bytes each.
    SetVramSize(64);
}

// Fills the texture with vertical bands going from one colour to the other, the same in each row.
// A step count of 0, or one above the width, leaves the object without a texture, since the old
// one is released before the check.
void Z6Texture::CreateGradient(uint32_t width, uint32_t height, const Vector3& from, const Vector3& to, uint32_t steps)
{
    // Released rather than merely forgotten, so the old texture does not leak.
    _ReleaseD3DTexture();
    if (steps == 0 || steps > width)
        return;
    SetDeviceTexture(CreateDeviceTexture(width, height, 1, 0, eFormatA8R8G8B8, ePoolManaged));
    GfxLockedRect rect;
    if (!mpD3DTexture || GfxFailed(mpD3DTexture->LockRect(0, rect, nullptr, 0))) {
        ReleaseAll();
        return;
    }
    // With n bands there are n - 1 colour changes, so the last band can land on the end colour. A
    // single step would divide by 0, hence the 1; its delta is added only after the last texel, so
    // the whole row keeps the start colour.
    const float divisor = steps > 1 ? float(steps - 1) : 1.0f;
    const Vector3 delta((to.x - from.x) / divisor, (to.y - from.y) / divisor, (to.z - from.z) / divisor);
    // Band width, rounded up. Width 10 with 4 steps gives 13 / 4 = 3, so the bands are 3, 3, 3 and
    // 1 texels wide and the last has the end colour. Since steps lies between 1 and width, the run
    // is at least 1 and the modulo below never divides by 0.
    const uint32_t run = (width + steps - 1) / steps;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* texel = static_cast<uint8_t*>(rect.mpBits) + size_t(y) * rect.mPitch;
        Vector3 color = from;
        for (uint32_t i = 1; i <= width; ++i, texel += 4) {
            texel[0] = TextureTexels::RoundToByte(color.z * 255.0f);
            texel[1] = TextureTexels::RoundToByte(color.y * 255.0f);
            texel[2] = TextureTexels::RoundToByte(color.x * 255.0f);
            texel[3] = 255;
            // i counts from 1, so the colour changes after a full run has been written, not on the
            // first texel.
            if (i % run == 0)
                color = Vector3(color.x + delta.x, color.y + delta.y, color.z + delta.z);
        }
    }
    mpD3DTexture->UnlockRect(0);
    SetVramSize(ClampVram(uint64_t(width) * height * 4));
}

// Returns false when the device gives no texture; the previous one is already gone by then. Render
// targets live in the default pool, unlike the managed textures made elsewhere here.
bool Z6Texture::CreateRenderTarget(uint32_t width, uint32_t height, int formatCode)
{
    ReleaseAll();
    const RenderTargetKind kind = RenderTargetKindOf(formatCode);
    // An unknown kind leaves the format to the device's default colour target.
    const SurfaceFormat format = kind.mFormat != eFormatUnknown ? kind.mFormat : eFormatA8R8G8B8;
    mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, Z6SamplerStateBlock::eSSClamp);
    mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, Z6SamplerStateBlock::eSSClamp);
    // The new target may take a freed one's address.
    RenderDeviceInternals::State().mClearedTargets.ForgetMarks();
    SetDeviceTexture(CreateDeviceTexture(width, height, 1, eUsageRenderTarget, format, ePoolDefault));
    if (!mpD3DTexture)
        return false;
    mType = eTypeRenderTarget;
    RefreshDescription();
    MarkAllLevelsLoaded();
    SetVramSize(ClampVram(uint64_t(width) * height * kind.mBytesPerTexel));
    return true;
}

// Puts a texture made elsewhere in place of the current one. No VRAM size is set here, so a caller
// that wants it counted must do that itself.
void Z6Texture::AdoptD3DTexture(GfxTexture* texture)
{
    ReleaseAll();
    SetDeviceTexture(GfxRef<GfxTexture>::Share(texture));
    RefreshDescription();
    MarkAllLevelsLoaded();
}

bool Z6Texture::ShareBackBufferSurface()
{
    GfxDevice* device = TextureDeviceLink::GetDevice();
    GfxRef<GfxSurface> backBuffer;
    if (!device || GfxFailed(device->GetBackBuffer(backBuffer.ReleaseAndGetAddressOf())) || !backBuffer)
        return false;
    // Released only once the back buffer is in hand, so a failure above leaves the current texture
    // as it was.
    _ReleaseD3DTexture();
    // Not owned: the device keeps its back buffer, and a reference here would
    // stop the device from resetting.
    mpBackBufferSurface = backBuffer.Get();
    mType = eTypeRenderTarget;
    RefreshDescription();
    return true;
}

// Copies texels, type and sampler state. eFormatUnknown means keep the source's format; another
// value makes LoadSurface convert level by level.
void Z6Texture::CopyFrom(Z6Texture& source, SurfaceFormat format)
{
    ReleaseAll();
    // Has to come before the texture pointer and level count are read, so that the copy is made
    // from the source's loaded levels.
    source.EnsureMipLevelsLoaded();
    GfxTexture* sourceTexture = source.mpD3DTexture.Get();
    if (!sourceTexture)
        return;
    GfxSurfaceDesc desc;
    if (GfxFailed(sourceTexture->GetLevelDesc(0, desc)))
        return;
    const SurfaceFormat targetFormat = format != eFormatUnknown ? format : desc.mFormat;
    GfxRef<GfxTexture> copy =
        CreateDeviceTexture(desc.mWidth, desc.mHeight, sourceTexture->GetLevelCount(), 0, targetFormat, ePoolManaged);
    // The copy is held locally until it is complete. On failure it is dropped, and this object
    // stays empty instead of showing half-copied levels.
    if (!copy || !CopyTextureLevels(sourceTexture, copy.Get()))
        return;
    SetDeviceTexture(std::move(copy));
    mType = source.mType;
    mSamplerState = source.mSamplerState;
    RefreshDescription();
    MarkAllLevelsLoaded();
    SetVramSize(source.GetVramSize());
}

// Scales the centre of the screen, or of the game window, into a 256 x 256 texture. The screen is
// read before the old texture is replaced, so a failed read changes nothing.
void Z6Texture::CaptureScreenImage()
{
    GfxDevice* device = TextureDeviceLink::GetDevice();
    GfxDisplayMode mode;
    if (!device || !TextureDeviceLink::GetDisplayMode(mode))
        return;
    // The front buffer is as large as the display, whatever the window's size.
    GfxRef<GfxSurface> screen;
    if (GfxFailed(device->CreateOffscreenPlainSurface(mode.mWidth, mode.mHeight, eFormatA8R8G8B8, ePoolSystemMem,
                                                      screen.ReleaseAndGetAddressOf())) ||
        GfxFailed(device->GetFrontBufferData(screen.Get())))
        return;
    CreateManaged(256, 256, eFormatX8R8G8B8);
    if (!mpD3DTexture)
        return;
    GfxSurfaceDesc screenDesc, targetDesc;
    screen->GetDesc(screenDesc);
    mpD3DTexture->GetLevelDesc(0, targetDesc);
    int32_t left = 0, top = 0, right = int32_t(screenDesc.mWidth), bottom = int32_t(screenDesc.mHeight);
    Rect client;
    if (TextureDeviceLink::IsWindowed())
        TextureDeviceLink::GetGameWindowRect(client);
    // Windowed: the window's part of the screen, kept inside the screen (a
    // window partly off the display captures what is on it). Without a
    // window, the whole screen.
    if (client.Width() > 0 && client.Height() > 0) {
        // Left and top are clamped first because they are the lower bounds for right and bottom.
        // On a 1920 wide screen, a window from -100 to 700 becomes 0 to 700; one wholly off the
        // screen becomes empty and is turned away below.
        left = std::clamp(client.left, 0, right);
        top = std::clamp(client.top, 0, bottom);
        right = std::clamp(client.right, left, right);
        bottom = std::clamp(client.bottom, top, bottom);
    }
    // The centre cropped to 4:3.
    const int32_t d = 3 * (right - left) - 4 * (bottom - top);
    if (d > 0) {
        left += d / 6;
        right -= d / 6;
    } else if (d < 0) {
        // For a tall area the surplus height is -d / 4, split between top and bottom. 1280 x 1024
        // gives d = -256, so 32 rows go from each end and 1280 x 960 remains.
        top += (-d / 4) / 2;
        bottom -= (-d / 4) / 2;
    }
    GfxLockedRect screenRect, targetRect;
    if (right <= left || bottom <= top || GfxFailed(screen->LockRect(screenRect, nullptr, eLockReadOnly)))
        return;
    mbOpaqueTexels = false;
    if (GfxSucceeded(mpD3DTexture->LockRect(0, targetRect, nullptr, 0))) {
        const ImageRect crop{uint32_t(left), uint32_t(top), uint32_t(right), uint32_t(bottom)};
        LoadSurface(MutableViewOf(targetDesc, targetRect), nullptr, ViewOf(screenDesc, screenRect), &crop,
                    eImageFilterLinear);
        mpD3DTexture->UnlockRect(0);
    }
    screen->UnlockRect();
    RefreshDescription();
}

// Both size arguments are ignored: the table is 256 x 1. It is filled before being installed, so a
// failed lock leaves the object with no texture.
void Z6Texture::CreateBumpLookup(uint32_t, uint32_t)
{
    _ReleaseD3DTexture();
    GfxRef<GfxTexture> table = CreateDeviceTexture(256, 1, 1, 0, eFormatA8R8G8B8, ePoolManaged);
    GfxSurfaceDesc desc;
    GfxLockedRect rect;
    if (!table || GfxFailed(table->GetLevelDesc(0, desc)) || GfxFailed(table->LockRect(0, rect, nullptr, 0)))
        return;
    // The factor 1.15 stretches the quarter turn beyond the table, so the angle stops short of pi
    // / 2: about 1.36 at the last of 256 texels.
    const float step = 1.5707964f / (float(desc.mWidth) * 1.15f);
    for (uint32_t y = 0; y < desc.mHeight; ++y) {
        uint8_t* texel = static_cast<uint8_t*>(rect.mpBits) + size_t(y) * rect.mPitch;
        float angle = 0.0f;
        for (uint32_t x = 0; x < desc.mWidth; ++x, texel += 4) {
            // The angle is held at about pi / 4 from below, so at width 256 the first 148 texels
            // are alike, with 216 in both sine and cosine bytes. After that the sine byte rises to
            // 251 and the cosine byte falls to 153. Adding 1 and multiplying by 127 maps -1..1
            // onto 0..254.
            const float a = angle > 0.7853f ? angle : 0.7853f;
            texel[0] = uint8_t(int((std::sin(a) + 1.0f) * 127.0f));
            texel[1] = uint8_t(int((std::cos(a) + 1.0f) * 127.0f));
            texel[2] = 127;
            texel[3] = 255;
            angle += step;
        }
    }
    // Filtering is turned off so a lookup returns a stored entry, not a blend of neighbours.
    mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSFiltered, 0);
    mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, Z6SamplerStateBlock::eSSClamp);
    mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, Z6SamplerStateBlock::eSSClamp);
    table->UnlockRect(0);
    SetDeviceTexture(std::move(table));
    RefreshDescription();
    MarkAllLevelsLoaded();
    ConsolePrintf(2, "Render", "Setup Bumpmap Lookup: \"%s\"\n", mName.c_str());
}

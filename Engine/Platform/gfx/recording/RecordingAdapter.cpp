/*
 * Fills in the default answers of a scripted adapter and decides which formats it supports. The
 * constructor sets plain fields that can be changed afterwards. CheckFormat consults the list of
 * refused formats ahead of its built-in rules and returns at the first rule that applies, so a
 * refusal has to be added before the question is asked.
 */
#include "Platform/gfx/recording/RecordingAdapter.h"

#include "Platform/gfx/GfxFormatLayout.h"

RecordingAdapter::RecordingAdapter()
{
    mIdentifier.mDescription = "Recording Adapter";
    mIdentifier.mDriver = "recording";
    mIdentifier.mVideoMemory = uint64_t(512) << 20;
    mIdentifier.mDedicatedVideoMemory = uint64_t(512) << 20;

    mCaps.mVertexShaderVersion = MakeShaderVersion(3, 0);
    mCaps.mPixelShaderVersion = MakeShaderVersion(3, 0);
    mCaps.mShaderLanguages = 1u << eShaderBytecode | 1u << eShaderGlsl;
    mCaps.mMaxTextureBlendStages = 8;
    mCaps.mMaxSimultaneousTextures = 8;
    mCaps.mTextureOpCaps = eTextureOpCapModulate2X | eTextureOpCapModulateAlphaAddColor | eTextureOpCapBumpEnvMap |
                           eTextureOpCapBumpEnvMapLuminance;
    mCaps.mTextureFilterCaps = eFilterCapMinPoint | eFilterCapMinLinear | eFilterCapMinAnisotropic |
                               eFilterCapMipPoint | eFilterCapMipLinear | eFilterCapMagPoint | eFilterCapMagLinear |
                               eFilterCapMagAnisotropic;
    mCaps.mMaxAnisotropy = 16;
    mCaps.mDeclTypes =
        eDeclCapUByte4 | eDeclCapUByte4N | eDeclCapShort2N | eDeclCapShort4N | eDeclCapUShort2N | eDeclCapUShort4N;
    mCaps.mMaxTextureWidth = 8192;
    mCaps.mMaxTextureHeight = 8192;
    mCaps.mNumSimultaneousRTs = 4;

    mDisplayMode = {1280, 720, 60, eFormatX8R8G8B8};
    mModes = {{640, 480, 60, eFormatX8R8G8B8},
              {800, 600, 60, eFormatX8R8G8B8},
              {1024, 768, 60, eFormatX8R8G8B8},
              {1280, 720, 60, eFormatX8R8G8B8},
              {1920, 1080, 60, eFormatX8R8G8B8}};
    // Entries 1 to 16 stay 0, so only type 0 with quality 0 passes the device's back buffer check
    // until an entry is raised.
    mMultisampleLevels[0] = 1;
}

GfxResult RecordingAdapter::CheckFormat(uint32_t usage, GfxResourceType type, SurfaceFormat format) const
{
    // A refusal with usage 0 matches any usage, since masking with 0 gives 0. One with two usage
    // bits matches only a query that has both; extra bits in the query don't prevent the match.
    for (const RefusedFormat& refused : mRefusedFormats) {
        if (refused.mFormat == format && (refused.mType == 0 || refused.mType == type) &&
            (usage & refused.mUsage) == refused.mUsage)
            return eResultNotAvailable;
    }
    bool depth = IsGfxDepthFormat(format);
    if ((usage & eUsageDepthStencil) != 0)
        return depth && type == eResourceSurface ? eResultOk : eResultNotAvailable;
    if (type == eResourceVertexBuffer)
        return format == eFormatVertexData ? eResultOk : eResultNotAvailable;
    if (type == eResourceIndexBuffer)
        return format == eFormatIndex16 || format == eFormatIndex32 ? eResultOk : eResultNotAvailable;
    GfxFormatLayout layout;
    // Depth formats get this far only without depth-stencil usage, and are refused whether or not
    // they have a layout.
    if (depth || !GetGfxFormatLayout(format, layout))
        return eResultNotAvailable;
    return eResultOk;
}

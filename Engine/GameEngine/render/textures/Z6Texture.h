#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "containers/Callbacks.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/Long32.h"
#include "meta/ToolProps.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxResourceDesc.h"
#include "Platform/gfx/GfxTexture.h"
#include "render/resources/Z6RenderResource.h"
#include "render/states/Z6SamplerStateBlock.h"

class AsyncFileRequest;
class FileInterface;
class GfxSurface;
class HandleObjectInfo;
class MetaStream;
struct AsyncFileResult;
struct ImageSectionReader;
namespace DdsFile {
struct Layout;
}

// The engine's texture: a "d3dtx" resource and a device resource owning one
// device texture. Besides textures read from files it serves the textures the
// engine makes itself (solid colours, gradients, render targets, copies,
// screen captures, the bump-lookup table, derived bump and detail maps), and
// carries the side data a file stores beside the image: a collision image for
// the script pixel tests, opaque blocks for other platforms and nested
// textures. Made-from-file and engine-made textures live in the managed pool
// and survive a device reset. Main thread only.
class Z6Texture : public Z6RenderResource {
public:
    // mFlags bits.
    enum : uint32_t {
        eFlagLevelsSkipped = 1u << 0,
        eFlagNeverSkipLevels = 1u << 1,
        eFlagMaySkipLevels = 1u << 2,
    };
    // mTextureDataFormats bits: which blocks follow the members in a file.
    enum : uint32_t {
        eDataImage = 0x1,
        eDataTplTexture = 0x2,
        eDataJPEG = 0x4,
        eDataBumpMap = 0x8,
        eDataDetailMap = 0x10,
        eDataCompanion = 0x20,
        eDataTplAlpha = 0x100,
        eDataOpaque0 = 0x200,
        eDataOpaque1 = 0x400,
        eDataCollision = 0x800,
    };
    // mType values.
    enum : int32_t {
        eTypeOrdinary = 0,
        eTypeBumpMap = 2,
        eTypeCompanion = 3,
        eTypeRenderTarget = 4,
    };
    enum AlphaMode : int32_t { eTxAlphaUnkown = -1, eTxNoAlpha = 0, eTxAlphaTest = 1, eTxAlphaBlend = 2 };
    enum ColorMode : int32_t {
        eTxColorUnknown = -1,
        eTxColorFull = 0,
        eTxColorGrayscale = 2,
        eTxColorGrayscaleAlpha = 3,
    };
    enum WiiTextureFormat : int32_t {
        eTxWiiFormatDefault = 0,
        eTxWiiFormatAlphaOnly = 1,
        eTxWiiFormatRGBA24 = 2,
    };

    // Levels whose load state is tracked; a file with more is refused.
    static constexpr uint32_t kMaxTrackedLevels = 16;
    // Nested textures (bump map, companion, detail map) inside one file.
    static constexpr int kMaxNestingDepth = 8;

    Z6Texture();
    // Copies the members, the data blocks and the collision image, takes its
    // own reference on the device texture and deep-copies the nested textures,
    // so that neither texture releases what the other still uses.
    Z6Texture(const Z6Texture& other);
    // Releases what this texture holds, then copies as the copy constructor
    // does (arrays of textures held by value move their elements this way).
    Z6Texture& operator=(const Z6Texture& other);
    ~Z6Texture() override;

    // ---- creation (each replaces the device texture; see the .cpp for which release first) ----
    void Create(uint32_t width, uint32_t height, bool alpha, bool mipmapped);
    // When both outs are given, level 0 is locked, its pitch and address
    // reported, and unlocked again (the address stays valid while the texture lives).
    void CreateAlphaTexture(uint32_t width, uint32_t height, int32_t* outPitch = nullptr, void** outData = nullptr);
    void CreateManaged(uint32_t width, uint32_t height, SurfaceFormat format);
    void CreateSolidColor(const Vector3& color);
    void CreateGradient(uint32_t width, uint32_t height, const Vector3& from, const Vector3& to, uint32_t steps);
    // `formatCode`: the target pool's kind (0-6). False, the texture empty, on failure.
    bool CreateRenderTarget(uint32_t width, uint32_t height, int formatCode);
    void AdoptD3DTexture(GfxTexture* texture);
    bool ShareBackBufferSurface();
    // `format` eFormatUnknown: the source's. A streamed source loads its
    // missing levels first.
    void CopyFrom(Z6Texture& source, SurfaceFormat format = eFormatUnknown);
    void CaptureScreenImage();
    // Both sizes are ignored: the table is always 256 x 1.
    void CreateBumpLookup(uint32_t width, uint32_t height);

    // Makes the texture from a DDS file image (its size, format and chain):
    // how tools turn images into texture files. False, with one "Render"
    // line, for a file the image layer refuses or a failed creation.
    bool CreateFromDdsImage(const uint8_t* data, size_t size);

    // ---- release ----
    void ReleaseAll();
    void _ReleaseD3DTexture();

    // ---- access ----
    void RefreshDescription();
    GfxTexture* GetD3DTexture() const { return mpD3DTexture.Get(); }
    GfxSurface* GetBackBufferSurface() const { return mpBackBufferSurface; }
    // Loads the level first; false when there is no device texture.
    bool LockRect(uint32_t level, void** outData, int32_t* outPitch);
    void UnlockRect(uint32_t level);
    bool ConvertFormat(SurfaceFormat format);
    void ConvertAlphaToHdr();
    Z6Texture* GetBumpMap();
    Z6Texture* GetDetailMap(float brightness);
    Z6Texture* GetCompanionTexture(int kind = 0) const;
    void SetupBumpmap();
    void SetupDetailmap(float brightness);
    int32_t GetAlphaMode() const { return mAlphaMode; }
    int32_t GetExactAlphaMode() const { return mExactAlphaMode; }
    // Every texel of the device texture reads with alpha 1: known only of
    // images loaded whole from a file (not of streamed ones), and forgotten
    // once anything locks a level to write it.
    bool HasOnlyOpaqueTexels() const { return mbOpaqueTexels; }
    int32_t GetColorMode() const { return mColorMode; }
    bool IsResolutionReduced() const { return mWidth != mLoadedWidth || mHeight != mLoadedHeight; }
    int GetMipSkipCount() const;
    // Set once at construction (a copy gets its own): parameter-block hashes
    // fold it, so two textures never hash equal the way addresses cut to 32
    // bits can, and frames hash the same in every run.
    uint32_t GetSerial() const { return mSerial; }
    // Load callbacks: called once with this texture when its data is released.
    Callbacks& GetLoadCallbacks() { return mLoadCallbacks; }

    // ---- collision image (the bit-11 block) ----
    // The texel at (u, v) scaled to the image, 0 outside it, for an empty
    // image, or for coordinates that are not finite.
    uint32_t GetPixel(float u, float v) const;
    void SetCollisionImage(uint32_t width, uint32_t height, std::vector<uint32_t> texels);
    uint32_t GetCollisionWidth() const { return mCollisionWidth; }
    uint32_t GetCollisionHeight() const { return mCollisionHeight; }
    const std::vector<uint32_t>& GetCollisionTexels() const { return mCollisionTexels; }
    static int TestCollision(const Z6Texture& a, const Vector2& posA, const Vector2& sizeA, const Z6Texture& b,
                             const Vector2& posB, const Vector2& sizeB);
    static int TestCollision2(const Z6Texture& a, const Z6Texture& b, const Vector2& pos, float scale);

    // ---- per-level streaming ----
    // Textures read from files and made by the engine have every level
    // resident; a streamed one fills its levels from a DDS file through
    // asynchronous file requests, and samples only the loaded tail of its chain.
    //
    // Reads the DDS header at the file's position and makes an empty device
    // texture for levels `firstLevel` on (the whole chain when mip-mapped).
    // False, the texture unchanged, for a file that is not a DDS image the
    // engine reads.
    bool BeginStreamedLoad(FileInterface& file, bool mipmapped, uint32_t firstLevel);
    bool IsStreamed() const { return mStreamOffset >= 0; }
    // `level` counts the file's levels. False outside the streamed range, or
    // when the file system takes no request for the file.
    bool RequestLevel(uint32_t level);
    // The completion of a level's request (the level in the result's first user byte).
    void OnLevelLoaded(const AsyncFileResult& result);
    void UpdateLod();
    // The smallest trunc(count + 1.5) levels of this texture and of each
    // companion in turn, smallest first.
    void RequestLevels(float count);
    bool IsLevelLoaded(uint32_t level) const;
    bool AreAllLevelsLoaded() const;
    void EnsureMipLevelsLoaded();
    // Requests the level and completes the request at once; false outside the
    // streamed range, or when the level could not be read.
    bool LoadLevel(uint32_t level);

    // ---- the file ----
    // The image section of a file, in the stream's direction.
    bool WriteTextureData(MetaStream& stream);
    bool ReadTextureData(MetaStream& stream);
    // The DDS file image of the device texture as written into files (before
    // any encipherment); false when there is none or it cannot be read back.
    bool SaveImage(std::vector<uint8_t>& out);

    static const char* GetMetaTypeName() { return "Z6Texture"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    uint32_t mSerial = NextSerial();

    // ---- reflected members, in file order ----
    Z6SamplerStateBlock mSamplerState = Z6SamplerStateBlock::GetDefaultBlock();
    String mName;
    String mImportName;
    ToolProps mToolProps;
    bool mbHasTextureData = false;
    bool mbIsMipMapped = true;
    uint32_t mNumMipLevels = 0;
    int32_t mD3DFormat = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    Flags mFlags;
    uint32_t mWiiForceWidth = 0;
    uint32_t mWiiForceHeight = 0;
    bool mbWiiForceUncompressed = false;
    int32_t mType = eTypeOrdinary;
    Flags mTextureDataFormats{eDataImage};
    int32_t mTplTexutreDataSize = 0;
    int32_t mTplAlphaDataSize = 0;
    int32_t mJPEGTextureDataSize = 0;
    int32_t mAlphaMode = eTxAlphaUnkown;
    int32_t mExactAlphaMode = eTxAlphaUnkown;
    int32_t mColorMode = eTxColorUnknown;
    int32_t mWiiTextureFormat = eTxWiiFormatDefault;
    bool mbAlphaHDR = false;
    bool mbEncrypted = false;
    float mDetailMapBrightness = 0.0f;
    ULong32 mNormalMapFmt;
    Vector2 mUVOffset{0.0f, 0.0f};
    Vector2 mUVScale{1.0f, 1.0f};
    bool mbForcePreviewRebuild = false;

    // ---- side data ----
    std::vector<uint8_t> mTplTextureData;
    std::vector<uint8_t> mTplAlphaData;
    std::vector<uint8_t> mJPEGTextureData;
    std::vector<uint8_t> mOpaqueData[2];
    std::unique_ptr<Z6Texture> mpBumpMap;
    std::unique_ptr<Z6Texture> mpCompanionTexture;
    std::map<float, std::unique_ptr<Z6Texture>> mDetailMaps;
    HandleObjectInfo* mpCacheInfo = nullptr;

private:
    enum LevelState : uint8_t { eLevelNotLoaded = 0, eLevelRequested = 1, eLevelLoaded = 2 };
    struct LevelRecord {
        LevelState mState = eLevelNotLoaded;
        // Pending until its completion runs, which every request gets (read or cancelled).
        AsyncFileRequest* mpRequest = nullptr;
        // A level held locked while its request reads into it (direct copy).
        uint8_t* mpLockedBits = nullptr;
        int32_t mLockedPitch = 0;
    };
    struct StreamedLevel {
        uint32_t mDeviceLevel;
        uint32_t mWidth;
        uint32_t mHeight;
        uint64_t mFileOffset;
        uint64_t mBytes;
        uint64_t mRowBytes;
        uint32_t mRows;
    };

    // Creates a texture the way the image helpers did: the format asked for,
    // or the nearest the device has when it refuses that one. Retries after
    // an out-of-memory report. Null on failure.
    static GfxRef<GfxTexture> CreateDeviceTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                                  SurfaceFormat format, GfxPool pool);
    void SetDeviceTexture(GfxRef<GfxTexture> texture);
    // Converts to A8R8G8B8 and locks level 0 (the caller unlocks it).
    bool LockTopLevelAsA8R8G8B8(GfxSurfaceDesc& desc, GfxLockedRect& rect);
    void MarkAllLevelsLoaded();
    bool SerializePayload(MetaStream& stream, int depth);
    bool SerializeBlocks(MetaStream& stream, int depth);
    bool SerializeNested(MetaStream& stream, std::unique_ptr<Z6Texture>& slot, int32_t type, int depth);
    bool CreateFromImageBytes(const uint8_t* data, size_t size, int skip);
    bool CreateFromImageSection(ImageSectionReader& reader, int skip);
    // Reads file levels first .. first + count - 1 straight into a new device
    // texture: 1 done, 0 failed, -1 the device cannot take them as they are.
    int ReadLevelsIntoDevice(ImageSectionReader& reader, const DdsFile::Layout& layout, uint32_t first, uint32_t count);
    StreamedLevel GetStreamedLevel(uint32_t level) const;
    // Converts a level's bytes from the file into the device level.
    bool LoadStreamedLevel(const StreamedLevel& geometry, const void* data);
    // Cancels the pending level requests (their completions run) and forgets
    // the streaming bounds: they belong to the device texture.
    void StopStreaming();

    GfxRef<GfxTexture> mpD3DTexture;
    GfxSurface* mpBackBufferSurface = nullptr; // not owned
    Callbacks mLoadCallbacks;
    bool mbLocked = false;
    bool mbOpaqueTexels = false;
    uint32_t mLoadedWidth = 0;
    uint32_t mLoadedHeight = 0;
    uint32_t mCollisionWidth = 0;
    uint32_t mCollisionHeight = 0;
    std::vector<uint32_t> mCollisionTexels;
    LevelRecord mLevels[kMaxTrackedLevels];
    // Streaming bounds: -1 while the texture is not streamed.
    int64_t mStreamOffset = -1;
    uint32_t mStreamFirstLevel = 0;
    uint32_t mStreamLevelCount = 0;
    String mStreamFileName;
    uint32_t mStreamWidth = 0;
    uint32_t mStreamHeight = 0;
    SurfaceFormat mStreamFormat = eFormatUnknown;
    // The device texture has the file's size, level count and format, so
    // level bytes go to it unconverted.
    bool mbStreamDirectCopy = false;

    friend struct Z6TextureFileAccess;

private:
    // Textures made one after another count up from 1.
    static uint32_t NextSerial()
    {
        static uint32_t sLastSerial = 0;
        return ++sLastSerial;
    }
};

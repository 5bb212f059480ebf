#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "filesys/AsyncFileRequest.h"
#include "filesys/FileInterface.h"
#include "filesys/tests/MountedFolderTest.h"
#include "Platform/gfx/recording/RecordingAdapter.h"
#include "Platform/image/dds/DdsFile.h"
#include "Platform/image/Image.h"
#include "TextureTestSupport.h"

namespace texture_test {
namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 32;
constexpr uint32_t kLevels = 7; // 64 x 32 down to 1 x 1
// What precedes the DDS image in the file: streaming starts where the file stands.
constexpr size_t kPrefix = 12;

// Every texel of file level k holds this word.
uint32_t LevelWord(uint32_t level)
{
    return 0xFF000000u | (0x010101u * (level * 16 + 1));
}

// A DDS image of a full A8R8G8B8 chain, after kPrefix bytes of something else.
std::string ChainFile()
{
    Image image;
    EXPECT_TRUE(image.Allocate(eFormatA8R8G8B8, kWidth, kHeight, kLevels));
    for (uint32_t level = 0; level < kLevels; ++level) {
        SurfaceView view = image.GetLevel(level);
        for (uint32_t y = 0; y < view.mHeight; ++y)
            for (uint32_t x = 0; x < view.mWidth; ++x) {
                const uint32_t word = LevelWord(level);
                std::memcpy(view.mpData + y * view.mPitch + x * 4, &word, 4);
            }
    }
    std::vector<uint8_t> dds;
    EXPECT_TRUE(DdsFile::Write(image, dds));
    return std::string(kPrefix, 'x') + std::string(dds.begin(), dds.end());
}

// A recording device, and a mounted folder holding "chain.dds" (after a
// prefix) and a file that is no DDS image.
class Z6TextureStreamingTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        mDir.WriteFile("chain.dds", ChainFile());
        mDir.WriteFile("plain.txt", std::string(200, 'p'));
        MountFolder();
    }
    void TearDown() override
    {
        mTexture.reset();
        UnmountFolder();
    }

    FileSysBase& Files() { return mFileSys; }

    // Opens the file past its prefix and begins a streamed load of it.
    bool Begin(Z6Texture& texture, bool mipmapped, uint32_t firstLevel, const char* name = "chain.dds",
               int position = int(kPrefix))
    {
        FileInterface* file = Files().OpenFile(String(name), FileInterface::eModeRead);
        if (!file)
            return false;
        file->Seek(position, 0);
        const bool begun = texture.BeginStreamedLoad(*file, mipmapped, firstLevel);
        Files().CloseFile(file);
        return begun;
    }

    // Runs every pending request, as the file system's reader would.
    void FinishAll()
    {
        for (AsyncFileRequest* request : Files().GetPendingRequests())
            Files().FinishRequest(request);
    }

    uint32_t LevelTexel(Z6Texture& texture, uint32_t deviceLevel)
    {
        const std::vector<uint32_t> texels = Texels(texture, deviceLevel);
        return texels.empty() ? 0 : texels.front();
    }

    RecordingDeviceScope mDeviceScope;
    std::unique_ptr<Z6Texture> mTexture = std::make_unique<Z6Texture>();
};

TEST_F(Z6TextureStreamingTest, BeginMakesAnEmptyTextureForTheStreamedLevels)
{
    Z6Texture& texture = *mTexture;
    ASSERT_TRUE(Begin(texture, true, 2));
    EXPECT_TRUE(texture.IsStreamed());
    EXPECT_EQ(texture.mWidth, 16u);
    EXPECT_EQ(texture.mHeight, 8u);
    EXPECT_EQ(texture.mNumMipLevels, 5u);
    EXPECT_EQ(texture.mD3DFormat, eFormatA8R8G8B8);
    EXPECT_TRUE(texture.IsResolutionReduced());
    EXPECT_FALSE(texture.AreAllLevelsLoaded());
    for (uint32_t level = 0; level < kLevels; ++level)
        EXPECT_FALSE(texture.IsLevelLoaded(level)) << level;
    // Nothing is sampled until levels arrive: the least detailed level only.
    EXPECT_EQ(texture.GetD3DTexture()->GetLOD(), 4u);

    struct Case {
        bool mipmapped;
        uint32_t first;
        uint32_t width, height, levels;
    };
    for (const Case& c : {Case{true, 99, 1, 1, 1}, Case{false, 3, 64, 32, 1}}) {
        Z6Texture other;
        ASSERT_TRUE(Begin(other, c.mipmapped, c.first));
        EXPECT_EQ(other.mWidth, c.width);
        EXPECT_EQ(other.mHeight, c.height);
        EXPECT_EQ(other.mNumMipLevels, c.levels);
        EXPECT_EQ(other.IsResolutionReduced(), c.width != kWidth);
    }
}

TEST_F(Z6TextureStreamingTest, AFileThatIsNoDdsImageLeavesTheTextureAsItWas)
{
    Z6Texture& texture = *mTexture;
    texture.Create(4, 4, true, false);
    GfxTexture* before = texture.GetD3DTexture();
    EXPECT_FALSE(Begin(texture, true, 0, "plain.txt", 0));
    // The right file at the wrong place is no DDS image either.
    EXPECT_FALSE(Begin(texture, true, 0, "chain.dds", 0));
    EXPECT_EQ(texture.GetD3DTexture(), before);
    EXPECT_FALSE(texture.IsStreamed());
    EXPECT_FALSE(texture.RequestLevel(0));
    EXPECT_FALSE(texture.LoadLevel(0));
}

TEST_F(Z6TextureStreamingTest, RequestedLevelsArriveSmallestFirstAndWidenTheSampledChain)
{
    Z6Texture& texture = *mTexture;
    ASSERT_TRUE(Begin(texture, true, 2));
    // A companion streams along with its texture.
    texture.mpCompanionTexture = std::make_unique<Z6Texture>();
    ASSERT_TRUE(Begin(*texture.mpCompanionTexture, true, 0));

    texture.RequestLevels(0.7f); // trunc(2.2): the two smallest levels
    std::vector<AsyncFileRequest*> pending = Files().GetPendingRequests();
    ASSERT_EQ(pending.size(), 4u);
    EXPECT_FALSE(texture.IsLevelLoaded(6));
    FinishAll();
    EXPECT_TRUE(texture.IsLevelLoaded(6));
    EXPECT_TRUE(texture.IsLevelLoaded(5));
    EXPECT_FALSE(texture.IsLevelLoaded(4));
    EXPECT_TRUE(texture.mpCompanionTexture->IsLevelLoaded(5));
    // Levels 5 and 6 are device levels 3 and 4.
    EXPECT_EQ(LevelTexel(texture, 3), LevelWord(5));
    EXPECT_EQ(LevelTexel(texture, 4), LevelWord(6));
    EXPECT_EQ(texture.GetD3DTexture()->GetLOD(), 3u);

    // Out of range, and a level already in: nothing to queue.
    EXPECT_FALSE(texture.RequestLevel(1));
    EXPECT_FALSE(texture.RequestLevel(7));
    EXPECT_TRUE(texture.RequestLevel(6));
    EXPECT_TRUE(Files().GetPendingRequests().empty());

    // Counts that are no numbers ask for nothing.
    texture.RequestLevels(std::nanf(""));
    texture.RequestLevels(-5.0f);
    EXPECT_TRUE(Files().GetPendingRequests().empty());

    texture.EnsureMipLevelsLoaded();
    EXPECT_TRUE(texture.AreAllLevelsLoaded());
    EXPECT_EQ(texture.GetD3DTexture()->GetLOD(), 0u);
    for (uint32_t level = 2; level < kLevels; ++level)
        EXPECT_EQ(LevelTexel(texture, level - 2), LevelWord(level)) << level;
}

TEST_F(Z6TextureStreamingTest, ASecondRequestMovesThePendingOneForward)
{
    Z6Texture& texture = *mTexture;
    ASSERT_TRUE(Begin(texture, true, 0));
    ASSERT_TRUE(texture.RequestLevel(3));
    ASSERT_EQ(Files().GetPendingRequests().size(), 1u);
    const float first = Files().GetPendingRequests()[0]->mPriority;
    ASSERT_TRUE(texture.RequestLevel(3));
    ASSERT_EQ(Files().GetPendingRequests().size(), 1u);
    EXPECT_LT(Files().GetPendingRequests()[0]->mPriority, first);
}

TEST_F(Z6TextureStreamingTest, LockingALevelLoadsItAtOnce)
{
    Z6Texture& texture = *mTexture;
    ASSERT_TRUE(Begin(texture, true, 1));
    void* data = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(texture.LockRect(0, &data, &pitch));
    uint32_t word = 0;
    std::memcpy(&word, data, 4);
    texture.UnlockRect(0);
    EXPECT_EQ(word, LevelWord(1));
    EXPECT_TRUE(texture.IsLevelLoaded(1));
    EXPECT_FALSE(texture.IsLevelLoaded(2));
    EXPECT_TRUE(Files().GetPendingRequests().empty());

    // A level whose request is pending (and which is held for it) is finished first.
    ASSERT_TRUE(texture.RequestLevel(2));
    ASSERT_TRUE(texture.LockRect(1, &data, &pitch));
    std::memcpy(&word, data, 4);
    texture.UnlockRect(1);
    EXPECT_EQ(word, LevelWord(2));
    EXPECT_TRUE(Files().GetPendingRequests().empty());
}

TEST_F(Z6TextureStreamingTest, LevelsWhoseDeviceRowsAreWiderAreCopiedRowByRow)
{
    RecordingAdapter adapter;
    adapter.mPitchAlignment = 512;
    GfxRef<RecordingDevice> device = MakeDevice(adapter);
    ASSERT_TRUE(device);
    mDeviceScope.mTestDevice.Lend(device.Get());
    {
        Z6Texture texture;
        ASSERT_TRUE(Begin(texture, true, 0));
        EXPECT_TRUE(texture.LoadLevel(0));
        EXPECT_TRUE(texture.LoadLevel(3));
        const std::vector<uint32_t> top = Texels(texture, 0);
        ASSERT_EQ(top.size(), kWidth * kHeight);
        EXPECT_EQ(top.front(), LevelWord(0));
        EXPECT_EQ(top.back(), LevelWord(0));
        EXPECT_EQ(LevelTexel(texture, 3), LevelWord(3));
    }
    mDeviceScope.mTestDevice.Lend(mDeviceScope.mDevice.Get());
}

TEST_F(Z6TextureStreamingTest, LevelsTheDeviceCannotTakeAsStoredAreConverted)
{
    // A device whose largest texture is narrower than the streamed top level.
    mDeviceScope.mTestDevice.State().mCaps.mMaxTextureWidth = 16;
    Z6Texture& texture = *mTexture;
    ASSERT_TRUE(Begin(texture, true, 0));
    mDeviceScope.mTestDevice.State().mCaps.mMaxTextureWidth = 0;
    EXPECT_EQ(texture.mWidth, 16u);
    EXPECT_EQ(texture.mNumMipLevels, 6u);
    EXPECT_TRUE(texture.LoadLevel(0));
    EXPECT_EQ(LevelTexel(texture, 0), LevelWord(0));
    // The file's last level has no device level in the shorter chain.
    EXPECT_FALSE(texture.LoadLevel(6));
    EXPECT_FALSE(texture.IsLevelLoaded(6));
}

TEST_F(Z6TextureStreamingTest, AFailedReadLeavesTheLevelToBeAskedForAgain)
{
    Z6Texture& texture = *mTexture;
    ASSERT_TRUE(Begin(texture, true, 0));
    // The file loses its tail after the header was read.
    const std::string whole = ChainFile();
    mDir.WriteFile("chain.dds", whole.substr(0, whole.size() - 40));
    EXPECT_FALSE(texture.LoadLevel(kLevels - 1));
    EXPECT_FALSE(texture.IsLevelLoaded(kLevels - 1));
    EXPECT_TRUE(Files().GetPendingRequests().empty());

    mDir.WriteFile("chain.dds", whole);
    EXPECT_TRUE(texture.LoadLevel(kLevels - 1));
    EXPECT_EQ(LevelTexel(texture, kLevels - 1), LevelWord(kLevels - 1));
}

TEST_F(Z6TextureStreamingTest, ReleasingOrDestroyingTheTextureCancelsItsRequests)
{
    Z6Texture& texture = *mTexture;
    ASSERT_TRUE(Begin(texture, true, 0));
    texture.RequestLevels(3.0f);
    ASSERT_EQ(Files().GetPendingRequests().size(), 4u);
    texture.ReleaseAll();
    EXPECT_TRUE(Files().GetPendingRequests().empty());
    EXPECT_FALSE(texture.IsStreamed());
    EXPECT_EQ(texture.GetD3DTexture(), nullptr);

    // A texture gone before its requests ran leaves nothing to read into it.
    ASSERT_TRUE(Begin(texture, true, 0));
    texture.RequestLevels(6.0f);
    mTexture.reset();
    EXPECT_TRUE(Files().GetPendingRequests().empty());

    // Replacing the device texture stops the streaming of the old one.
    Z6Texture replaced;
    ASSERT_TRUE(Begin(replaced, true, 0));
    replaced.RequestLevels(1.0f);
    replaced.CreateBumpLookup(256, 256);
    EXPECT_TRUE(Files().GetPendingRequests().empty());
    EXPECT_FALSE(replaced.IsStreamed());
}

TEST_F(Z6TextureStreamingTest, ACopySharesTheLoadedLevelsButNotTheStreaming)
{
    Z6Texture& texture = *mTexture;
    ASSERT_TRUE(Begin(texture, true, 0));
    ASSERT_TRUE(texture.LoadLevel(6));
    texture.RequestLevel(5);
    Z6Texture copy(texture);
    EXPECT_FALSE(copy.IsStreamed());
    EXPECT_TRUE(copy.IsLevelLoaded(6));
    EXPECT_FALSE(copy.IsLevelLoaded(5));
    FinishAll();
    EXPECT_TRUE(texture.IsLevelLoaded(5));
    EXPECT_FALSE(copy.IsLevelLoaded(5));
}

} // namespace
} // namespace texture_test

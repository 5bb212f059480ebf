// Texture files loaded through the cache count against its budget: older
// textures go before a new one takes the cache past it, and one that cannot
// fit is refused rather than loaded.

#include <gtest/gtest.h>

#include <string>

#include "core/memory/HeapMeasure.h"
#include "filesys/tests/MountedFolderTest.h"
#include "meta/MetaStream.h"
#include "render/resources/Z6RenderResource.h"
#include "resource/Handle.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "resource/seams/ResourceRenderSeam.h"
#include "TextureTestSupport.h"

using namespace texture_test;

namespace {

// Memory is the textures' claims alone, against a budget the test sets.
struct TextureMemory : HeapMeasure, ResourceRenderSeam {
    int64_t GetAllocatedBytes() override { return 0; }
    int64_t GetBudget() override { return mBudget; }
    int64_t GetVideoMemoryInUse() override { return Z6RenderResource::GetVramTotal(); }
    int64_t mBudget = int64_t(1) << 40;
};

class Z6TextureBudgetTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        MountFolder();
        WriteFiles();
        // What one loaded texture claims: its image as the file stores it.
        Handle<Z6Texture> probe(String(Name(0)));
        ASSERT_NE(probe.GetObject(), nullptr);
        mImageBytes = probe.GetObject()->GetVramSize();
        ASSERT_GT(mImageBytes, 64 * 64 * 4);
        probe.Clear();
        mCache.FlushCache();
        ASSERT_EQ(Z6RenderResource::GetVramTotal(), mBaseVram);
        // Six images' worth: a load asks room for two copies (the device's and
        // the one kept for locks), so five fit in one frame.
        mMemory.mBudget = mBaseVram + 6 * mImageBytes;
        mCapture.Clear();
    }

    void TearDown() override
    {
        mCache.FlushCache();
        UnmountFolder();
    }

    void WriteFiles()
    {
        Z6Texture texture;
        texture.Create(64, 64, true, false);
        for (int i = 0; i < kTextures; ++i)
            ASSERT_TRUE(
                MetaStream::WriteObjectFile(FolderFile(Name(i)), &texture, GetMetaClassDescription<Z6Texture>()));
    }

    static std::string Name(int i) { return "wall" + std::to_string(i) + ".d3dtx"; }

    // Loads texture i through a handle that is let go at once, as one draw does.
    bool Show(int i)
    {
        Handle<Z6Texture> handle(String(Name(i)));
        Z6Texture* texture = handle.GetObject();
        if (texture)
            handle.GetHandleObjectInfo()->MarkDrawnThisFrame();
        return texture != nullptr;
    }

    static void NextFrame()
    {
        ObjCacheMgr::AdvanceFrame();
        ObjCacheMgr::AdvanceRenderEpoch();
    }

    int Refusals() const
    {
        int count = 0;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            count += line.text.find("no memory for its image") != std::string::npos;
        return count;
    }

    static constexpr int kTextures = 20;
    RecordingDeviceScope mDevice;
    ObjCacheMgr mCache;
    TextureMemory mMemory;
    ScopedSwap<HeapMeasure> mHeap{&mMemory};
    ScopedSeam<ResourceRenderSeam> mRender{&mMemory};
    const int64_t mBaseVram = Z6RenderResource::GetVramTotal();
    int64_t mImageBytes = 0;
    velmora_test::ConsoleCapture mCapture;
};

} // namespace

TEST_F(Z6TextureBudgetTest, TexturesShownOnceEachStayWithinTheBudget)
{
    for (int i = 0; i < kTextures; ++i) {
        ASSERT_TRUE(Show(i)) << i;
        EXPECT_LE(ObjCacheMgr::GetHeapInUse(), mMemory.mBudget) << i;
        NextFrame();
    }
    EXPECT_EQ(Refusals(), 0);
    // The first ones went to make room; the last is still there.
    const HandleObjectInfo* first = mCache.FindObject(Name(0));
    EXPECT_TRUE(!first || !first->mpObject);
    const HandleObjectInfo* last = mCache.FindObject(Name(kTextures - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last->mpObject, nullptr);
}

TEST_F(Z6TextureBudgetTest, WhatCannotFitInOneFrameIsRefusedAndNotCountedAsLoaded)
{
    int shown = 0;
    for (int i = 0; i < 10; ++i)
        shown += Show(i);
    // Five fit beside the sixth's room; nothing of this frame may go.
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(Refusals(), 5) << mCapture.Text();
    EXPECT_LE(ObjCacheMgr::GetHeapInUse(), mMemory.mBudget);
    EXPECT_EQ(Z6RenderResource::GetVramTotal() - mBaseVram, 5 * mImageBytes);
    HandleObjectInfo* refused = mCache.FindObject(Name(9));
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->HasFlag(HandleObjectInfo::eLoadFailed));
    EXPECT_EQ(refused->mpObject, nullptr);
    // A later frame has the older textures to give back.
    NextFrame();
    NextFrame();
    EXPECT_TRUE(Show(kTextures - 1));
}

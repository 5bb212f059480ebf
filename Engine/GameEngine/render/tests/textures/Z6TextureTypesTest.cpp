/*
 * Checks how the texture type is registered and how the resource cache treats textures. One test
 * finds the handle's description by name and asks it for an object's name, one fills a float-keyed
 * map of texture pointers through its container interface, and one changes the texture quality
 * under a cached texture. Setup registers the types, mounts the folder and then builds the cache;
 * a test that reads a file writes it into that folder first and reaches it through a handle.
 */
#include <gtest/gtest.h>

#include <memory>

#include "containers/Map.h"
#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaStream.h"
#include "resource/Handle.h"
#include "resource/ObjCacheMgr.h"
#include "TextureTestSupport.h"

namespace texture_test {
namespace {

// The texture's types registered, a recording device, and a resource cache
// over a mounted folder.
class Z6TextureTypesTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eRender>();
        MountFolder();
        mpCache = std::make_unique<ObjCacheMgr>();
    }
    void TearDown() override
    {
        // Written straight into the state, so the next test starts at full quality without
        // SetTextureQuality walking the cache.
        mDeviceScope.mTestDevice.State().mTextureQuality = 0;
        // The cache works over the mounted folder, so it goes before the folder is unmounted.
        mpCache.reset();
        UnmountFolder();
    }

    // A 64 x 32 mip-mapped texture file whose top levels may be skipped.
    void WriteTextureFile(const char* name)
    {
        Z6Texture texture;
        texture.Create(64, 32, true, true);
        texture.mFlags.Set(Z6Texture::eFlagMaySkipLevels);
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &texture, GetMetaClassDescription<Z6Texture>()));
    }

    RecordingDeviceScope mDeviceScope;
    std::unique_ptr<ObjCacheMgr> mpCache;
};

TEST_F(Z6TextureTypesTest, TheHandleIsFoundByNameAndNamesItsTexture)
{
    MetaClassDescription* handleType = MetaClassDescription::FindByTypeName(String("Handle<Z6Texture>"));
    ASSERT_EQ(handleType, GetMetaClassDescription<Handle<Z6Texture>>());
    EXPECT_TRUE(handleType->mFlags & eMetaClass_Handle);
    EXPECT_EQ(MetaClassDescription::FindByExtension("d3dtx"), GetMetaClassDescription<Z6Texture>());
    for (int id : {eMetaOpSerialize, eMetaOpObjectState, eMetaOpEquivalence, eMetaOpConvertFrom,
                   eMetaOpLoadDependentResources, eMetaOpGetObjectName, eMetaOpFromString, eMetaOpPreloadAtTime})
        EXPECT_NE(handleType->GetOperation(id), nullptr) << id;

    Handle<Z6Texture> handle(String("wall.d3dtx"));
    String name("unchanged");
    EXPECT_EQ(PerformMetaOperation(&handle, handleType, nullptr, eMetaOpGetObjectName, nullptr, &name),
              eMetaOp_Succeed);
    EXPECT_EQ(name, "wall.d3dtx");
    Handle<Z6Texture> empty;
    // Set back to a marker, so that an output left untouched can be told from one set to an empty
    // string.
    name = "unchanged";
    PerformMetaOperation(&empty, handleType, nullptr, eMetaOpGetObjectName, nullptr, &name);
    EXPECT_EQ(name, "unchanged");
}

TEST_F(Z6TextureTypesTest, TheDetailMapContainerNamesItsKeysAndDescribesTexturePointers)
{
    using DetailMaps = Map<float, Z6Texture*>;
    MetaClassDescription* mapType = GetMetaClassDescription<DetailMaps>();
    EXPECT_EQ(MetaClassDescription::FindByTypeName(mapType->GetTypeName()), mapType);
    Map<float, Z6Texture*> maps;
    EXPECT_EQ(maps.GetContainerDataClassDescription(), GetMetaClassDescription<Z6Texture*>());
    EXPECT_EQ(maps.GetContainerDataClassDescription()->GetTypeName(), "Z6Texture*");
    Z6Texture texture;
    const float bright = 0.5f, dark = 0.25f;
    // Both calls pass index 0, yet two entries result: the key decides the place. 0.25 is added
    // second but sorts first, so it becomes element 0. A null value pointer stores a null texture
    // pointer.
    maps.SetElement(0, &bright, nullptr, nullptr);
    Z6Texture* pointer = &texture;
    maps.SetElement(0, &dark, &pointer, nullptr);
    ASSERT_EQ(maps.GetNumElements(), 2);
    EXPECT_EQ(maps.GetElementName(0), "0.250000");
    EXPECT_EQ(maps.GetElementName(1), "0.500000");
    // Index 2 is one past the last of two entries and gives an empty name.
    EXPECT_EQ(maps.GetElementName(2), "");
    EXPECT_EQ(*static_cast<Z6Texture**>(maps.GetElement(0)), &texture);
    EXPECT_EQ(*static_cast<Z6Texture**>(maps.GetElement(1)), nullptr);
    // operator[] of an absent key adds a null entry.
    EXPECT_EQ(maps[0.75f], nullptr);
    EXPECT_EQ(maps.GetNumElements(), 3);
}

TEST_F(Z6TextureTypesTest, ANewTextureQualityUnloadsCachedTexturesSoTheyLoadAgainAtIt)
{
    WriteTextureFile("quality.d3dtx");
    Handle<Z6Texture> handle(String("quality.d3dtx"));
    Z6Texture* texture = handle.GetObject();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mWidth, 64u);

    RenderDevice::SetTextureQuality(1);
    EXPECT_FALSE(handle.IsLoaded());
    // The handle loads the file anew here, so the pointer taken before the quality change must be
    // fetched again. Quality 1 skips one level: 64 x 32 becomes 32 x 16.
    texture = handle.GetObject();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mWidth, 32u);
    EXPECT_EQ(texture->mHeight, 16u);
    EXPECT_TRUE(texture->IsResolutionReduced());

    // The same quality again leaves the cache alone.
    RenderDevice::SetTextureQuality(1);
    EXPECT_TRUE(handle.IsLoaded());
    EXPECT_EQ(handle.GetObject(), texture);
}

} // namespace
} // namespace texture_test

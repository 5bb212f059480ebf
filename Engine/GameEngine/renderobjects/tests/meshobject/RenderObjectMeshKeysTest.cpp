/*
 * Checks how property keys drive a mesh object: which defaults the module file holds, how a key
 * set on the agent reaches the object's fields, and which bits it raises in mRenderDirty. The
 * first fixture works on plain keys with a single object. The second adds a two-texture mesh and
 * follows texture overrides, the listener on a texture in use and the vertex alpha buffer. Most
 * steps go through SetKey on mAgent and then read the object's public fields directly. Where bits
 * are compared, ClearDirty runs just before the step, so that the value read belongs to that step
 * alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"

namespace {

using meshobject_test::MeshObjectTest;

class RenderObjectMeshKeysTest : public MeshObjectTest {};

// Reads the key as type T, which is deduced from the expected value, so the argument's type
// matters as much as its value: a layer has to be passed as int32_t(0), a scale as a float.
// Returning an AssertionResult lets the failure name the key even when the call sits in a loop.
template <class T>
::testing::AssertionResult HasDefault(PropertySet& set, const char* key, const T& expected)
{
    T value{};
    // The result of the read has to be tested before the value. A missing key could otherwise
    // leave value at T{}, which equals many of the defaults expected here, such as false, 0 or an
    // empty String.
    if (!set.GetKeyValue<T>(Symbol(key), value, 0))
        return ::testing::AssertionFailure() << key << " missing or of another type";
    if (!(value == expected))
        return ::testing::AssertionFailure() << key << " has another default";
    return ::testing::AssertionSuccess();
}

TEST_F(RenderObjectMeshKeysTest, TheModuleFileHoldsEveryKeyWithItsDefault)
{
    PropertySet* file = ModuleFile(AgentModules::eRenderable).GetObject();
    ASSERT_NE(file, nullptr);
    // The count ties the module to the checks below: 5 mesh, map and list keys, 19 bools, 12
    // floats and 10 of other types make 46. A key added to the module fails here until the number
    // is raised, and it should get its own check at the same time.
    EXPECT_EQ(file->GetNumKeys(false), 46);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(HasDefault(*file, "D3D Mesh", Handle<D3DMesh>()));
    DCArray<Handle<D3DMesh>> list;
    ASSERT_TRUE(file->GetKeyValue(Symbol("D3D Mesh List"), list, 0));
    EXPECT_TRUE(list.IsEmpty());
    Map<String, String> overrides;
    // For the maps, a successful read of the right type is all that is tested. The same variable
    // can therefore take both override maps, and their contents are not compared.
    ASSERT_TRUE(file->GetKeyValue(Symbol("Render Texture Overrides"), overrides, 0));
    ASSERT_TRUE(file->GetKeyValue(Symbol("Render LightMap Overrides"), overrides, 0));
    Map<Symbol, Symbol> groups;
    ASSERT_TRUE(file->GetKeyValue(Symbol("Render Lighting Groups"), groups, 0));
    const struct {
        const char* mKey;
        bool mValue;
    } bools[] = {
        {"Camera Facing", false},
        {"Render Depth Test", true},
        {"Render Depth Write", true},
        {"Render Depth Write Alpha", false},
        {"Render 3D Alpha", false},
        {"Render Color Write", true},
        {"Render Force As Alpha", false},
        {"Render Receive Shadows Intensity", false},
        {"Render Cull", true},
        {"Cast Shadow", false},
        {"Receive Shadows", true},
        {"High Quality Shadow", false},
        {"Fog Override settings", false},
        {"Fog Mesh Enabled", false},
        {"Motion Blur Enabled", true},
        {"Cast 2D Shadow", false},
        {"Render FX Cartoon", false},
        {"Render Sorted Alpha", false},
        {"Render FX Color Enabled", true},
    };
    for (const auto& key : bools)
        EXPECT_TRUE(HasDefault(*file, key.mKey, key.mValue));
    // Kept apart from the bools because the member type picks the type that is read. Watch the
    // near-identical names: "Render Receive Shadows Intensity" is a bool in the table above, while
    // "Receive Shadow Intensity" is a float here. The values are compared exactly, without a
    // tolerance.
    const struct {
        const char* mKey;
        float mValue;
    } floats[] = {
        {"Render Global Scale", 1.0f},
        {"Render Constant Alpha", -1.0f},
        {"Receive Shadow Intensity", 1.0f},
        {"Fog Mesh Near Plane", 1.0f},
        {"Fog Mesh Far Plane", 20.0f},
        {"Render Sorted Alpha Ref", 0.5f},
        {"Render Specular Fresnel", 0.0277777798f},
        {"Render Color Correction", 0.0f},
        {"Render Constant Alpha Multiply", 1.0f},
        {"Render Ambient Occlusion", 1.0f},
        {"Render Ambient Occlusion Falloff", 1.0f},
        {"Render Ambient Occlusion Lightmap", 0.5f},
    };
    for (const auto& key : floats)
        EXPECT_TRUE(HasDefault(*file, key.mKey, key.mValue));
    EXPECT_TRUE(HasDefault(*file, "Camera Facing Type", CameraFacingTypes{0}));
    EXPECT_TRUE(HasDefault(*file, "Render Axis Scale", Vector3(1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(HasDefault(*file, "Render Layer", int32_t(0)));
    EXPECT_TRUE(HasDefault(*file, "Render Vertex Shader", String()));
    EXPECT_TRUE(HasDefault(*file, "Render Pixel Shader", String()));
    EXPECT_TRUE(HasDefault(*file, "Render Depth Test Function", ZTestFunction{4}));
    EXPECT_TRUE(HasDefault(*file, "Render Share Skeleton With Agent", String()));
    EXPECT_TRUE(HasDefault(*file, "Fog Mesh Color", white));
    EXPECT_TRUE(HasDefault(*file, "Render Emission Color", Color(0.0f, 0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(HasDefault(*file, "Render Diffuse Color", white));
}

// Two sets of defaults exist side by side. An object made on an agent ends up with the file's
// values, such as fog from 1 to 20, while one that is merely constructed keeps fog from 10 to 100,
// no motion blur and an emission alpha of 1. Changing one set does not change the other.
TEST_F(RenderObjectMeshKeysTest, TheFileDefaultsApplyWhileTheConstructorKeepsItsOwn)
{
    RenderObject_Mesh& object = NewMeshObject();
    EXPECT_EQ(object.mFogNear, 1.0f);
    EXPECT_EQ(object.mFogFar, 20.0f);
    EXPECT_TRUE(object.mbMotionBlur);
    EXPECT_EQ(object.mAmbientOcclusion, 1.0f);
    EXPECT_EQ(object.mConstantEmission, Color(0.0f, 0.0f, 0.0f, 0.0f));
    // Follows from the file's "Render Constant Alpha" of -1: a negative value means that no
    // constant alpha is in force.
    EXPECT_FALSE(object.mbConstantAlpha);

    const RenderObject_Mesh bare;
    EXPECT_EQ(bare.mFogNear, 10.0f);
    EXPECT_EQ(bare.mFogFar, 100.0f);
    EXPECT_FALSE(bare.mbMotionBlur);
    EXPECT_EQ(bare.mZFunc.mZTestType, 4);
    EXPECT_EQ(bare.mAlphaStreamValue, -1.0f);
    EXPECT_EQ(bare.mConstantEmission, Color(0.0f, 0.0f, 0.0f, 1.0f));
    // A fresh object starts with all its bits raised, as nothing has been prepared from it yet.
    EXPECT_EQ(bare.mRenderDirty, RenderObject_Mesh::eDirtyAll);
}

// The cases run in order on one object and build on each other, so moving or removing one can
// break those after it. Depth writes are switched off just before the 0.5 alpha and the
// force-as-alpha cases, for instance, so that finding mbZWrite true proves that the setter forced
// it. Likewise the emission case expects alpha 0 because the correction, which lives in
// mConstantEmission.a, is still at the file default until the next case makes it 0.75.
TEST_F(RenderObjectMeshKeysTest, SettersStoreTheirFieldsAndRaiseTheirBits)
{
    RenderObject_Mesh& object = NewMeshObject();
    struct Case {
        const char* mName;
        std::function<void()> mSet;
        std::function<bool()> mExpect;
        // The whole expected value of mRenderDirty, not a mask: a setter that raises an additional
        // bit fails too, and 0 states that the change marks nothing.
        uint32_t mBits;
    };
    const Case cases[] = {
        {"constant alpha below 0 turns it off without a bit", [&] { SetKey(*mAgent, "Render Constant Alpha", -0.5f); },
         [&] { return !object.mbConstantAlpha && object.mAlphaStreamValue == -1.0f; }, 0},
        {"depth write off", [&] { SetKey(*mAgent, "Render Depth Write", false); }, [&] { return !object.mbZWrite; }, 0},
        {"constant alpha 0.5 turns it on and forces depth writes",
         [&] { SetKey(*mAgent, "Render Constant Alpha", 0.5f); },
         [&] { return object.mbConstantAlpha && object.mAlphaStreamValue == 0.5f && object.mbZWrite; }, 1},
        {"the same constant alpha again", [&] { SetKey(*mAgent, "Render Constant Alpha", 0.5f); },
         [&] { return object.mbConstantAlpha; }, 0},
        {"depth write off again", [&] { SetKey(*mAgent, "Render Depth Write", false); },
         [&] { return !object.mbZWrite; }, 0},
        {"force as alpha forces depth writes", [&] { SetKey(*mAgent, "Render Force As Alpha", true); },
         [&] { return object.mbForceAsAlpha && object.mbZWrite; }, 0},
        {"force as alpha off leaves them on", [&] { SetKey(*mAgent, "Render Force As Alpha", false); },
         [&] { return !object.mbForceAsAlpha && object.mbZWrite; }, 0},
        {"diffuse colour keeps alpha 1",
         [&] { SetKey(*mAgent, "Render Diffuse Color", Color(0.5f, 0.5f, 0.5f, 0.2f)); },
         [&] { return object.mDiffuseColor == Color(0.5f, 0.5f, 0.5f, 1.0f); }, 4},
        {"the same diffuse colour raises the bit again", [&] { object.SetDiffuseColor(Color(0.5f, 0.5f, 0.5f, 0.2f)); },
         [&] { return object.mDiffuseColor == Color(0.5f, 0.5f, 0.5f, 1.0f); }, 4},
        {"emission keeps the correction",
         [&] { SetKey(*mAgent, "Render Emission Color", Color(0.1f, 0.2f, 0.3f, 0.9f)); },
         [&] { return object.mConstantEmission == Color(0.1f, 0.2f, 0.3f, 0.0f); }, 4},
        {"correction", [&] { SetKey(*mAgent, "Render Color Correction", 0.75f); },
         [&] { return object.mConstantEmission.a == 0.75f; }, 4},
        {"fog colour", [&] { SetKey(*mAgent, "Fog Mesh Color", Color(0.0f, 1.0f, 0.0f, 0.5f)); },
         [&] { return object.mFogColor == Color(0.0f, 1.0f, 0.0f, 0.5f); }, 1},
        {"sharing a skeleton", [&] { SetKey(*mAgent, "Render Share Skeleton With Agent", String("hero")); },
         [&] { return object.mbShareSkeleton && object.mSharedSkeletonAgentName == String("hero"); }, 0},
        {"an empty name stops sharing", [&] { SetKey(*mAgent, "Render Share Skeleton With Agent", String()); },
         [&] { return !object.mbShareSkeleton && object.mSharedSkeletonAgentName.empty(); }, 0},
        {"depth function", [&] { SetKey(*mAgent, "Render Depth Test Function", ZTestFunction{7}); },
         [&] { return object.mZFunc.mZTestType == 7; }, 0},
        {"camera facing type", [&] { SetKey(*mAgent, "Camera Facing Type", CameraFacingTypes{2}); },
         [&] { return object.mCamFacingType.mCameraFacingType == 2; }, 0},
        {"the shaders change nothing", [&] { SetKey(*mAgent, "Render Vertex Shader", String("x.vsh")); },
         [&] { return true; }, 0},
        {"specular fresnel", [&] { SetKey(*mAgent, "Render Specular Fresnel", 0.5f); },
         [&] { return object.mSpecularFresnel == 0.5f; }, 1},
        {"render layer", [&] { SetKey(*mAgent, "Render Layer", int32_t(3)); }, [&] { return object.mRenderLayer == 3; },
         0},
    };
    for (const Case& c : cases) {
        // Without this, bits left by the set-up or by the previous case would be counted against
        // this one.
        object.ClearDirty();
        c.mSet();
        EXPECT_TRUE(c.mExpect()) << c.mName;
        EXPECT_EQ(object.mRenderDirty, c.mBits) << c.mName;
    }
}

// Gives each test a mesh using the red and blue textures. Green belongs to no part of the mesh, so
// finding it on an instance can only come from an override.
class RenderObjectMeshOverridesTest : public MeshObjectTest {
protected:
    void SetUp() override
    {
        MeshObjectTest::SetUp();
        mRed = AddTexture("red.d3dtx");
        mBlue = AddTexture("blue.d3dtx");
        mGreen = AddTexture("green.d3dtx");
        mMesh = AddMesh(Triangles({"red", "blue"}), "sign.d3dmesh");
    }

    // Builds the value for an overrides key, from texture name to replacement name. An empty
    // replacement hides the texture, and an empty list gives an empty map, which withdraws the
    // earlier entries.
    static Map<String, String> Overrides(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        Map<String, String> map;
        for (const auto& [key, value] : entries)
            map[String(key)] = String(value);
        return map;
    }

    Handle<D3DMesh> mMesh;
    Handle<Z6Texture> mRed, mBlue, mGreen;
};

TEST_F(RenderObjectMeshOverridesTest, AnOverrideSwapsOrHidesUntilItsEntryGoes)
{
    RenderObject_Mesh& object = NewMeshObject();
    // Set before the first preparation: applied when the set-up calls the keys again.
    SetKey(*mAgent, "Render Texture Overrides", Overrides({{"red.d3dtx", "green.d3dtx"}, {"blue.d3dtx", ""}}));
    SetKey(*mAgent, "D3D Mesh", mMesh);
    // Both pointers are used until the end of the test, so the instances have to stay in place
    // while the overrides change.
    RenderObject_Mesh::TextureInstance* red = object.FindTextureInstanceByName(Symbol("red.d3dtx"));
    RenderObject_Mesh::TextureInstance* blue = object.FindTextureInstanceByName(Symbol("blue.d3dtx"));
    ASSERT_TRUE(red && blue);
    EXPECT_EQ(red->mhCurrentTexture, mGreen);
    // The lookup by handle goes by the texture in use, so green finds the instance that the mesh
    // itself names red.
    EXPECT_EQ(object.FindTextureInstance(mGreen), red);
    EXPECT_TRUE(blue->mbHidden);
    // A swap made by the map does not count as an override. The flag is kept for those set on the
    // instance, which is how the two can be undone separately.
    EXPECT_FALSE(red->mbOverridden);

    // A value that does not load leaves the texture in use.
    SetKey(*mAgent, "Render Texture Overrides", Overrides({{"red.d3dtx", "nothing.d3dtx"}}));
    EXPECT_EQ(red->mhCurrentTexture, mRed);
    // The new map replaces the old one as a whole: blue has no entry any more, so it is shown
    // again.
    EXPECT_FALSE(blue->mbHidden);

    // What a script hid survives the map.
    blue->SetHidden(true);
    SetKey(*mAgent, "Render Texture Overrides", Overrides({}));
    EXPECT_TRUE(blue->mbHidden);
    // A script override survives too; a texture that does not load puts the mesh's own back.
    red->SetOverrideTexture(mGreen);
    SetKey(*mAgent, "Render Texture Overrides", Overrides({{"blue.d3dtx", "green.d3dtx"}}));
    EXPECT_EQ(red->mhCurrentTexture, mGreen);
    red->SetOverrideTexture(Handle<Z6Texture>(String("nothing.d3dtx")));
    EXPECT_EQ(red->mhCurrentTexture, mRed);
    EXPECT_FALSE(red->mbOverridden);
}

TEST_F(RenderObjectMeshOverridesTest, TheTextureKeyOverridesAndTheListenerFollowsTheTexture)
{
    RenderObject_Mesh& object = NewMeshObject();
    SetKey(*mAgent, "D3D Mesh", mMesh);
    RenderObject_Mesh::TextureInstance* red = object.GetTextureInstanceAt(0);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(mRed.GetObject(), nullptr);
    ASSERT_EQ(red->GetTextureObject(), mRed.GetObject());
    EXPECT_TRUE(red->HasTextureListener());
    object.ClearDirty();
    SetKey(*mAgent, "red - Texture", mGreen);
    EXPECT_TRUE(red->mbOverridden);
    EXPECT_EQ(red->mhCurrentTexture, mGreen);
    // The swap drops the listener on red and puts none on green yet. Fetching the texture object
    // below is what attaches it, so that step has to come before the release.
    EXPECT_FALSE(red->HasTextureListener());
    EXPECT_EQ(object.mRenderDirty, RenderObject_Mesh::eDirtyTextures);
    // The texture letting its data go tells the instance once.
    ASSERT_NE(red->GetTextureObject(), nullptr);
    object.ClearDirty();
    mGreen->ReleaseAll();
    EXPECT_FALSE(red->HasTextureListener());
    EXPECT_EQ(object.mRenderDirty, RenderObject_Mesh::eDirtyTextures);
    // By now the listener is gone, so a second release finds nobody to tell and the bits stay at
    // 0.
    object.ClearDirty();
    mGreen->ReleaseAll();
    EXPECT_EQ(object.mRenderDirty, 0u);
}

TEST_F(RenderObjectMeshOverridesTest, TheAverageVertexAlphaCountsEveryVertexOfEveryMesh)
{
    RenderObject_Mesh& object = NewMeshObject();
    SetKey(*mAgent, "D3D Mesh", mMesh);
    object.PrepareInstances();
    // The mesh's own buffer is made, all ones.
    EXPECT_EQ(object.GetAverageAlphaBuffer(), 1.0f);
    // Vertex 0 sits at the origin, 1 and 2 one unit away: only vertex 0 is
    // inside the radius, at full falloff.
    object.AdjustAlphaBuffer(Vector3(0.0f, 0.0f, 0.0f), 0.5f, -0.6f);
    // At full falloff vertex 0 goes from 1 to 1 - 0.6 = 0.4, and the other two stay at 1, giving
    // 2.4 / 3 = 0.8. Untouched vertices count in the average. The tolerance covers float rounding.
    EXPECT_NEAR(object.GetAverageAlphaBuffer(), (0.4f + 1.0f + 1.0f) / 3.0f, 1e-6f);
}

} // namespace

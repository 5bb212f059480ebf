/*
 * Checks what RenderTriangleSet files into the render list for one triangle set: the layers, sort
 * key, render states, parameter blocks and geometry. A test builds an object with Object(),
 * changes its mesh set, texture or flags, calls Draw() with a mask of allowed layers, and reads
 * the result through FiledLayers() and Filed(). The list and the changed mesh data persist between
 * draws, so a test that draws again clears mList first. Two tests call SetupInstanceGeometry
 * directly to look at index ranges and vertex arrays. Shadow tests also need a light in the scene,
 * and for receiving a shadow manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "render/effects/params/MovieTextureSource.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/effects/params/Z6EffectSkinningInterface.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/instances/RenderSortKey.h"
#include "render/instances/Z6RenderInst.h"
#include "render/shadows/ShadowManager.h"
#include "render/tests/effects/EffectManagerDouble.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightInstance.h"
#include "scene/lights/LightType.h"
#include "scene/render/SceneAfterEffects.h"
#include "scene/tests/NeutralCamera.h"
#include "shell/GameEngine.h"

namespace {

using meshobject_test::MeshObjectTest;
using State = Z6RenderStateBlock;

// Turns layer numbers into one bit each: {3, 26} gives 0x4000008. Layers must lie between 0 and
// 31, as a wider shift of a 32-bit value is undefined. An empty list gives 0, which allows no
// layer.
uint32_t Mask(std::initializer_list<int> layers)
{
    uint32_t mask = 0;
    for (int layer : layers)
        mask |= 1u << layer;
    return mask;
}

// A camera that sees nothing.
class BlindCamera : public scene_test::NeutralCamera {
public:
    bool IsSphereVisible(const Sphere&, const Transform&, const Vector3&) override { return false; }
};

// A camera with a colour effect of its own.
class TintingCamera : public scene_test::NeutralCamera {
public:
    bool GetAfterEffects(CameraAfterEffects& out) override
    {
        out = CameraAfterEffects();
        out.mbColorEnabled = mbColor;
        // The tint's alpha of 0.1 differs from the opacity of 0.375 on purpose: the colour plane
        // test can then tell which of them becomes the plane's alpha.
        out.mColorTint = Color(0.25f, 0.5f, 0.75f, 0.1f);
        out.mColorOpacity = 0.375f;
        return true;
    }
    bool mbColor = true;
};

// A shadow culling mode whose shadow cameras see every part.
class SeeingCulling : public Z6CullingModeInterface {
public:
    bool IsPartVisible(RenderObjectInterface&, const RenderObjectPart&, Camera*) override { return true; }
    bool IsObjectVisible(RenderObjectInterface&, Camera*) override { return true; }
};

class RenderObjectMeshDrawTest : public MeshObjectTest {
protected:
    void TearDown() override
    {
        // The list is emptied before the frame heap is reset, so it refers to nothing when that
        // memory is given up.
        mList.Clear();
        // The scene holds a plain pointer to the manager owned by this fixture. It has to be
        // cleared before the manager is destroyed, or the base TearDown would run with a dangling
        // pointer in the scene.
        if (mpShadows && mAgent)
            mAgent->GetScene()->mpShadowManager = nullptr;
        mpShadows.reset();
        GameEngine::GetFrameHeap().Reset();
        MeshObjectTest::TearDown();
    }

    // An object drawing a mesh of one triangle set per diffuse texture name
    // ("" for a set without one); the textures are in the cache.
    RenderObject_Mesh& Object(const std::vector<std::string>& textures = {"red"})
    {
        // Names of their own, so a test may make several.
        const std::string suffix = std::to_string(++mObjects);
        // All sets share these three vertices and the same triangle, so differences between sets
        // come only from their textures and the flags a test changes.
        std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
        // Holds the textures of the latest object only. Sets without a texture add no entry, so an
        // index here equals the set index only while no untextured set comes earlier.
        mTextures.clear();
        for (const std::string& texture : textures) {
            const std::string name = texture.empty() ? "" : texture + suffix;
            if (!name.empty())
                mTextures.push_back(AddTexture((name + ".d3dtx").c_str()));
            text += "set " + name + "\ntri 0 1 2\n";
        }
        Handle<D3DMesh> mesh = AddMesh(text, ("shape" + suffix + ".d3dmesh").c_str());
        RenderObject_Mesh& object = NewMeshObject();
        SetKey(*mAgent, "D3D Mesh", mesh);
        // Draw() indexes the instance's triangle sets, which must be set up before that; a failed
        // setup is reported here and not as a bad access later.
        object.PrepareInstances();
        EXPECT_TRUE(object.mBaseMeshInstance.mbSetUp);
        return object;
    }
    // Returns the set stored in the mesh, not the record of the instance. Changes made through it
    // stay for the following draws, which is why table tests assign each field again in every
    // case.
    D3DMesh::TriangleSet& Set(RenderObject_Mesh& object, int index = 0)
    {
        return object.mBaseMeshInstance.mhD3DMesh->mTriangleSets[index];
    }

    // Draws without a skeleton and with a fixed sequence of 5 and distance of 2.0, the numbers
    // that expected sort keys repeat. Without a camera argument the neutral one is used, and
    // without shadow culling a null is passed, which means no shadows are received. The result is
    // that of RenderTriangleSet.
    bool Draw(RenderObject_Mesh& object, uint32_t mask, int index = 0, Camera* camera = nullptr,
              Z6CullingModeInterface* shadowCulling = nullptr)
    {
        RenderObject_Mesh::MeshInstance& instance = object.mBaseMeshInstance;
        return object.RenderTriangleSet(mask, instance, mTemplate, camera ? camera : &mCamera, nullptr, 5, 2.0f,
                                        Set(object, index), instance.mTriangleSets[index], nullptr, nullptr, mList,
                                        nullptr, shadowCulling, false);
    }

    // Goes through the layers in rising order, so expected lists must be written in ascending
    // order too.
    std::vector<int> FiledLayers() const
    {
        std::vector<int> layers;
        for (int layer = 0; layer < RenderList::kLayerCount; ++layer)
            if (mList.GetInstanceCount(layer) > 0)
                layers.push_back(layer);
        return layers;
    }
    // Gives the head of the layer's list. For an empty layer it records a failure and returns the
    // template, so the test can go on to its other checks without following a null pointer.
    const Z6RenderInst& Filed(int layer) const
    {
        const Z6RenderInst* instance = mList.GetLayerHead(layer);
        EXPECT_NE(instance, nullptr) << "layer " << layer;
        return instance ? *instance : mTemplate;
    }
    // The top two bits of the 64-bit key hold the group, the first argument of MakeRenderSortKey,
    // so the result is 0 to 3.
    static int Group(const Z6RenderInst& instance) { return int(instance.mKey >> 62); }

    // A shadow-casting light in the object's scene ("default" group) and a
    // shadow manager that lists it, so receiving sets get their maps.
    void AddShadowLight(bool withMaps = true)
    {
        // Lights take their module in a live scene.
        Scene& scene = *mAgent->GetScene();
        // Makes the scene live first, because the light's module is fetched right after the agent
        // is made.
        scene.Initialize();
        Ptr<Agent> light = MakeLightAgent(scene, "Sun", LightType::eDirectionalShadows);
        ASSERT_NE(ModuleOf<LightInstance>(*light), nullptr);
        if (!withMaps)
            return;
        // The fixture keeps ownership and the scene gets only a pointer. Without maps the light
        // alone is added, which is enough for casting but not for receiving.
        mpShadows = std::make_unique<ShadowManager>(&scene);
        Z6ShadowLight entry;
        entry.light = ModuleOf<LightInstance>(*light);
        mpShadows->shadowLights.push_back(entry);
        scene.mpShadowManager = mpShadows.get();
    }

    Z6Texture& Texture(int index = 0) { return *mTextures[size_t(index)].GetObject(); }

    // Input to each draw, which must leave it unchanged; the first test checks that.
    Z6RenderInst mTemplate;
    RenderList mList;
    scene_test::NeutralCamera mCamera;
    std::vector<Handle<Z6Texture>> mTextures;
    std::unique_ptr<ShadowManager> mpShadows;
    // Only ever counts up, so the names of textures and meshes stay distinct within a test.
    int mObjects = 0;
};

TEST_F(RenderObjectMeshDrawTest, AnOpaqueSetIsFiledWithItsEffectStatesKeyAndGeometry)
{
    RenderObject_Mesh& object = Object();
    D3DMesh::TriangleSet& set = Set(object);
    set.mAlphaMode = 0;
    object.mbZWrite = false;
    object.mbMotionBlur = false;
    // Layer 0 is allowed by this mask but stays empty, since depth write was turned off above and
    // no pre-pass is needed.
    EXPECT_TRUE(Draw(object, RenderList::kAllLayers & ~Mask({10})));
    EXPECT_EQ(FiledLayers(), (std::vector<int>{3, 26}));
    const Z6RenderInst& opaque = Filed(3);
    // An opaque set sorts in group 3 with sequence and depth 0, not with the 5 and 2.0 that Draw()
    // passes.
    EXPECT_EQ(opaque.mKey, MakeRenderSortKey(3, object.mRenderLayer, 0, 0.0f, false));
    // Resolving works on a copy, because the filed instance is const here. The features it yields
    // pick the effect the set should have for layer 3.
    Z6RenderInst resolved = opaque;
    EXPECT_EQ(opaque.mpEffect, set.GetEffect(3, resolved.ResolveDefaults()));
    EXPECT_EQ(opaque.mState.GetRenderState(State::eRSCullMode), 2u);
    EXPECT_EQ(opaque.mState.GetRenderState(State::eRSColorWriteMask), 7u);
    EXPECT_EQ(opaque.mState.GetRenderState(State::eRSZWrite), 0u);
    EXPECT_EQ(opaque.mState.GetRenderState(State::eRSAlphaBlendEnable), 0u);
    // The persistent blocks of the triangle-set instance, and no empty slot.
    RenderObject_Mesh::TriangleSetInstance& setInstance = object.mBaseMeshInstance.mTriangleSets[0];
    EXPECT_EQ(opaque.mpParams[Z6RenderInst::eParamMaterial], &setInstance.mMaterial);
    EXPECT_EQ(opaque.mpParams[Z6RenderInst::eParamTextures], &setInstance.mTextures);
    EXPECT_EQ(opaque.mpParams[Z6RenderInst::eParamLights], &setInstance.mLights);
    // Slots without data must still point to a block; the shared empty one serves for that, as the
    // skinning checks further down show.
    for (const RenderInstParameterBlock* block : opaque.mpParams)
        EXPECT_NE(block, nullptr);
    // One triangle from index 0, vertices 0 to 2.
    ASSERT_NE(opaque.mpDrawEntries, nullptr);
    EXPECT_EQ(opaque.mpDrawEntries->mPrimitiveType, 4);
    EXPECT_EQ(opaque.mpDrawEntries->mStart, 0);
    EXPECT_EQ(opaque.mpDrawEntries->mCount, 1);
    EXPECT_EQ(opaque.mpDrawEntries->mpNext, nullptr);
    EXPECT_EQ(opaque.mMaxIndex, 2);
    // The caller's template is left as it was.
    EXPECT_EQ(mTemplate.mpDrawEntries, nullptr);
    EXPECT_EQ(mTemplate.mpParams[Z6RenderInst::eParamMaterial], nullptr);
}

TEST_F(RenderObjectMeshDrawTest, TheAlphaReferenceBecomesTheDevicesByte)
{
    const struct {
        float reference;
        uint32_t expected;
    } cases[] = {
        {1.5f, 255}, {-0.2f, 0}, {0.5f, 127}, {1.0f, 255}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    RenderObject_Mesh& object = Object();
    // Alpha tested, and the texture has alpha: drawn opaque with the test.
    Texture().mExactAlphaMode = Z6Texture::eTxAlphaTest;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        mList.Clear();
        object.mSortedAlphaRef = c.reference;
        ASSERT_TRUE(Draw(object, Mask({3})));
        EXPECT_EQ(Filed(3).mState.GetRenderState(State::eRSAlphaRef), c.expected);
    }
    // The texture instance's own reference wins when it has one.
    mList.Clear();
    // The object's reference is still NaN from the last case and would give 0, so the 51 (0.2 *
    // 255) can only come from the texture instance.
    object.mBaseMeshInstance.mTextureInstances[0].mAlphaRef = 0.2f;
    ASSERT_TRUE(Draw(object, Mask({3})));
    EXPECT_EQ(Filed(3).mState.GetRenderState(State::eRSAlphaRef), 51u);
}

// The set's blend mode picks the layer, and the texture's alpha decides whether blending or
// testing is really switched on. Mode 1 stays in layer 14 and group 1 even when the texture has no
// alpha. Mode 3 stays in layer 3, but moves from group 2 to the opaque group 3 without alpha.
TEST_F(RenderObjectMeshDrawTest, BlendRoutingDecidesLayerKeyGroupAndStates)
{
    const struct {
        const char* name;
        int32_t blend;
        int32_t textureAlpha;
        int layer;
        int group;
        bool blended;
        bool alphaTest;
        uint32_t alphaRef;
    } cases[] = {
        // Nothing supplies alpha: routed as alpha, drawn unblended.
        {"alpha without alpha", 1, Z6Texture::eTxNoAlpha, 14, 1, false, false, 0},
        {"alpha with alpha", 1, Z6Texture::eTxAlphaBlend, 14, 1, true, false, 0},
        {"tested with alpha", 3, Z6Texture::eTxAlphaTest, 3, 2, false, true, 127},
        {"tested without alpha", 3, Z6Texture::eTxNoAlpha, 3, 3, false, false, 0},
    };
    RenderObject_Mesh& object = Object();
    // Gives 127 in the one case where the alpha test is on; the other cases must file 0 despite
    // this value.
    object.mSortedAlphaRef = 0.5f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mList.Clear();
        Set(object).mAlphaMode = c.blend;
        Texture().mExactAlphaMode = c.textureAlpha;
        // Both layers are allowed, so the layer that gets the instance is chosen by the routing
        // and not by the mask.
        ASSERT_TRUE(Draw(object, Mask({3, 14})));
        EXPECT_EQ(FiledLayers(), std::vector<int>{c.layer});
        const Z6RenderInst& filed = Filed(c.layer);
        EXPECT_EQ(Group(filed), c.group);
        EXPECT_EQ(filed.mState.GetRenderState(State::eRSAlphaBlendEnable), c.blended ? 1u : 0u);
        EXPECT_EQ(filed.mState.GetRenderState(State::eRSAlphaTestEnable), c.alphaTest ? 1u : 0u);
        EXPECT_EQ(filed.mState.GetRenderState(State::eRSAlphaRef), c.alphaRef);
        // Blended sets use the sequence and distance given to the draw, unlike opaque ones, and do
        // not write depth.
        if (c.layer == 14) {
            // The blended key: the given sequence, far first.
            EXPECT_EQ(filed.mKey, MakeRenderSortKey(1, object.mRenderLayer, 5, 2.0f, true));
            EXPECT_EQ(filed.mState.GetRenderState(State::eRSZFunc), 4u);
            EXPECT_EQ(filed.mState.GetRenderState(State::eRSZWrite), 0u);
        }
    }
}

// Loads `texture` from the file image of 2 x 2 texels of alpha 255 but the
// last, of `lastAlpha`, as a game's textures load (their alpha unknown).
void LoadImage(Z6Texture& texture, uint8_t lastAlpha)
{
    // Goes through a saved image because the alpha of a loaded texture has to be found out from
    // its texels, where other tests simply set mExactAlphaMode. A failed assertion leaves only
    // this helper; the calling test goes on.
    Z6Texture source;
    source.Create(2, 2, true, false);
    void* data = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(source.LockRect(0, &data, &pitch));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // The pitch is the length of a row in bytes and may exceed the 8 bytes of two texels,
            // so rows are reached through it: texel (1, 1) is at pitch + 4.
            uint8_t* texel = static_cast<uint8_t*>(data) + y * pitch + x * 4;
            texel[0] = 0x40;
            texel[1] = 0x80;
            texel[2] = 0xC0;
            texel[3] = x == 1 && y == 1 ? lastAlpha : 255;
        }
    // Writing has to be finished and the lock given back before the image is saved.
    source.UnlockRect(0);
    std::vector<uint8_t> image;
    ASSERT_TRUE(source.SaveImage(image));
    ASSERT_TRUE(texture.CreateFromDdsImage(image.data(), image.size()));
}

// The test may be left off only when nothing can lower alpha below 255 and the reference byte is
// smaller than that. One texel of 254, a texture alpha of 0.5 or vertex alpha is enough to keep
// it. A reference of 0.99 becomes 252 and still allows leaving it off, 1.0 becomes 255 and does
// not. Layer 26 keeps its test in all cases.
TEST_F(RenderObjectMeshDrawTest, AnAlphaTestThatCanDiscardNothingIsLeftOffWhereTheEffectWritesTheCoverage)
{
    const struct {
        const char* name;
        uint8_t lastAlpha;
        float textureAlpha;
        float reference;
        bool vertexAlpha;
        bool tested; // the lit layer; the clear-alpha layer always is
    } cases[] = {
        {"every texel opaque", 255, 1.0f, 0.0f, false, false},
        {"a reference below 255", 255, 1.0f, 0.99f, false, false},
        {"a texel not opaque", 254, 1.0f, 0.0f, false, true},
        {"a texel clear", 0, 1.0f, 0.0f, false, true},
        {"the texture instance's alpha", 255, 0.5f, 0.0f, false, true},
        {"a reference of 255", 255, 1.0f, 1.0f, false, true},
        {"vertex alpha", 255, 1.0f, 0.0f, true, true},
    };
    RenderObject_Mesh& object = Object();
    object.mbZWrite = false;
    object.mbMotionBlur = false;
    Set(object).mAlphaMode = RenderDevice::kBlendAlphaTest;
    // Remembers the effect of the first case; the later ones without vertex alpha must use the
    // same one, so dropping the test is a change of state only.
    const Z6Effect* effect = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mList.Clear();
        // Loaded anew for each case, so what was learned about the previous image's alpha must not
        // carry over.
        LoadImage(Texture(), c.lastAlpha);
        object.mSortedAlphaRef = c.reference;
        object.mBaseMeshInstance.mTextureInstances[0].mAlpha = c.textureAlpha;
        Set(object).mbVertexAlpha = c.vertexAlpha;
        ASSERT_TRUE(Draw(object, Mask({3, 26})));
        ASSERT_EQ(FiledLayers(), (std::vector<int>{3, 26}));
        EXPECT_EQ(Filed(3).mState.GetRenderState(State::eRSAlphaTestEnable), c.tested ? 1u : 0u);
        EXPECT_EQ(Filed(26).mState.GetRenderState(State::eRSAlphaTestEnable), 1u);
        // Still routed and drawn with the alpha-tested effect (vertex alpha
        // asks for an effect of its own).
        EXPECT_EQ(Group(Filed(3)), 2);
        if (!effect)
            effect = Filed(3).mpEffect;
        if (!c.vertexAlpha) {
            EXPECT_EQ(Filed(3).mpEffect, effect);
        }
    }
}

// With layer 0 allowed, the set is filed twice: once in layer 0 to write depth and once in layer 3
// to write colour. The main instance then leaves depth alone. Without layer 0 nobody else would
// write it, so the main instance has to do it itself.
TEST_F(RenderObjectMeshDrawTest, DepthWriteFilesAPrePassAndTheMainInstanceDoesNotWriteDepth)
{
    RenderObject_Mesh& object = Object();
    Set(object).mAlphaMode = 0;
    object.mbZWrite = true;
    ASSERT_TRUE(Draw(object, Mask({0, 3})));
    EXPECT_EQ(FiledLayers(), (std::vector<int>{0, 3}));
    const Z6RenderInst& preZ = Filed(0);
    EXPECT_EQ(preZ.mState.GetRenderState(State::eRSColorWriteMask), 1u);
    EXPECT_EQ(preZ.mState.GetRenderState(State::eRSZWrite), 1u);
    EXPECT_EQ(Group(preZ), 3);
    // A manually sorted mesh keeps the given distance.
    EXPECT_EQ(preZ.mKey, MakeRenderSortKey(3, 0, 0, 2.0f, false));
    EXPECT_EQ(Filed(3).mState.GetRenderState(State::eRSZWrite), 0u);
    EXPECT_EQ(Filed(3).mState.GetRenderState(State::eRSColorWriteMask), 7u);

    // Without layer 0 the main instance writes depth itself.
    mList.Clear();
    ASSERT_TRUE(Draw(object, Mask({3})));
    EXPECT_EQ(Filed(3).mState.GetRenderState(State::eRSZWrite), 1u);
}

// A negative scale on one axis turns the winding round, so the cull mode changes from 2 to 3.
// Double-sidedness comes before mirroring and gives 1, but toon rendering cancels it, which brings
// back the mirrored 3.
TEST_F(RenderObjectMeshDrawTest, MirroringAndDoubleSidednessChooseTheCullMode)
{
    const struct {
        const char* name;
        bool textured;
        float axisX;
        bool doubleSided;
        bool toon;
        uint32_t cull;
    } cases[] = {
        {"plain", true, 1.0f, false, false, 2},
        {"mirrored", true, -1.0f, false, false, 3},
        {"double-sided", true, -1.0f, true, false, 1},
        {"double-sided toon", true, -1.0f, true, true, 3},
        // Only a set with a diffuse texture instance is ever mirrored.
        {"untextured", false, -1.0f, false, false, 2},
    };
    // Set 0 has a texture and set 1 has none, matching the index chosen from the textured column.
    RenderObject_Mesh& object = Object({"red", ""});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mList.Clear();
        const int index = c.textured ? 0 : 1;
        Set(object, index).mAlphaMode = 0;
        Set(object, index).mbDoubleSided = c.doubleSided;
        Set(object, index).mbToonRendering = c.toon;
        object.mAxisScale = Vector3(c.axisX, 1.0f, 1.0f);
        ASSERT_TRUE(Draw(object, Mask({3}), index));
        EXPECT_EQ(Filed(3).mState.GetRenderState(State::eRSCullMode), c.cull);
    }
}

// When layer 10 is asked for and the scene has a shadow light, a set that casts nothing is dropped
// from every layer, so {3, 10, 26} files nothing, not even layer 3. Without layer 10 in the mask
// the set's casting flag plays no part.
TEST_F(RenderObjectMeshDrawTest, TheShadowMapLayerFiltersOutSetsThatCastNoShadow)
{
    const struct {
        const char* name;
        bool light;
        bool setCasts;
        uint32_t mask;
        std::vector<int> filed;
    } cases[] = {
        {"no shadow light", false, true, Mask({10}), {}},
        {"no shadow layer", false, false, Mask({3}), {3}},
        {"set casts none", true, false, Mask({10}), {}},
        {"set casts none, other layers", true, false, Mask({3, 10, 26}), {}},
        {"casting", true, true, Mask({3, 10}), {3, 10}},
    };
    RenderObject_Mesh& object = Object();
    Set(object).mAlphaMode = 0;
    object.mbCastShadows = true;
    object.mbZWrite = false;
    bool lit = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mList.Clear();
        // The light stays in the scene once added, so the cases without a light have to come first
        // in the table.
        if (c.light && !lit) {
            AddShadowLight(false);
            lit = true;
        }
        Set(object).mCastShadows = c.setCasts;
        // The return value is left unchecked, because some cases file nothing; the list of layers
        // tells both outcomes apart.
        Draw(object, c.mask);
        EXPECT_EQ(FiledLayers(), c.filed);
    }
}

TEST_F(RenderObjectMeshDrawTest, CartoonSetsFileOnlyIntoTheCartoonLayers)
{
    const uint32_t mask = Mask({3, 21, 22, 23, 24, 25, 26});
    RenderObject_Mesh& object = Object();
    Set(object).mAlphaMode = 0;
    // A value other than the origin, so the check below shows that drawing really wrote the pivot
    // into the mesh's set.
    Set(object).mVectorParamC = Vector3(1.0f, 2.0f, 3.0f);
    object.mbZWrite = false;
    object.mbFXCartoon = true;
    ASSERT_TRUE(Draw(object, mask));
    // Layers 3 and 26 are allowed as well but stay empty: the cartoon layers replace the usual
    // ones and are not added to them.
    EXPECT_EQ(FiledLayers(), (std::vector<int>{21, 22, 23, 24, 25}));
    // No skeleton bone to pivot on: the origin.
    EXPECT_EQ(Set(object).mVectorParamC, Vector3(0.0f, 0.0f, 0.0f));
    // As masked.
    mList.Clear();
    ASSERT_TRUE(Draw(object, Mask({3, 22, 24})));
    EXPECT_EQ(FiledLayers(), (std::vector<int>{22, 24}));

    mList.Clear();
    // Back to the ordinary path with the same mask, to show that the flag alone makes the choice.
    object.mbFXCartoon = false;
    ASSERT_TRUE(Draw(object, mask));
    EXPECT_EQ(FiledLayers(), (std::vector<int>{3, 26}));
}

TEST_F(RenderObjectMeshDrawTest, SubsurfaceSetsFileLayersOneAndTwoInsteadOfTheShadowLayers)
{
    const uint32_t mask = Mask({1, 2, 3, 11, 12, 15});
    RenderObject_Mesh& object = Object();
    // The default adds the shadow manager as well, which receiving needs in addition to the light.
    AddShadowLight();
    SeeingCulling seeing;
    Set(object).mAlphaMode = 0;
    object.mbZWrite = false;

    // Without subsurface scattering the set receives shadows in layer 11.
    ASSERT_TRUE(Draw(object, mask, 0, nullptr, &seeing));
    EXPECT_EQ(FiledLayers(), (std::vector<int>{3, 11}));
    // The shadow slot of layer 11 must hold a block of its own and not the lights block that layer
    // 3 uses.
    EXPECT_NE(Filed(11).mpParams[Z6RenderInst::eParamShadows], Filed(3).mpParams[Z6RenderInst::eParamLights]);

    mList.Clear();
    // Switches on subsurface scattering for the set. Layers 1 and 2 then replace layer 11.
    Set(object).mEffectFeatures |= 0x20;
    ASSERT_TRUE(Draw(object, mask, 0, nullptr, &seeing));
    EXPECT_EQ(FiledLayers(), (std::vector<int>{1, 2, 3}));
    // The instance in layer 1 keeps the key it was copied with; no sort key is worked out for it.
    EXPECT_EQ(Filed(1).mKey, mTemplate.mKey);
    EXPECT_EQ(Filed(2).mState.GetRenderState(State::eRSColorWriteMask), 15u);

    // Shadow cameras that see nothing: no receiving, no layer 2.
    mList.Clear();
    ASSERT_TRUE(Draw(object, mask, 0, nullptr, nullptr));
    EXPECT_EQ(FiledLayers(), (std::vector<int>{1, 3}));
}

// Each triangle-set instance keeps its material, texture and light blocks between draws, and a
// dirty bit makes the next draw rebuild only the block it belongs to. The test writes values no
// rebuild would produce and looks at which of them survive. Every draw has to leave mDirty at 0.
TEST_F(RenderObjectMeshDrawTest, AStaticSetUnderUnchangedLightsKeepsItsPersistentBlocks)
{
    RenderObject_Mesh& object = Object();
    // The test needs a set bound to a light group, so that its lights block belongs to what is
    // kept between draws.
    ASSERT_GE(object.mBaseMeshInstance.mTextureInstances[0].mLightGroupIndex, 0);
    RenderObject_Mesh::TriangleSetInstance& setInstance = object.mBaseMeshInstance.mTriangleSets[0];
    ASSERT_TRUE(Draw(object, Mask({3})));
    EXPECT_EQ(setInstance.mDirty, 0u);

    // Marks no rebuild would keep.
    const auto mark = [&] {
        setInstance.mMaterial.mGlowIntensity = 42.0f;
        setInstance.mTextures.mUVMode = 42;
        setInstance.mLights.worldPosition = Vector3(42.0f, 42.0f, 42.0f);
    };
    const struct {
        uint32_t dirty;
        bool material, textures, lights;
    } cases[] = {
        {0, false, false, false},
        {RenderObject_Mesh::eDirtyMaterial, true, false, false},
        {RenderObject_Mesh::eDirtyTextures, false, true, false},
        {RenderObject_Mesh::eDirtyLighting, false, false, true},
        {RenderObject_Mesh::eDirtyAll, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dirty);
        mark();
        // Replaces whatever bits remain, so the case alone decides what is rebuilt.
        setInstance.mDirty = c.dirty;
        mList.Clear();
        ASSERT_TRUE(Draw(object, Mask({3})));
        EXPECT_EQ(setInstance.mDirty, 0u);
        EXPECT_EQ(setInstance.mMaterial.mGlowIntensity != 42.0f, c.material);
        EXPECT_EQ(setInstance.mTextures.mUVMode != 42, c.textures);
        EXPECT_EQ(setInstance.mLights.worldPosition.x != 42.0f, c.lights);
    }
}

// The object's flag comes first: without it no plane is shown. Then the scene's active camera is
// asked, and if it is absent or has no colour, the scene's own colour counts if it is active. The
// plane's alpha is the opacity, so it is 0.375 and not the tint's 0.1, or 0.625 and not 0.2.
TEST_F(RenderObjectMeshDrawTest, TheColourPlaneTakesTheActiveCamerasColourBeforeTheScenes)
{
    RenderObject_Mesh& object = Object();
    Scene& scene = *mAgent->GetScene();
    scene.mLook.mFXColor = Color(0.9f, 0.8f, 0.7f, 0.2f);
    scene.mLook.mFXColorOpacity = 0.625f;
    TintingCamera active;
    RenderObject_Mesh::TriangleSetInstance& setInstance = object.mBaseMeshInstance.mTriangleSets[0];
    const Color none(0.0f, 0.0f, 0.0f, 1.0f);
    const Color camera(0.25f, 0.5f, 0.75f, 0.375f);
    const Color sceneColour(0.9f, 0.8f, 0.7f, 0.625f);
    const struct {
        bool object, hasCamera, cameraColour, sceneColour;
        bool on;
        Color colour;
    } cases[] = {
        {true, true, true, true, true, camera},       {true, true, true, false, true, camera},
        {true, true, false, true, true, sceneColour}, {true, false, true, true, true, sceneColour},
        {true, true, false, false, false, none},      {false, true, true, true, false, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.object << c.hasCamera << c.cameraColour << c.sceneColour);
        object.SetFXColorActive(c.object);
        active.mbColor = c.cameraColour;
        scene.mActiveCamera = c.hasCamera ? &active : nullptr;
        scene.mLook.mFXColorActive = c.sceneColour;
        // Wipes the colour of the previous case, and the dirty bit below forces the material to be
        // rebuilt; otherwise a kept block would be compared.
        setInstance.mMaterial.mColorPlaneColor = none;
        setInstance.mDirty = RenderObject_Mesh::eDirtyMaterial;
        mList.Clear();
        // Drawn by another camera: the plane follows the scene's active one.
        ASSERT_TRUE(Draw(object, Mask({3})));
        EXPECT_EQ(setInstance.mMaterial.mbColorPlaneOn, c.on);
        EXPECT_EQ(setInstance.mMaterial.mColorPlaneColor, c.colour);
        // The effect flag has to follow the switch, so that the chosen effect and the block's data
        // agree.
        EXPECT_EQ((setInstance.mMaterial.mFlags & eEffectVariance_CC) != 0, c.on);
    }
    // The camera is a local of this test, so the scene must let go of it before it is destroyed.
    scene.mActiveCamera = nullptr;
}

TEST_F(RenderObjectMeshDrawTest, GeometryTakesTheSetsIndexRangeListAndStrips)
{
    struct Entry {
        uint32_t type, start, count;
        // Needed for comparing whole vectors of entries below.
        bool operator==(const Entry&) const = default;
    };
    // Strip numbers are boundaries: {0, 5, 9} means indices 0 to 4 and 5 to 8. A strip of n
    // indices has n - 2 triangles, so these give 3 and 2. Entries are put in front of earlier
    // ones, so the last strip is listed first and the triangle list, added before the strips,
    // comes last.
    const struct {
        const char* name;
        int32_t start, primitives;
        std::vector<uint16_t> strips;
        std::vector<Entry> entries; // newest first, as drawn
    } cases[] = {
        {"list", 3, 2, {}, {{4, 3, 2}}},
        {"strips", 0, 0, {0, 5, 9}, {{5, 5, 2}, {5, 0, 3}}},
        {"list and strip", 6, 1, {0, 4}, {{5, 0, 2}, {4, 6, 1}}},
        // A strip too short for a triangle, and a range past 16 bits.
        {"degenerate", 70000, 1, {4, 5}, {}},
    };
    RenderObject_Mesh& object = Object();
    RenderObject_Mesh::MeshInstance& instance = object.mBaseMeshInstance;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so the mesh keeps its own range and strips for the next case.
        D3DMesh::TriangleSet set = Set(object);
        set.mMinVertIndex = 7;
        set.mMaxVertIndex = 300;
        set.mStartIndex = c.start;
        set.mNumPrimitives = c.primitives;
        set.mTriStrips.Clear();
        for (uint16_t index : c.strips)
            set.mTriStrips.Add(index);
        Z6RenderInst target;
        object.SetupInstanceGeometry(target, instance, *instance.mhD3DMesh.GetObject(), set);
        EXPECT_EQ(target.mMinIndex, 7);
        EXPECT_EQ(target.mMaxIndex, 300);
        std::vector<Entry> entries;
        for (const RenderInstDrawEntry* e = target.mpDrawEntries; e; e = e->mpNext)
            entries.push_back({e->mPrimitiveType, e->mStart, e->mCount});
        // The degenerate case yields no entry at all: indices 4 to 5 bound one index, too few for
        // a triangle, and a start of 70000 is past the 16-bit limit of 65535.
        EXPECT_EQ(entries, c.entries);
    }
}

// The animated arrays are taken only if the set is animated and positions have really moved. The
// alpha arrays are taken when the mesh has them and the object uses constant alpha; having them is
// not enough. With both conditions met, the array with animation and alpha is the one to use.
TEST_F(RenderObjectMeshDrawTest, GeometryChoosesTheVertexArrayOfAnimationAndConstantAlpha)
{
    RenderObject_Mesh& object = Object();
    RenderObject_Mesh::MeshInstance& instance = object.mBaseMeshInstance;
    D3DMesh& mesh = *instance.mhD3DMesh.GetObject();
    // Four empty arrays are enough, since the test only compares which pointer was chosen.
    instance.mpArray = std::make_shared<Z6VertexArray>();
    instance.mpArrayWithAlpha = std::make_shared<Z6VertexArray>();
    instance.mpArrayAnimated = std::make_shared<Z6VertexArray>();
    instance.mpArrayAnimatedWithAlpha = std::make_shared<Z6VertexArray>();
    const struct {
        const char* name;
        bool alphaArrays, constantAlpha, setAnimated, positionsAnimated;
        Z6VertexArray* expected;
    } cases[] = {
        {"plain", false, false, false, false, instance.mpArray.get()},
        {"constant alpha", true, true, false, false, instance.mpArrayWithAlpha.get()},
        {"alpha arrays, opaque", true, false, false, false, instance.mpArray.get()},
        {"animated", false, false, true, true, instance.mpArrayAnimated.get()},
        {"animated set, nothing moved", false, false, true, false, instance.mpArray.get()},
        {"animated with alpha", true, true, true, true, instance.mpArrayAnimatedWithAlpha.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mesh.mFlags.Set(0x80000, c.alphaArrays);
        object.mbConstantAlpha = c.constantAlpha;
        D3DMesh::TriangleSet set = Set(object);
        set.mbVertexAnimation = c.setAnimated;
        instance.mbPositionsAnimated = c.positionsAnimated;
        Z6RenderInst target;
        object.SetupInstanceGeometry(target, instance, mesh, set);
        EXPECT_EQ(target.mpVertices, c.expected);
    }
}

TEST_F(RenderObjectMeshDrawTest, CulledOrHiddenSetsFileNothing)
{
    BlindCamera blind;
    RenderObject_Mesh& object = Object();
    Set(object).mAlphaMode = 0;
    // The camera sees nothing, so the draw reports false. With culling off below, the same camera
    // no longer has a say.
    EXPECT_FALSE(Draw(object, Mask({3}), 0, &blind));
    EXPECT_TRUE(FiledLayers().empty());
    // Culling off, or a deformable mesh, is never culled here.
    object.mbCulling = false;
    EXPECT_TRUE(Draw(object, Mask({3}), 0, &blind));
    EXPECT_EQ(FiledLayers(), std::vector<int>{3});

    mList.Clear();
    object.mbCulling = true;
    // The neutral camera and restored culling would let the set through, so hiding its texture
    // instance is what stops it here.
    object.mBaseMeshInstance.mTextureInstances[0].mbHidden = true;
    EXPECT_FALSE(Draw(object, Mask({3})));
    EXPECT_TRUE(FiledLayers().empty());
}

// Follows the matrices slot through the ways a set can be placed. Without a place it shares the
// object's block by pointer; with a local transform or a rigid bone it gets a block of its own.
// Per-vertex skinning fills the skinning slot instead.
TEST_F(RenderObjectMeshDrawTest, SetsWithTheirOwnPlaceGetTheirOwnMatricesAndSortDistance)
{
    RenderObject_Mesh& object = Object();
    RenderObject_Mesh::MeshInstance& instance = object.mBaseMeshInstance;
    D3DMesh& mesh = *instance.mhD3DMesh.GetObject();
    D3DMesh::TriangleSet& set = Set(object);
    set.mAlphaMode = 0;
    object.mbZWrite = false;
    Z6EffectMatricesInterface objectBlock;
    // Fog gives the object's block something besides matrices, so that a block made for the set
    // can be seen to take it over.
    objectBlock.SetFog(1.0f, 9.0f, Color(1.0f, 0.0f, 0.0f, 1.0f));
    mTemplate.mpParams[Z6RenderInst::eParamMatrices] = &objectBlock;
    // The cast relies on the slot holding a matrices block, as the slot's type is only the common
    // base.
    const auto matrices = [&](int layer) {
        return static_cast<const Z6EffectMatricesInterface*>(Filed(layer).mpParams[Z6RenderInst::eParamMatrices]);
    };

    // No place of its own: the object's block.
    ASSERT_TRUE(Draw(object, Mask({3})));
    EXPECT_EQ(matrices(3), &objectBlock);

    // A local place: its own block, fog carried over, moved by the place.
    mList.Clear();
    set.mbHasLocalTransform = true;
    set.mLocalTransform = Transform(Quaternion::Identity, Vector3(0.0f, 0.0f, -5.0f));
    ASSERT_TRUE(Draw(object, Mask({3})));
    ASSERT_NE(matrices(3), &objectBlock);
    EXPECT_TRUE(matrices(3)->mbFogOn);
    // Row 3 of the world matrix holds the translation, so column 2 is z here and column 1 is y in
    // the bone checks.
    EXPECT_FLOAT_EQ(matrices(3)->mWorld.m[3][2], -5.0f);

    // Rigid skinning: the bone's matrix applies first.
    mList.Clear();
    mesh.mFlags.Set(D3DMesh::eFlagRigidSkinning);
    // Turned off so that only the bone can move the set.
    set.mbHasLocalTransform = false;
    set.mBoneMatrixIndex = 1;
    const Transform bones[2] = {Transform(), Transform(Quaternion::Identity, Vector3(0.0f, 10.0f, 0.0f))};
    Matrix4 boneMatrices[2];
    Matrix4::Translation(boneMatrices[1], Vector3(0.0f, 10.0f, 0.0f));
    meshobject_test::TestSkeleton skeleton;
    skeleton.mBones.resize(2);
    // Called directly because Draw() passes neither a skeleton nor bones.
    ASSERT_TRUE(object.RenderTriangleSet(Mask({3}), instance, mTemplate, &mCamera, &skeleton, 0, 0.0f, set,
                                         instance.mTriangleSets[0], bones, boneMatrices, mList, nullptr, nullptr,
                                         false));
    EXPECT_FLOAT_EQ(matrices(3)->mWorld.m[3][1], 10.0f);
    // A rigid set moves as a whole through its world matrix, so it has no bone palette to hand to
    // the effect.
    EXPECT_EQ(Filed(3).mpParams[Z6RenderInst::eParamSkinning], &RenderInstParameterBlock::GetEmpty());

    // A bone beyond the skeleton's arrays moves nothing (nor is read).
    mList.Clear();
    // The skeleton has two bones, so 2 is the first index past the end and has to be checked
    // before either array is read.
    set.mBoneMatrixIndex = 2;
    ASSERT_TRUE(object.RenderTriangleSet(Mask({3}), instance, mTemplate, &mCamera, &skeleton, 0, 0.0f, set,
                                         instance.mTriangleSets[0], bones, boneMatrices, mList, nullptr, nullptr,
                                         false));
    EXPECT_FLOAT_EQ(matrices(3)->mWorld.m[3][1], 0.0f);

    // Per-vertex skinning: a skinning block of the set's palette.
    mList.Clear();
    mesh.mFlags.Clear(D3DMesh::eFlagRigidSkinning);
    // With the rigid flag cleared, this feature bit makes the set skin per vertex.
    set.mEffectFeatures |= 0x1;
    set.mBonePaletteIndex = 2;
    ASSERT_TRUE(Draw(object, Mask({3})));
    const auto* skinning =
        static_cast<const Z6EffectSkinningInterface*>(Filed(3).mpParams[Z6RenderInst::eParamSkinning]);
    // Both sides are compared as pointers to the base class, the type in which the shared empty
    // block is returned.
    ASSERT_NE(static_cast<const RenderInstParameterBlock*>(skinning), &RenderInstParameterBlock::GetEmpty());
    EXPECT_EQ(skinning->mPaletteIndex, 2);
    EXPECT_EQ(skinning->mpMesh, static_cast<SkinningMesh*>(&mesh));
}

TEST_F(RenderObjectMeshDrawTest, BlendedSetsOfAnAutomaticallySortedMeshSortByTheirDepth)
{
    RenderObject_Mesh& object = Object();
    D3DMesh::TriangleSet& set = Set(object);
    set.mAlphaMode = 1;
    Texture().mExactAlphaMode = Z6Texture::eTxAlphaBlend;
    set.mbHasLocalTransform = true;
    // Moves the set 5 units along negative z, which is straight ahead of the camera and so becomes
    // its depth.
    set.mLocalTransform = Transform(Quaternion::Identity, Vector3(0.0f, 0.0f, -5.0f));
    // Manual sort keeps the given distance; otherwise the box centre's
    // distance in front of the camera.
    const struct {
        bool manual;
        float depth;
    } cases[] = {{true, 2.0f}, {false, 5.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manual);
        mList.Clear();
        // With manual sort the 2.0 given by Draw() stays in the key; without it the set's own 5.0
        // takes its place. The sequence of 5 is used both times.
        object.mBaseMeshInstance.mhD3DMesh->mbManualSort = c.manual;
        ASSERT_TRUE(Draw(object, Mask({14})));
        EXPECT_EQ(Filed(14).mKey, MakeRenderSortKey(1, object.mRenderLayer, 5, c.depth, true));
    }
}

} // namespace

namespace mesh_draw_movie {

// A movie bound to a texture instance, with a frame or not yet.
class FakeMovie : public MovieTextureSource {
public:
    bool HasFrame() const override { return mbFrame; }
    Z6Texture* GetPlaneTexture(int) override { return nullptr; }
    bool mbFrame = false;
};

} // namespace mesh_draw_movie

TEST_F(RenderObjectMeshDrawTest, AMovieWithAFrameAsksForTheMovieEffectAndKeepsTheTextureWithoutIt)
{
    RenderObject_Mesh& object = Object();
    Set(object).mAlphaMode = 0;
    mesh_draw_movie::FakeMovie movie;
    // The texture instance is given the address of a local, so the movie has to live through both
    // draws.
    object.mBaseMeshInstance.mTextureInstances[0].SetExternalSource(&movie);
    RenderObject_Mesh::TriangleSetInstance& setInstance = object.mBaseMeshInstance.mTriangleSets[0];
    EffectManagerDouble manager;

    // No frame yet: the movie effect is not even looked for.
    EXPECT_TRUE(Draw(object, Mask({3})));
    EXPECT_EQ(manager.mLoaded, std::vector<std::string>{});
    EXPECT_EQ(setInstance.mTextures.mpMovie, nullptr);

    // A frame: the movie binary is asked for; one that does not load leaves
    // the set drawn with its own texture, not with a movie no effect can show.
    mList.Clear();
    // No dirty bit is set by the test: the second draw has to notice by itself that a frame has
    // arrived.
    movie.mbFrame = true;
    EXPECT_TRUE(Draw(object, Mask({3})));
    ASSERT_EQ(manager.mLoaded.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // name begins with "Movie".
    EXPECT_EQ(manager.mLoaded[0].rfind("Movie", 0), 0u) << manager.mLoaded[0];
    EXPECT_EQ(setInstance.mTextures.mpMovie, nullptr);
    EXPECT_EQ(FiledLayers(), std::vector<int>{3});
}

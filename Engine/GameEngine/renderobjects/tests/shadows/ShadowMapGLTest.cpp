// Shadow maps drawn for real: one caster, filed on the shadow-map layer with
// the shipped caster effect, drawn by the shadow manager into its map on the
// headless OpenGL device; the map holds the caster's depth where it is and
// 1 elsewhere, and a receiver drawn with the shadows block and the shipped
// shadow buffer is dark behind the caster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/BoundingBox.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/effect/ShadowBufferScissor.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/effects/params/Z6EffectShadowsInterface.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectTypes.h"
#include "render/instances/Z6RenderInst.h"
#include "render/tests/effects/ShippedEffectsGLFixture.h"
#include "renderobjects/lists/RenderSubmitContext.h"
#include "renderobjects/tests/shadows/ShadowGLTestSupport.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/tests/NeutralCamera.h"
#include "shell/GameEngine.h"
#include "support/ImageCompare.h"

namespace {

// A cube of half-size 1 at `mPosition` that files itself on the shadow-map
// layer with the plain caster effect, as a mesh's casting set does, in the
// default state block (no depth writes: the effect asks for them).
class CubeCaster : public shadow_test::TestCaster {
public:
    CubeCaster(Scene& scene, const Vector3& position) : TestCaster(scene, {"default"}), mPosition(position)
    {
        mSphere = Sphere(position, std::sqrt(3.0f));
        std::vector<float> positions;
        std::vector<uint16_t> indices;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.0f, 1.0f}) {
                const uint16_t base = uint16_t(positions.size() / 3);
                for (int corner = 0; corner < 4; ++corner) {
                    float p[3];
                    p[axis] = side;
                    p[(axis + 1) % 3] = corner & 1 ? 1.0f : -1.0f;
                    p[(axis + 2) % 3] = corner & 2 ? 1.0f : -1.0f;
                    positions.insert(positions.end(), p, p + 3);
                }
                indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2),
                                               uint16_t(base + 1), uint16_t(base + 3)});
            }
        mbMade = mMesh.Make(positions, {}, {}, {}, indices);
        mhEffect = GetEffectBinary(eEffect_SceneShadowMap, 0);
    }

    void SubmitToRenderLists(const RenderSubmitContext& context) override
    {
        const int layer = ShadowMapDraw::kShadowMapLayer;
        Z6EffectBinary* binary = mhEffect.GetObject();
        if (!(context.mLayerMask & (1u << layer)) || !context.mpRenderList || !binary)
            return;
        LinearHeap& heap = GameEngine::GetFrameHeap();
        Z6RenderInst* instance = Z6RenderInst::Create(heap);
        Z6EffectMatricesInterface* matrices = Z6EffectMatricesInterface::New(heap);
        if (!instance || !matrices)
            return;
        matrices->SetWorldTransform(mPosition, Quaternion(), Vector3(1.0f, 1.0f, 1.0f));
        matrices->mpCamera = context.mpCamera;
        matrices->ComputeHash();
        instance->mpEffect = binary->GetEffect(0);
        instance->mState = Z6RenderStateBlock::MakeDefault();
        instance->mState.SetRenderState(Z6RenderStateBlock::eRSCullMode, 1);
        mMesh.Fill(*instance);
        instance->mpParams[Z6RenderInst::eParamMatrices] = matrices;
        instance->ResolveDefaults();
        context.mpRenderList->AddInstance(layer, instance);
        ++mFiled;
    }

    Vector3 mPosition;
    effect_test::Mesh mMesh;
    bool mbMade = false;
    Handle<Z6EffectBinary> mhEffect;
    int mFiled = 0;
};

struct MapCase {
    const char* mName;
    Vector3 mLightAxis; // the light turned a quarter about it; none when zero
    Vector3 mCasterPosition;
    bool mbInFrame; // drawn inside the device's scene bracket, as the frame does
};

class ShadowMapGLTest : public shadow_test::ShadowGLTest, public testing::WithParamInterface<MapCase> {};

// The map, looked at from the light, has the cube's near face in its middle
// third (the cube fills 2 of the sphere's 2 sqrt(3) across) at the depth of
// that face: the camera stands 1.1 sqrt(3) from the centre, the face 1 unit
// nearer, depth running 0..1 over 0.1..50 units.
TEST_P(ShadowMapGLTest, TheCasterDrawsItsDepthWhereItIsAndOneElsewhere)
{
    const MapCase& param = GetParam();
    LightInstance& light = MakeLight("Sun", LightType::eDirectionalShadows);
    if (param.mLightAxis.Length() > 0.0f)
        light.GetAgent()->GetNode()->SetLocalRotation(Quaternion(param.mLightAxis, 3.14159265f / 2.0f));
    CubeCaster caster(TheScene(), param.mCasterPosition);
    ASSERT_TRUE(caster.mbMade);
    ASSERT_NE(caster.mhEffect.GetObject(), nullptr);

    if (param.mbInFrame) {
        ASSERT_TRUE(RenderDevice::BeginScene());
    }
    const bool updated = UpdateAndDraw();
    // A bracket the manager opened itself is closed again.
    EXPECT_EQ(RenderDevice::IsInScene(), param.mbInFrame);
    RenderDevice::EndScene();
    ASSERT_TRUE(updated);
    EXPECT_EQ(caster.mFiled, 1);
    std::vector<Z6RenderTarget*> maps;
    ASSERT_TRUE(Manager().GetShadowTargets(maps));
    ASSERT_EQ(maps.size(), 1u);
    const std::vector<float> depths = ReadMap(*maps[0]);
    const int size = Manager().shadowMapSize;
    ASSERT_EQ(depths.size(), size_t(size * size));

    const float faceDepth = (1.1f * std::sqrt(3.0f) - 1.0f - 0.1f) / (50.0f - 0.1f);
    EXPECT_NEAR(depths[size_t(size / 2 * size + size / 2)], faceDepth, 1e-3f);
    for (int corner : {0, size - 1, (size - 1) * size, size * size - 1})
        EXPECT_EQ(depths[size_t(corner)], 1.0f) << "texel " << corner;
    const auto covered = std::count_if(depths.begin(), depths.end(), [](float depth) { return depth < 1.0f; });
    EXPECT_NEAR(double(covered) / double(depths.size()), 1.0 / 3.0, 0.02);
    Manager().ReleaseShadowTargets();
}

// A camera whose matrices the test sets.
class ViewCamera : public scene_test::NeutralCamera {
public:
    const Matrix4& GetViewMatrix() override { return mView; }
    const Matrix4& GetProjectionMatrix() override { return mProjection; }
    Matrix4 mView;
    Matrix4 mProjection;
};

struct WallCase {
    const char* mName;
    std::vector<Vector2> mCubes; // x and y, symmetric about 0, so the picture may run either way
    uint32_t mVariance;          // its shadowed-light count bit, none for eight maps
    float mEyeDistance;          // from the wall
};

class ShadowReceiveGLTest : public shadow_test::ShadowGLTest, public testing::WithParamInterface<WallCase> {
protected:
    // The wall behind the case's cubes drawn with the shipped shadow buffer
    // into `whole`; then, with the wall's box known, cut to the maps'
    // squares (less than the viewport) into `cut`.
    void DrawWall(const WallCase& param, Image& whole, Image& cut)
    {
        MakeLight("Sun", LightType::eDirectionalShadows);
        std::vector<std::unique_ptr<CubeCaster>> cubes;
        for (const Vector2& at : param.mCubes) {
            cubes.push_back(std::make_unique<CubeCaster>(TheScene(), Vector3(at.x, at.y, 0.0f)));
            cubes.back()->mSphere = Sphere(Vector3(at.x + 0.6f, at.y + 0.6f, 0.0f), 2.65f);
            ASSERT_TRUE(cubes.back()->mbMade);
        }
        ASSERT_TRUE(UpdateAndDraw());

        // The wall: 24 units square, facing the camera.
        effect_test::Mesh wall;
        ASSERT_TRUE(wall.Make({-12, -12, 3, 12, -12, 3, -12, 12, 3, 12, 12, 3}, {}, {0, 1, 1, 1, 0, 0, 1, 0}, {},
                              {0, 1, 2, 2, 1, 3}));
        ViewCamera eye;
        Matrix4::LookAt(eye.mView, Vector3(0.0f, 0.0f, 3.0f - param.mEyeDistance), Vector3(),
                        Vector3(0.0f, 1.0f, 0.0f));
        Matrix4::PerspectiveFovRH(eye.mProjection, 3.14159265f / 4.0f, 1.0f, 1.0f, 20.0f);
        LinearHeap& heap = GameEngine::GetFrameHeap();
        Z6EffectMatricesInterface* matrices = Z6EffectMatricesInterface::New(heap);
        Z6EffectShadowsInterface* shadows = Z6EffectShadowsInterface::New(heap);
        ASSERT_TRUE(matrices && shadows);
        matrices->mpCamera = &eye;
        matrices->ComputeHash();
        Ptr<Agent> receiver = MakeModuleAgent(TheScene(), "Wall", {});
        ASSERT_TRUE(shadows->SetupShadows(receiver.get(), Transform(), &eye, true));
        shadows->ComputeHash();
        constexpr uint32_t kCountBits = 0xFE0; // "_7SL" to "_1SL"
        ASSERT_EQ(shadows->mFlags & kCountBits, param.mVariance);
        ASSERT_EQ(shadows->CountUsedMaps(), int(param.mCubes.size()));

        Handle<Z6EffectBinary> binary = GetEffectBinary(eEffect_SceneShadowBuffer, 0);
        ASSERT_NE(binary.GetObject(), nullptr);
        Z6Effect* effect = binary.GetObject()->GetEffect(shadows->mFlags);
        ASSERT_TRUE(effect && effect->IsValid());
        Z6RenderInst instance;
        instance.mState = Z6RenderStateBlock::MakeDefault();
        instance.mState.SetRenderState(Z6RenderStateBlock::eRSCullMode, 1);
        wall.Fill(instance);
        instance.mpParams[Z6RenderInst::eParamMatrices] = matrices;
        instance.mpParams[Z6RenderInst::eParamShadows] = shadows;
        instance.ResolveDefaults();

        GfxRef<GfxSurface> back;
        ASSERT_EQ(mGL->GetBackBuffer(back.ReleaseAndGetAddressOf()), eResultOk);
        ASSERT_EQ(mGL->SetRenderTarget(0, back.Get()), eResultOk);
        GfxViewport full;
        full.mWidth = full.mHeight = kBackBufferSize;
        ASSERT_EQ(mGL->SetViewport(full), eResultOk);
        const auto draw = [&](Image& out) {
            ASSERT_EQ(mGL->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF808080u, 1.0f, 0), eResultOk);
            ASSERT_TRUE(RenderDevice::BeginScene());
            ASSERT_EQ(effect->GetPassCount(), 1);
            effect->BeginPass(0);
            effect->RenderInstance(instance, 0);
            effect->EndPass();
            effect->End();
            RenderDevice::EndScene();
            ASSERT_TRUE(mGL->ReadSurface(back.Get(), out));
        };
        ASSERT_NO_FATAL_FAILURE(draw(whole));

        // With the wall's box known the draw is cut to the maps' squares, and
        // every pixel is as the whole draw left it.
        shadows->receiverBounds = BoundingBox(Vector3(-12.0f, -12.0f, 3.0f), Vector3(12.0f, 12.0f, 3.0f));
        shadows->hasReceiverBounds = true;
        {
            const ShadowBufferScissor scissor(eEffect_SceneShadowBuffer, instance);
            EXPECT_TRUE(scissor.IsCutting());
            GfxRect rect;
            ASSERT_EQ(mGL->GetScissorRect(rect), eResultOk);
            EXPECT_LT((rect.mRight - rect.mLeft) * (rect.mBottom - rect.mTop), int(kBackBufferSize * kBackBufferSize));
        }
        {
            // Without its receiver the block sets nothing: the draw is left whole.
            Agent* const receiverAgent = shadows->agent;
            shadows->agent = nullptr;
            const ShadowBufferScissor unjudged(eEffect_SceneShadowBuffer, instance);
            EXPECT_FALSE(unjudged.IsCutting() || unjudged.DrawsNothing());
            shadows->agent = receiverAgent;
        }
        ASSERT_NO_FATAL_FAILURE(draw(cut));
        Manager().ReleaseShadowTargets();
    }

    static int DifferingPixels(const Image& a, const Image& b)
    {
        int differing = 0;
        for (uint32_t y = 0; y < kBackBufferSize; ++y)
            for (uint32_t x = 0; x < kBackBufferSize; ++x)
                differing += velmora_test::PixelAt(a.GetLevel(0), x, y) != velmora_test::PixelAt(b.GetLevel(0), x, y);
        return differing;
    }
};

// The light shines along +z past cubes in the plane z = 0 onto a wall at
// z = 3, seen from the front with the cubes left out of the picture. The
// shadow buffer multiplies what lies below (here the grey it is cleared to):
// black where a cube's square falls on the wall, the grey kept around it,
// still inside that cube's map. Each caster's sphere is off its cube's
// centre, so the cube lies off its map's middle and a map read upside down
// or mirrored would put the shadow elsewhere; two casters use two maps of
// one light, and eight all the maps there are, which no count bit names.
// The draw cut to the maps' squares leaves the same picture.
TEST_P(ShadowReceiveGLTest, AWallIsDarkBehindEachCasterAndLitAroundIt)
{
    const WallCase& param = GetParam();
    Image image, cut;
    ASSERT_NO_FATAL_FAILURE(DrawWall(param, image, cut));
    EXPECT_EQ(DifferingPixels(image, cut), 0);

    // A unit on the wall is 32 / (distance tan 22.5 degrees) pixels: 8.6 from 9 units.
    const auto grey = [&](float x, float y) {
        const float perUnit = float(kBackBufferSize / 2) / (param.mEyeDistance * std::tan(3.14159265f / 8.0f));
        const auto at = [&](float units) {
            return uint32_t(std::lround(float(kBackBufferSize / 2) + units * perUnit));
        };
        return int(velmora_test::PixelAt(static_cast<const Image&>(image).GetLevel(0), at(x), at(y)) & 0xFF);
    };
    for (const Vector2& at : param.mCubes) {
        for (float dx : {-0.7f, 0.7f})
            for (float dy : {-0.7f, 0.7f})
                EXPECT_LE(grey(at.x + dx, at.y + dy), 4) << at.x + dx << ", " << at.y + dy;
        for (float dx : {-1.5f, 1.5f})
            EXPECT_NEAR(grey(at.x + dx, at.y), 0x80, 2) << at.x + dx << ", " << at.y;
        for (float dy : {-1.5f, 1.5f})
            EXPECT_NEAR(grey(at.x, at.y + dy), 0x80, 2) << at.x << ", " << at.y + dy;
    }
}

// A cube off the wall's middle, in one direction, so that a cut turned
// over (or mirrored) would leave its shadow out of the picture.
class ShadowCutGLTest : public ShadowReceiveGLTest {};

TEST_P(ShadowCutGLTest, LeavesEveryPixelAsTheWholeDrawDid)
{
    Image whole, cut;
    ASSERT_NO_FATAL_FAILURE(DrawWall(GetParam(), whole, cut));
    int dark = 0;
    for (uint32_t y = 0; y < kBackBufferSize; ++y)
        for (uint32_t x = 0; x < kBackBufferSize; ++x)
            dark += (velmora_test::PixelAt(static_cast<const Image&>(whole).GetLevel(0), x, y) & 0xFF) <= 4;
    EXPECT_GT(dark, 0);
    EXPECT_EQ(DifferingPixels(whole, cut), 0);
}

INSTANTIATE_TEST_SUITE_P(OffTheMiddle, ShadowCutGLTest,
                         testing::Values(WallCase{"Above", {{0.0f, 3.0f}}, eEffectVariance_1SL, 9.0f},
                                         WallCase{"Aside", {{3.0f, 0.0f}}, eEffectVariance_1SL, 9.0f}),
                         [](const auto& info) { return std::string(info.param.mName); });

INSTANTIATE_TEST_SUITE_P(
    Casters, ShadowReceiveGLTest,
    testing::Values(WallCase{"One", {{0.0f, 0.0f}}, eEffectVariance_1SL, 9.0f},
                    WallCase{"TwoMapsOfOneLight", {{-1.6f, 0.0f}, {1.6f, 0.0f}}, eEffectVariance_2SL, 9.0f},
                    WallCase{"EightMapsOfOneLight",
                             {{-4.8f, -1.6f},
                              {-1.6f, -1.6f},
                              {1.6f, -1.6f},
                              {4.8f, -1.6f},
                              {-4.8f, 1.6f},
                              {-1.6f, 1.6f},
                              {1.6f, 1.6f},
                              {4.8f, 1.6f}},
                             0u,
                             17.0f}),
    [](const auto& info) { return std::string(info.param.mName); });

INSTANTIATE_TEST_SUITE_P(
    Lights, ShadowMapGLTest,
    testing::Values(MapCase{"AlongZAtTheOrigin", Vector3(), Vector3(), true},
                    MapCase{"DownwardsAside", Vector3(1.0f, 0.0f, 0.0f), Vector3(3.0f, 0.5f, -2.0f), true},
                    MapCase{"OutsideTheFrame", Vector3(0.0f, 1.0f, 0.0f), Vector3(-1.0f, 0.0f, 4.0f), false}),
    [](const auto& info) { return std::string(info.param.mName); });

} // namespace

// Shadow maps drawn for real: one caster, filed on the shadow-map layer with
// the shipped caster effect, drawn by the shadow manager into its map on the
// headless OpenGL device; the map holds the caster's depth where it is and
// 1 elsewhere, and a receiver drawn with the shadows block and the shipped
// shadow buffer is dark behind the caster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math/Quaternion.h"
#include "render/effects/EffectSelection.h"
#include "render/effects/EffectTypes.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/effects/params/Z6EffectShadowsInterface.h"
#include "render/effects/Z6EffectBinary.h"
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
// layer with the plain caster effect, as a mesh's casting set does.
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
        const int layer = ShadowMapSeam::kShadowMapLayer;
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
        instance->mState.SetRenderState(Z6RenderStateBlock::eRSZWrite, 1);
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
    const bool updated = Manager().Update();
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

using ShadowReceiveGLTest = shadow_test::ShadowGLTest;

// The light shines along +z past the cube at the origin onto a wall at z = 3,
// seen from z = -6 with the cube left out of the picture: the wall is dark
// where the cube's square falls on it and lit around it, still inside the
// map. The caster's sphere is off the cube's centre, so the cube lies off
// the map's middle and a map read upside down or mirrored would put the
// shadow elsewhere.
TEST_F(ShadowReceiveGLTest, AWallIsDarkBehindTheCasterAndLitAroundIt)
{
    MakeLight("Sun", LightType::eDirectionalShadows);
    CubeCaster caster(TheScene(), Vector3());
    caster.mSphere = Sphere(Vector3(0.6f, 0.6f, 0.0f), 2.65f);
    ASSERT_TRUE(caster.mbMade);
    ASSERT_TRUE(Manager().Update());

    // The wall: 8 units square, facing the camera.
    effect_test::Mesh wall;
    ASSERT_TRUE(
        wall.Make({-4, -4, 3, 4, -4, 3, -4, 4, 3, 4, 4, 3}, {}, {0, 1, 1, 1, 0, 0, 1, 0}, {}, {0, 1, 2, 2, 1, 3}));
    ViewCamera eye;
    Matrix4::LookAt(eye.mView, Vector3(0.0f, 0.0f, -6.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));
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
    ASSERT_EQ(shadows->mFlags & eEffectVariance_1SL, uint32_t(eEffectVariance_1SL));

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
    ASSERT_EQ(mGL->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF808080u, 1.0f, 0), eResultOk);
    ASSERT_TRUE(RenderDevice::BeginScene());
    ASSERT_EQ(effect->GetPassCount(), 1);
    effect->BeginPass(0);
    effect->RenderInstance(instance, 0);
    effect->EndPass();
    effect->End();
    RenderDevice::EndScene();
    Manager().ReleaseShadowTargets();

    Image image;
    ASSERT_TRUE(mGL->ReadSurface(back.Get(), image));
    const auto grey = [&](uint32_t x, uint32_t y) {
        return int(velmora_test::PixelAt(static_cast<const Image&>(image).GetLevel(0), x, y) & 0xFF);
    };
    // A unit on the wall is 32 / (9 tan 22.5 degrees) = 8.6 pixels: the
    // shadow's square reaches 8.6 pixels from the middle each way.
    const int middle = int(kBackBufferSize / 2);
    for (int dx : {-6, 6})
        for (int dy : {-6, 6})
            EXPECT_LE(grey(uint32_t(middle + dx), uint32_t(middle + dy)), 8) << dx << ", " << dy;
    for (int dx : {-13, 13})
        EXPECT_GE(grey(uint32_t(middle + dx), uint32_t(middle)), 247) << dx;
    for (int dy : {-13, 13})
        EXPECT_GE(grey(uint32_t(middle), uint32_t(middle + dy)), 247) << dy;
}

INSTANTIATE_TEST_SUITE_P(
    Lights, ShadowMapGLTest,
    testing::Values(MapCase{"AlongZAtTheOrigin", Vector3(), Vector3(), true},
                    MapCase{"DownwardsAside", Vector3(1.0f, 0.0f, 0.0f), Vector3(3.0f, 0.5f, -2.0f), true},
                    MapCase{"OutsideTheFrame", Vector3(0.0f, 1.0f, 0.0f), Vector3(-1.0f, 0.0f, 4.0f), false}),
    [](const auto& info) { return std::string(info.param.mName); });

} // namespace

#include <gtest/gtest.h>

#include <vector>

#include "animation/tests/skeleton/SkeletonInstanceTestSupport.h"
#include "core/memory/LinearHeap.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/params/SkinningMatrixCache.h"
#include "render/effects/params/Z6EffectSkinningInterface.h"
#include "render/tests/effects/params/RecordingEffect.h"

namespace animation_test {
namespace {

// A mesh whose one palette names the given skeleton bones.
class PaletteMesh : public SkinningMesh {
public:
    void BindBonePalettes(SkinningSkeleton&) override {}
    int GetPaletteEntryCount(int palette) const override { return palette == 0 ? int(mBones.size()) : 0; }
    int GetPaletteBone(int, int entry) const override { return mBones[size_t(entry)]; }

    std::vector<int> mBones;
};

// Where a palette entry's three columns send a point (row vector, w = 1).
Vector3 Skin(const float* columns, const Vector3& p)
{
    Vector3 out;
    float* o[3] = {&out.x, &out.y, &out.z};
    for (int c = 0; c < 3; ++c)
        *o[c] = p.x * columns[c * 4] + p.y * columns[c * 4 + 1] + p.z * columns[c * 4 + 2] + columns[c * 4 + 3];
    return out;
}

class SkeletonSkinningTest : public SkeletonInstanceTest {
protected:
    void TearDown() override
    {
        Z6EffectSkinningInterface::ResetMatrixCache();
        SkeletonInstanceTest::TearDown();
    }
};

// The skinning block reads the instance: a vertex bound to the arm follows
// the arm a value turns, and the untouched root leaves its vertex at rest.
TEST_F(SkeletonSkinningTest, AVertexOfATurnedBoneLandsWhereTheBonePutsIt)
{
    SkeletonInstance* instance = Build("joint root\njoint arm root\npos 1 0 0\n");
    NextFrame();
    ASSERT_TRUE(instance->AddValue(Playing(1, 1.0f), BoneValue("arm", Transform(kYaw90, Vector3(1, 0, 0)))));
    PaletteMesh mesh;
    mesh.mBones = {1, 0};
    Z6EffectSkinningInterface block;
    block.Set(instance, &mesh, 0, Vector3(1.0f, 1.0f, 1.0f), Transform());
    LinearHeap heap(64 * 1024);
    RecordingEffect effect;
    block.Apply(effect, heap);
    const std::vector<float>& palette = effect.Get(eShaderParam_sSkinningMatrices);
    ASSERT_EQ(palette.size(), 2u * 12u);

    // One unit along the arm: turned a quarter about y, x goes to -z.
    const Vector3 arm = Skin(palette.data(), Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(arm.x, 1.0f, 1e-5f);
    EXPECT_NEAR(arm.y, 0.0f, 1e-5f);
    EXPECT_NEAR(arm.z, -1.0f, 1e-5f);
    const Vector3 root = Skin(palette.data() + 12, Vector3(0.5f, 0.25f, 0.0f));
    EXPECT_NEAR(root.x, 0.5f, 1e-5f);
    EXPECT_NEAR(root.y, 0.25f, 1e-5f);
    EXPECT_NEAR(root.z, 0.0f, 1e-5f);

    // The instance's own skinning transforms agree with the palette.
    Transform transforms[2];
    Matrix4 matrices[2];
    instance->ComputeSkinningTransforms(transforms, matrices);
    const Vector3 direct = transforms[1].TransformPoint(Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(direct.x, arm.x, 1e-5f);
    EXPECT_NEAR(direct.z, arm.z, 1e-5f);
}

} // namespace
} // namespace animation_test

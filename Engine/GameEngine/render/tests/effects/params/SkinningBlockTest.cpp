/*
 * Checks the skinning palette that Apply builds from a hand-filled skeleton and mesh. The mesh
 * names a bone for each palette entry, the skeleton supplies the agent, rest and world transforms,
 * and the result is read back from the recording effect as twelve floats per entry. Palettes go
 * through a cache shared by all blocks, so the fixture empties it after each test. The skeleton's
 * update counter shows whether a palette was built anew or taken from that cache.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/Matrix4.h"
#include "core/memory/LinearHeap.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/params/SkinningMatrixCache.h"
#include "render/effects/params/SkinningSource.h"
#include "render/effects/params/Z6EffectSkinningInterface.h"
#include "render/tests/effects/params/RecordingEffect.h"

namespace {

class TestSkeleton : public SkinningSkeleton {
public:
    void Update() override { ++mUpdates; }
    // The count comes from mWorld alone, so mRest must be filled to the same length.
    int GetBoneCount() const override { return int(mWorld.size()); }
    Transform GetAgentWorldTransform() override { return mAgent; }
    Transform GetBoneWorldTransform(int bone) override { return mWorld[size_t(bone)]; }
    Transform GetBoneReferenceTransform(int bone) override { return mRest[size_t(bone)]; }

    Transform mAgent;
    std::vector<Transform> mWorld;
    std::vector<Transform> mRest;
    int mUpdates = 0;
};

class TestMesh : public SkinningMesh {
public:
    void BindBonePalettes(SkinningSkeleton&) override { ++mBinds; }
    // Only palette 0 has entries; any other index reports none, which the cache test uses as a
    // palette that does not exist.
    int GetPaletteEntryCount(int palette) const override { return palette == 0 ? int(mBones.size()) : 0; }
    int GetPaletteBone(int, int entry) const override { return mBones[size_t(entry)]; }

    std::vector<int> mBones;
    int mBinds = 0;
};

// The axis must have unit length, or the quaternion would not be a pure rotation.
Quaternion AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2.0f);
    return Quaternion(x * s, y * s, z * s, std::cos(angle / 2.0f));
}

// Where the palette's three columns send a point (row vector, w = 1).
Vector3 Skin(const float* columns, const Vector3& p)
{
    Vector3 out;
    float* o[3] = {&out.x, &out.y, &out.z};
    // Column c starts at float c * 4 and ends with its translation, so a 5 at index 11 moves z by
    // 5.
    for (int c = 0; c < 3; ++c)
        *o[c] = p.x * columns[c * 4] + p.y * columns[c * 4 + 1] + p.z * columns[c * 4 + 2] + columns[c * 4 + 3];
    return out;
}

class SkinningBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The agent and bones turn about different axes, so transforms multiplied in the wrong
        // order do not cancel out unnoticed.
        mSkeleton.mAgent = Transform(AxisAngle(0, 1, 0, 0.5f), Vector3(10.0f, 0.0f, -3.0f));
        mSkeleton.mRest = {Transform(AxisAngle(1, 0, 0, 0.3f), Vector3(0.0f, 1.0f, 0.0f)),
                           Transform(Quaternion(), Vector3(0.0f, 2.0f, 0.5f))};
        mSkeleton.mWorld = {Transform(AxisAngle(0, 0, 1, 0.8f), Vector3(11.0f, 1.5f, -2.0f)),
                            Transform(AxisAngle(0, 1, 0, -0.2f), Vector3(9.0f, 3.0f, -3.0f))};
        mBlock.Set(&mSkeleton, &mMesh, 0, Vector3(1.0f, 1.0f, 1.0f), Transform());
    }
    // The cache outlives the fixture. Entries left behind would upset the next test's entry count
    // and could stand for a skeleton that is gone.
    void TearDown() override { Z6EffectSkinningInterface::ResetMatrixCache(); }

    LinearHeap mHeap{64 * 1024};
    TestSkeleton mSkeleton;
    TestMesh mMesh;
    Z6EffectSkinningInterface mBlock;
    RecordingEffect mEffect;
};

TEST_F(SkinningBlock, PaletteTakesARestPointToTheBoneInAgentSpace)
{
    // Reversed on purpose: entry 0 uses bone 1, so confusing the entry index with the bone index
    // fails.
    mMesh.mBones = {1, 0};
    mBlock.Apply(mEffect, mHeap);
    const std::vector<float>& palette = mEffect.Get(eShaderParam_sSkinningMatrices);
    ASSERT_EQ(palette.size(), 2u * 12u);
    // A point given in bone b's rest frame sits at rest.Transform(p) in the
    // bind pose; skinned, it must land where the bone's world frame puts it,
    // seen from the agent node.
    const Vector3 local(0.3f, -0.7f, 1.1f);
    for (int entry = 0; entry < 2; ++entry) {
        const size_t bone = size_t(mMesh.mBones[size_t(entry)]);
        const Vector3 bind = mSkeleton.mRest[bone].TransformPoint(local);
        const Vector3 world = mSkeleton.mWorld[bone].TransformPoint(local);
        const Vector3 expected = mSkeleton.mAgent.InverseTransformPoint(world);
        const Vector3 skinned = Skin(palette.data() + entry * 12, bind);
        EXPECT_NEAR(skinned.x, expected.x, 1e-4f) << entry;
        EXPECT_NEAR(skinned.y, expected.y, 1e-4f) << entry;
        EXPECT_NEAR(skinned.z, expected.z, 1e-4f) << entry;
    }
}

TEST_F(SkinningBlock, BoneBeyondTheSkeletonGivesTheRenderScaleOrTheOffset)
{
    // The skeleton has two bones, so 5 lies past the end and -1 before the start; both must take
    // the fallback.
    mMesh.mBones = {5, -1};
    mBlock.mRenderScale = Vector3(2.0f, 3.0f, 4.0f);
    mBlock.Apply(mEffect, mHeap);
    // The scale sits on the diagonal of the three columns, at floats 0, 5 and 10.
    const std::vector<float> scale = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0};
    const std::vector<float>& palette = mEffect.Get(eShaderParam_sSkinningMatrices);
    ASSERT_EQ(palette.size(), 24u);
    EXPECT_EQ(std::vector<float>(palette.begin(), palette.begin() + 12), scale);
    EXPECT_EQ(std::vector<float>(palette.begin() + 12, palette.end()), scale);

    // With an offset transform the entry is the offset's matrix.
    Z6EffectSkinningInterface offset = mBlock;
    // The copy still has the render scale 2, 3, 4, yet ones are expected on the diagonal: the
    // offset replaces the scale and is not combined with it. It also shows that the cache tells
    // the two blocks apart.
    offset.mOffset = Transform(Quaternion(), Vector3(0.0f, 0.0f, 5.0f));
    offset.Apply(mEffect, mHeap);
    const std::vector<float> moved = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5};
    EXPECT_EQ(std::vector<float>(mEffect.Get(eShaderParam_sSkinningMatrices).begin(),
                                 mEffect.Get(eShaderParam_sSkinningMatrices).begin() + 12),
              moved);
}

TEST_F(SkinningBlock, WithoutASkeletonEveryEntryIsTheRenderScale)
{
    Z6EffectSkinningInterface block;
    block.Set(nullptr, &mMesh, 0, Vector3(1.0f, 1.0f, 1.0f), Transform());
    block.Apply(mEffect, mHeap);
    const std::vector<float>& palette = mEffect.Get(eShaderParam_sSkinningMatrices);
    // The mesh lists no bones here, so the length comes from the fixed maximum; checking the last
    // entry shows the palette is filled to its end.
    ASSERT_EQ(palette.size(), size_t(SkinningMatrixCache::kMaxBones) * 12u);
    EXPECT_EQ(std::vector<float>(palette.end() - 12, palette.end()),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
}

TEST_F(SkinningBlock, CacheSharesAPaletteWithinTheFrame)
{
    mMesh.mBones = {0, 1};
    mBlock.Apply(mEffect, mHeap);
    Z6EffectSkinningInterface same = mBlock;
    same.mRenderScale.x += 1e-5f; // within the cache's tolerance
    same.Apply(mEffect, mHeap);
    EXPECT_EQ(mSkeleton.mUpdates, 1);
    EXPECT_EQ(SkinningMatrixCache::Get().GetEntryCount(), 1);

    Z6EffectSkinningInterface other = mBlock;
    other.mPaletteIndex = 1; // no such palette: nothing written, but an entry
    // A fresh effect is needed because mEffect already holds a palette from the calls above.
    RecordingEffect untouched;
    other.Apply(untouched, mHeap);
    EXPECT_FALSE(untouched.Has(eShaderParam_sSkinningMatrices));
    EXPECT_EQ(SkinningMatrixCache::Get().GetEntryCount(), 2);

    // The cache is emptied before the heap is reset, so no entry is left when the memory given to
    // Apply is taken back.
    Z6EffectSkinningInterface::ResetMatrixCache();
    mHeap.Reset();
    mBlock.Apply(mEffect, mHeap);
    // One update for the first Apply, one for the missing palette and one after the reset; the
    // block within tolerance added none.
    EXPECT_EQ(mSkeleton.mUpdates, 3);
}

TEST_F(SkinningBlock, HashFoldsTheKey)
{
    mBlock.ComputeHash();
    Z6EffectSkinningInterface copy = mBlock;
    copy.ComputeHash();
    EXPECT_EQ(copy.mHash, mBlock.mHash);
    // One component of the offset's translation is enough to give a different hash.
    copy.mOffset.mTrans.y = 1.0f;
    copy.ComputeHash();
    EXPECT_NE(copy.mHash, mBlock.mHash);
    EXPECT_EQ(copy.mFlags, 0u);
}

} // namespace

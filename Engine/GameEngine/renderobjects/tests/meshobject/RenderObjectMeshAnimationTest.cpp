/*
 * Checks how animated values reach the texture and vertex animation instances of a mesh object. A
 * test builds the "water" object, binds values by name and kind so that a mixer lands in the
 * matching slot, then writes the mixer's result by hand and calls UpdateAnimatedTextures to see
 * the fields follow. New mixers come through MeshAnimationSeam, so mMixers has to be installed
 * whenever a bind needs one. RemoveAnimatedValue takes a value out again by its address.
 */
#include <gtest/gtest.h>

#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"

namespace {

using meshobject_test::AnimatedValue;
using meshobject_test::MeshObjectTest;
using meshobject_test::TestMixer;
using meshobject_test::TestMixers;

class RenderObjectMeshAnimationTest : public MeshObjectTest {
protected:
    // The mesh key is set last, since it hands the object its mesh: the "water" set and both
    // vertex animations must be in place by then. Adding ripple before wave fixes their instance
    // indices at 0 and 1.
    RenderObject_Mesh& Water()
    {
        mGreen = AddTexture("green.d3dtx");
        Handle<D3DMesh> mesh = AddMesh(Triangles({"water"}), "pool.d3dmesh");
        mesh->mVertexAnimations.AddDefault()->mName = Symbol("ripple");
        mesh->mVertexAnimations.AddDefault()->mName = Symbol("wave");
        RenderObject_Mesh& object = NewMeshObject();
        SetKey(*mAgent, "D3D Mesh", mesh);
        return object;
    }

    // The cast is unchecked, so it holds only for mixers that really are TestMixer objects. An
    // empty slot gives null, which the tests assert on before they use the result.
    static TestMixer* Mixer(const Ptr<MeshAnimationMixer>& mixer) { return static_cast<TestMixer*>(mixer.get()); }

    TestMixers mMixers;
    Handle<Z6Texture> mGreen;
    // Only the addresses matter: each element stands for one animated value, and the integers
    // themselves are not read here.
    int mValues[8] = {};
};

TEST_F(RenderObjectMeshAnimationTest, AnAnimatedScaleMovesTheFieldByItsContribution)
{
    RenderObject_Mesh& object = Water();
    ASSERT_TRUE(object.BindTextureAnimation(AnimatedValue(&mValues[0], "water.d3dtx", 19), nullptr));
    RenderObject_Mesh::TextureInstance* water = object.GetTextureInstanceAt(0);
    TestMixer* mixer = Mixer(water->mAnimated[RenderObject_Mesh::eSlotScaleU]);
    ASSERT_NE(mixer, nullptr);
    // A second value joins the same mixer.
    ASSERT_TRUE(object.BindTextureAnimation(AnimatedValue(&mValues[1], "water.d3dtx", 19), nullptr));
    EXPECT_EQ(mixer->mValues.size(), 2u);
    mixer->mValue = 3.0f;
    mixer->mContribution = 0.25f;
    mixer->mAdditive = 0.125f;
    // Clearing first makes the exact comparison of mRenderDirty below show what this one update
    // marked, and nothing left from setup.
    object.ClearDirty();
    object.UpdateAnimatedTextures();
    // The mixed value is weighted against the resting scale of 1 and the additive part comes on
    // top: 1 + 2 * 0.25 + 0.125 = 1.625. These numbers are exact in binary, so plain equality
    // works.
    EXPECT_EQ(water->mScaleU, 1.0f + (3.0f - 1.0f) * 0.25f + 0.125f);
    EXPECT_EQ(object.mRenderDirty, RenderObject_Mesh::eDirtyTextures);

    object.RemoveAnimatedValue(&mValues[0]);
    EXPECT_EQ(mixer->mValues.size(), 1u);
}

TEST_F(RenderObjectMeshAnimationTest, ValuesOfOtherNamesOrKindsAreNotBound)
{
    RenderObject_Mesh& object = Water();
    // Kinds 17 and 31 are the ends of the accepted range; 16 and 32 lie just outside it. A kind in
    // range still needs the name of a texture the mesh uses, so "sky.d3dtx" and the empty name
    // fail.
    const struct {
        const char* mName;
        int mKind;
        bool mBound;
    } cases[] = {
        {"water.d3dtx", 17, true},  {"water.d3dtx", 31, true}, {"water.d3dtx", 16, false},
        {"water.d3dtx", 32, false}, {"sky.d3dtx", 17, false},  {"", 17, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(object.BindTextureAnimation(AnimatedValue(&mValues[0], c.mName, c.mKind), nullptr), c.mBound)
            << c.mName << " " << c.mKind;
    // Kind 31 is scale origin V.
    EXPECT_TRUE(object.GetTextureInstanceAt(0)->mAnimated[RenderObject_Mesh::eSlotScaleOriginV]);
    // Without playback's mixers nothing binds.
    RenderObject_Mesh::TextureInstance* water = object.GetTextureInstanceAt(0);
    // The rotate slot has to be empty, because the bind must need a new mixer for the absent
    // source to matter.
    water->mAnimated[RenderObject_Mesh::eSlotRotate].reset();
    MeshAnimationSeam::Install(nullptr);
    EXPECT_FALSE(object.BindTextureAnimation(AnimatedValue(&mValues[0], "water.d3dtx", 21), nullptr));
    // The seam is shared state beyond this object, so the fixture's mixers go back in before the
    // test ends.
    MeshAnimationSeam::Install(&mMixers);
}

TEST_F(RenderObjectMeshAnimationTest, AnAnimatedNameSwitchesOnlyFromHalfWeight)
{
    RenderObject_Mesh& object = Water();
    ASSERT_TRUE(object.BindTextureAnimation(AnimatedValue(&mValues[0], "water.d3dtx", 22), nullptr));
    ASSERT_TRUE(object.BindTextureAnimation(AnimatedValue(&mValues[1], "water.d3dtx", 23), nullptr));
    RenderObject_Mesh::TextureInstance* water = object.GetTextureInstanceAt(0);
    TestMixer* name = Mixer(water->mAnimated[RenderObject_Mesh::eSlotTextureName]);
    TestMixer* visibility = Mixer(water->mAnimated[RenderObject_Mesh::eSlotVisibility]);
    ASSERT_TRUE(name && visibility);
    // Taken before any update, as the switch overwrites mhCurrentTexture and the loop needs the
    // original to compare with.
    const Handle<Z6Texture> own = water->mhCurrentTexture;
    name->mText = "green.d3dtx";
    visibility->mTruth = false;
    // A name or a truth value cannot be blended, so it switches as a whole. The limit is
    // inclusive: 0.49 keeps the old state, 0.5 takes the new one.
    const struct {
        float mContribution;
        bool mSwitched;
    } steps[] = {{0.4f, false}, {0.49f, false}, {0.5f, true}};
    for (const auto& step : steps) {
        name->mContribution = visibility->mContribution = step.mContribution;
        object.ClearDirty();
        object.UpdateAnimatedTextures();
        EXPECT_EQ(water->mhCurrentTexture == mGreen, step.mSwitched) << step.mContribution;
        EXPECT_EQ(water->mbHidden, step.mSwitched) << step.mContribution;
        EXPECT_EQ(water->mhCurrentTexture == own, !step.mSwitched) << step.mContribution;
    }
    // A name that does not load keeps the texture.
    name->mText = "nothing.d3dtx";
    // The contribution is still 0.5 from the last step, so the name does apply. The texture that
    // stays is the current one, green, not the mesh's original.
    object.UpdateAnimatedTextures();
    EXPECT_EQ(water->mhCurrentTexture, mGreen);
}

TEST_F(RenderObjectMeshAnimationTest, VertexAnimationsBindByNameAndKind)
{
    RenderObject_Mesh& object = Water();
    ASSERT_TRUE(object.BindVertexAnimation(AnimatedValue(&mValues[0], "wave", RenderObject_Mesh::kValueKindPositions),
                                           nullptr));
    ASSERT_TRUE(
        object.BindVertexAnimation(AnimatedValue(&mValues[1], "wave", RenderObject_Mesh::kValueKindNormals), nullptr));
    // Another kind counts as bound but joins nothing; another name binds nothing.
    EXPECT_TRUE(object.BindVertexAnimation(AnimatedValue(&mValues[2], "wave", 70), nullptr));
    EXPECT_FALSE(object.BindVertexAnimation(
        AnimatedValue(&mValues[3], "splash", RenderObject_Mesh::kValueKindPositions), nullptr));
    const RenderObject_Mesh::VertexAnimationInstance& ripple = object.mBaseMeshInstance.mVertexAnimationInstances[0];
    const RenderObject_Mesh::VertexAnimationInstance& wave = object.mBaseMeshInstance.mVertexAnimationInstances[1];
    EXPECT_FALSE(ripple.mpPositionMixer || ripple.mpNormalMixer);
    ASSERT_TRUE(wave.mpPositionMixer && wave.mpNormalMixer);
    EXPECT_EQ(Mixer(wave.mpPositionMixer)->mValues, std::vector<const void*>{&mValues[0]});
    EXPECT_EQ(Mixer(wave.mpNormalMixer)->mValues, std::vector<const void*>{&mValues[1]});
    // The emptied mixer stays in its slot; the next line still reads through it.
    object.RemoveAnimatedValue(&mValues[0]);
    EXPECT_TRUE(Mixer(wave.mpPositionMixer)->mValues.empty());
}

} // namespace

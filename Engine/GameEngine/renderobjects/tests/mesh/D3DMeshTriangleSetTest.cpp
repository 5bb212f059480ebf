/*
 * Pins down the triangle set of a mesh: its stored form, its answers as shader parameters, and
 * what copying does to the things it holds. The stream tests write a set into a memory stream,
 * edit or reuse the bytes and read them into a second set, so a change of layout shows up as a
 * wrong size or as bytes left over. The copy tests watch handle counts, strip block addresses and
 * octree owners before and after. Transforms, the texture cache and the render epoch are shared
 * state reached through the fixture or static calls, not through the set.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "meta/MetaStreamMemory.h"
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/tests/textures/CachedTexture.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/tests/mesh/MeshTestSupport.h"

namespace {

using mesh_test::MeshTest;
using TriangleSet = D3DMesh::TriangleSet;

// Adds the triangle-set helpers to the mesh fixture. Textures go into the fixture's cache, which
// exists only between its SetUp and TearDown.
class D3DMeshTriangleSetTest : public MeshTest {
protected:
    // A texture in the cache, loaded.
    Handle<Z6Texture> LoadedTexture(const char* name) { return texture_test::AddCachedTexture(*mpCache, name); }

    // The set is taken by non-const reference because the same Serialize both reads and writes;
    // the stream decides the direction. A stream made without bytes writes, one made over bytes
    // reads.
    static std::vector<uint8_t> BytesOf(TriangleSet& set)
    {
        MetaStreamMemory out;
        EXPECT_TRUE(set.Serialize(out));
        return out.GetBytes();
    }

    // Writes a string in the stream's form: a four-byte length in the machine's byte order, then
    // the characters without a terminator. "next" therefore takes 4 + 4 = 8 bytes, and an empty
    // string is four zero bytes.
    static void AppendString(std::vector<uint8_t>& bytes, const char* text)
    {
        const uint32_t length = uint32_t(std::strlen(text));
        const auto* size = reinterpret_cast<const uint8_t*>(&length);
        bytes.insert(bytes.end(), size, size + 4);
        bytes.insert(bytes.end(), text, text + length);
    }

    // Strips holding `count` entries in a block of `capacity`.
    static void FillStrips(TriangleSet& set, int count, int capacity)
    {
        // The block is sized before the first Add so that no Add has to grow it; the last check
        // confirms that. A failed assertion here only leaves this helper, and the calling test
        // goes on.
        ASSERT_TRUE(set.mTriStrips.SetCapacity(capacity));
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(set.mTriStrips.Add(uint16_t(100 + i)));
        // The entries are 100, 101, 102 and so on, so a copy can be checked by value as well as by
        // size.
        ASSERT_EQ(set.mTriStrips.GetCapacity(), capacity);
    }
};

// The expected size is spelled out term by term, so adding, removing or resizing a stored member
// must be matched in the sum. As it stands the terms come to 458 bytes.
TEST_F(D3DMeshTriangleSetTest, ADefaultSetStoresItsMembersAndOneEmptyString)
{
    TriangleSet set;
    const std::vector<uint8_t> bytes = BytesOf(set);
    // 3 symbols (a CRC and an empty debug string each), 20 ints, a box, a sphere block, 11 texture
    // handle blocks, 22 bools, the strips block, 12 floats, 5 colours, a
    // Vector2, the bone-name block, the transform block and the legacy string.
    EXPECT_EQ(bytes.size(), 3u * 12 + 20 * 4 + 24 + 20 + 11 * 8 + 22 + 8 + 12 * 4 + 5 * 16 + 8 + 8 + 32 + 4);
    // Guards the iterator arithmetic below, which would step before the start of a shorter buffer.
    ASSERT_GE(bytes.size(), 4u);
    // The record ends with the legacy string; being empty, it is nothing but a zero length.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), std::vector<uint8_t>(4, 0));

    // With the flag set the writer leaves a second empty string, which adds just its four-byte
    // length: 458 becomes 462.
    TriangleSet flagged;
    flagged.mbHasPixelShader_RemoveMe = true;
    EXPECT_EQ(BytesOf(flagged).size(), bytes.size() + 4);
}

// Old files may carry shader names in these string places. The reader has to step over one string,
// or two when the flag is set, or everything stored after the set would be read from the wrong
// offset.
TEST_F(D3DMeshTriangleSetTest, ThePixelShaderFlagConsumesTwoStringsAndKeepsNeither)
{
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        TriangleSet source;
        source.mbHasPixelShader_RemoveMe = flag;
        // A value other than the default shows that the members in front of the strings were
        // really read.
        source.mNumPrimitives = 7;
        std::vector<uint8_t> bytes = BytesOf(source);
        // Drop the empty strings the writer left, to put texts in their place.
        const size_t written = flag ? 8 : 4;
        ASSERT_GE(bytes.size(), written);
        // This works because the strings are the last thing in the record. A member stored after
        // them would make this cut into that member instead.
        bytes.erase(bytes.end() - std::ptrdiff_t(written), bytes.end());
        AppendString(bytes, "vs_legacy");
        if (flag)
            AppendString(bytes, "ps_legacy");
        // Stands for whatever follows the set in a file. Reading one string too few would leave
        // more than its 8 bytes, and reading one too many would eat into them.
        AppendString(bytes, "next");

        TriangleSet read;
        MetaStreamMemory in(bytes.data(), bytes.size());
        ASSERT_TRUE(read.Serialize(in));
        EXPECT_EQ(read.mNumPrimitives, 7);
        EXPECT_EQ(read.mbHasPixelShader_RemoveMe, flag);
        // Only the following record is left.
        EXPECT_EQ(in.GetRemaining(), 8u);
    }
}

// Values that no enumerator covers must survive a round trip unchanged, neither clamped nor
// refused. The same trip checks that a stored octree replaces the one the target already held.
TEST_F(D3DMeshTriangleSetTest, EnumerationsOutsideTheirListsAndOctreesReadBack)
{
    auto cube = FromText(mesh_test::SeedText("cube.txt"));
    ASSERT_GT(cube->mTriangleSets.GetSize(), 0);
    // The copy shares its octree with the cube's own set; only the plain members changed below are
    // its own.
    TriangleSet source = cube->mTriangleSets[0];
    ASSERT_TRUE(source.mbHasOctree && source.mpOctree);
    source.mAlphaMode = 42;
    source.mToonNumShades = -3;
    const std::vector<uint8_t> bytes = BytesOf(source);
    TriangleSet read;
    // This local is a second owner next to the target, so the count is 2 before the read.
    // Afterwards the target must point to a new octree and the count must be back at 1; loading
    // into the old object would change it for its other holders too.
    const std::shared_ptr<Octree_Triangles> held = std::make_shared<Octree_Triangles>();
    read.mpOctree = held;
    MetaStreamMemory in(bytes.data(), bytes.size());
    ASSERT_TRUE(read.Serialize(in));
    // The octree is part of the set's record, so nothing may remain once both have been read.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(read.mAlphaMode, 42);
    EXPECT_EQ(read.mToonNumShades, -3);
    ASSERT_TRUE(read.mpOctree);
    EXPECT_NE(read.mpOctree, held);
    EXPECT_EQ(held.use_count(), 1);
}

// Compares the set with a plain ShaderParams wherever the two defaults differ, such as an outline
// size of 1.5 against 1.0. Getting the base value from the set would mean that its override is no
// longer reached.
TEST_F(D3DMeshTriangleSetTest, AFreshSetAnswersFromItsDefaults)
{
    TriangleSet set;
    ShaderParams base;
    // The calls go through the base class on purpose, as this is the way an override that no
    // longer matches its base signature gets noticed.
    ShaderParams& params = set;
    EXPECT_EQ(params.GetToonOutlineSize(), 1.5f);
    EXPECT_EQ(base.GetToonOutlineSize(), 1.0f);
    EXPECT_EQ(params.GetReceiveShadowIntensity(), -1.0f);
    EXPECT_EQ(base.GetReceiveShadowIntensity(), 1.0f);
    EXPECT_FALSE(params.HasLightMap());
    EXPECT_EQ(params.GetAlphaMode(), 3);
    EXPECT_EQ(params.GetBumpHeight(), 1.0f);
    EXPECT_EQ(params.GetToonOutlineColor(), Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(params.GetToonMaterialColor(), Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(params.GetToonMaxZConstOutlineSize(), 5.0f);
    EXPECT_EQ(params.GetLightingGroup(), Symbol("default"));
    EXPECT_TRUE(params.GetReceiveShadows());
    // Not the set's to answer: the base values.
    EXPECT_EQ(params.GetVectorParamA(), Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(params.GetVectorParamB(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(params.GetColorParam(), Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(params.GetVectorParamC(), Vector3(0.0f, 0.0f, 0.0f));

    // The same reference is asked again after the members change, so the answers must come from
    // the current members and not from values kept at construction.
    set.mBoundingSphere = Sphere(Vector3(1.0f, 2.0f, 3.0f), 4.0f);
    set.mToonSphericalNormals = true;
    set.mToonSphericalNormalBoneName = "head";
    set.mSpecularOnAlpha = 0.25f;
    EXPECT_EQ(params.GetBoundingSphereCenter(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(params.GetBoundingSphereRadius(), 4.0f);
    EXPECT_TRUE(params.HasToonSphericalNormals());
    String bone;
    params.GetToonSphericalNormalBoneName(bone);
    EXPECT_EQ(bone, String("head"));
    EXPECT_EQ(params.GetSpecularOnAlpha(), 0.25f);
}

// The set keeps no matrices of its own: it hands out the device's current ones. The three inputs
// differ from one another, so an accessor returning the wrong transform cannot pass.
TEST_F(D3DMeshTriangleSetTest, TheMatricesAreTheDevicesAsLastSet)
{
    TriangleSet set;
    float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1};
    float projection[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
    RenderDevice::SetWorldTransform(world);
    RenderDevice::SetViewTransform(view);
    RenderDevice::SetProjectionTransform(projection);
    EXPECT_EQ(std::memcmp(set.GetWorldMatrix()->m, world, sizeof(world)), 0);
    EXPECT_EQ(std::memcmp(set.GetViewMatrix()->m, view, sizeof(view)), 0);
    EXPECT_EQ(std::memcmp(set.GetProjectionMatrix()->m, projection, sizeof(projection)), 0);
    // The transforms are static state of the device and would outlive this test, so they are put
    // back to identity. The check after it also proves that a later change is seen through the
    // same set.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    RenderDevice::SetWorldTransform(identity);
    RenderDevice::SetViewTransform(identity);
    RenderDevice::SetProjectionTransform(identity);
    EXPECT_EQ(std::memcmp(set.GetWorldMatrix()->m, identity, sizeof(identity)), 0);
}

// Covers the three states of a texture handle: loaded, named but not in the cache, and empty. The
// last two both answer null, so a caller cannot tell them apart from the getter alone.
TEST_F(D3DMeshTriangleSetTest, TextureAnswersGiveTheObjectOrNull)
{
    TriangleSet set;
    set.mhLightMap = LoadedTexture("light.d3dtx");
    set.mhToonLightQuantized = LoadedTexture("toon.d3dtx");
    // This handle has a name but no texture behind it, so it is not empty and still not usable.
    set.mhBumpMap = Handle<Z6Texture>("missing.d3dtx");
    ShaderParams& params = set;
    EXPECT_NE(params.GetLightMap(), nullptr);
    EXPECT_TRUE(params.HasLightMap());
    EXPECT_EQ(params.GetToonLightQuantizedMap(), set.mhToonLightQuantized.GetObject());
    EXPECT_EQ(params.GetBumpMap(), nullptr);
    EXPECT_EQ(params.GetDiffuseMap(), nullptr);
    EXPECT_FALSE(TriangleSet::IsTextureUsable(set.mhBumpMap));
    EXPECT_FALSE(TriangleSet::IsTextureUsable(set.mhDiffuseMap));
    EXPECT_TRUE(TriangleSet::IsTextureUsable(set.mhLightMap));
}

// Each row switches one condition. A reflectivity of exactly 0.01 fails even with both a map and a
// colour, so the comparison is strict; at 0.02 either the map or the colour is enough, and black
// without a map is not.
TEST_F(D3DMeshTriangleSetTest, SpecularNeedsReflectivityAboveAHundredthAndAMapOrColour)
{
    struct Case {
        float mReflectivity;
        Color mColour;
        bool mMap;
        bool mSpecular;
    };
    // Black has an alpha of 1 and still counts as no colour, so alpha plays no part; blue shows
    // that one channel above zero is sufficient.
    const Color black(0.0f, 0.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 0.5f, 1.0f);
    const Case cases[] = {
        {0.01f, blue, true, false}, {0.02f, black, false, false}, {0.02f, blue, false, true},
        {0.02f, black, true, true}, {0.0f, blue, false, false},
    };
    for (const Case& c : cases) {
        TriangleSet set;
        set.mfReflectivity = c.mReflectivity;
        set.mSpecularColor = c.mColour;
        if (c.mMap)
            set.mhSpecularColorMap = LoadedTexture("specular.d3dtx");
        EXPECT_EQ(set.HasSpecular(), c.mSpecular) << c.mReflectivity << " " << c.mColour.b << " " << c.mMap;
    }
}

// Stamps are what mark a texture as used. TouchTextures covers the detail and environment maps
// here, while the diffuse map must keep its old values.
TEST_F(D3DMeshTriangleSetTest, TouchingStampsTheSecondaryMapsOnly)
{
    TriangleSet set;
    set.mhDetailMap = LoadedTexture("detail.d3dtx");
    set.mhEnvMap = LoadedTexture("env.d3dtx");
    set.mhDiffuseMap = LoadedTexture("diffuse.d3dtx");
    for (HandleObjectInfo* record : {set.mhDetailMap.GetHandleObjectInfo(), set.mhEnvMap.GetHandleObjectInfo(),
                                     set.mhDiffuseMap.GetHandleObjectInfo()}) {
        // Values that a real stamp would not leave behind, so an untouched record can be
        // recognised afterwards.
        record->mLastUseFrame = -5;
        record->mRenderEpoch = 0;
    }
    // Moves the epoch on first, so that a fresh stamp differs from the zero written above.
    ObjCacheMgr::AdvanceRenderEpoch();
    set.TouchTextures();
    for (HandleObjectInfo* record : {set.mhDetailMap.GetHandleObjectInfo(), set.mhEnvMap.GetHandleObjectInfo()}) {
        EXPECT_EQ(record->mLastUseFrame, int32_t(ObjCacheMgr::GetCurrentFrame()));
        EXPECT_EQ(record->mRenderEpoch, ObjCacheMgr::GetRenderEpoch());
    }
    EXPECT_EQ(set.mhDiffuseMap.GetHandleObjectInfo()->mLastUseFrame, -5);
    EXPECT_EQ(set.mhDiffuseMap.GetHandleObjectInfo()->mRenderEpoch, 0u);
}

// A fresh set has no effect in slot 0, and -1 is no slot at all. Both must answer null, so callers
// may pass a slot without checking it first.
TEST_F(D3DMeshTriangleSetTest, GetEffectIsNullForEmptyOrUnknownSlots)
{
    TriangleSet set;
    for (int slot : {-1, 0, 26, 27})
        EXPECT_EQ(set.GetEffect(slot, 0), nullptr) << slot;
}

// Assignment reuses storage when it can. Ten entries fit in blocks of 32 and 16, which stay in
// place with their capacity; a block of 8 is too small and is replaced by one of 16, the source's
// capacity and not its size.
TEST_F(D3DMeshTriangleSetTest, AssignmentKeepsALargeEnoughStripBlockAndReplacesASmallOne)
{
    TriangleSet source;
    FillStrips(source, 10, 16);
    struct Case {
        int mTargetCapacity;
        int mCapacity;
        bool mSameBlock;
    };
    for (const Case& c : {Case{32, 32, true}, Case{8, 16, false}, Case{16, 16, true}}) {
        SCOPED_TRACE(c.mTargetCapacity);
        TriangleSet target;
        FillStrips(target, 3, c.mTargetCapacity);
        // Kept only to compare addresses. After the assignment the block may have been freed, so
        // it must not be read through this pointer.
        const uint16_t* block = target.mTriStrips.mpStorage;
        target = source;
        EXPECT_EQ(target.mTriStrips.GetSize(), 10);
        EXPECT_EQ(target.mTriStrips.GetCapacity(), c.mCapacity);
        EXPECT_EQ(target.mTriStrips.mpStorage == block, c.mSameBlock);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(target.mTriStrips[i], 100 + i);
    }
}

// Assigning a set must release what each handle held and count the new record once. The old effect
// goes from 1 to 0, the new one from 1 to 2, and a copy-constructed set brings it to 3.
TEST_F(D3DMeshTriangleSetTest, AssignmentMovesHandleCountsToTheSourcesRecords)
{
    TriangleSet source;
    source.mhDiffuseMap = LoadedTexture("new.d3dtx");
    HandleObjectInfo effect("Effect_Q0.z6fxb");
    source.mhEffects[7] = &effect;
    source.mEffectFeatures = 0x42;
    source.mVectorParamC = Vector3(1.0f, 2.0f, 3.0f);
    source.mLightingGroup = Symbol("rim");

    TriangleSet target;
    target.mhDiffuseMap = LoadedTexture("old.d3dtx");
    HandleObjectInfo oldEffect("Old_Q0.z6fxb");
    target.mhEffects[7] = &oldEffect;
    HandleObjectInfo* oldTexture = target.mhDiffuseMap.GetHandleObjectInfo();
    HandleObjectInfo* newTexture = source.mhDiffuseMap.GetHandleObjectInfo();
    // The cached textures may have other holders, so their counts are compared by difference; the
    // effect records belong to this test alone and are checked as absolute numbers.
    const int32_t oldTextureCount = oldTexture->mHandleCount;
    const int32_t newTextureCount = newTexture->mHandleCount;
    ASSERT_EQ(oldEffect.mHandleCount, 1);

    target = source;
    EXPECT_EQ(target.mhDiffuseMap.GetHandleObjectInfo(), newTexture);
    EXPECT_EQ(target.mhEffects[7].GetHandleObjectInfo(), &effect);
    EXPECT_EQ(oldTexture->mHandleCount, oldTextureCount - 1);
    EXPECT_EQ(newTexture->mHandleCount, newTextureCount + 1);
    EXPECT_EQ(oldEffect.mHandleCount, 0);
    EXPECT_EQ(effect.mHandleCount, 2);
    EXPECT_EQ(target.mEffectFeatures, 0x42u);
    EXPECT_EQ(target.mVectorParamC, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(target.mLightingGroup, Symbol("rim"));

    TriangleSet copy(source);
    EXPECT_EQ(effect.mHandleCount, 3);
    // The effect record is a local declared after source, so it is destroyed before it. Without
    // these clears, source would still hold a handle to a dead record when its own destructor
    // runs.
    source.mhEffects[7].Clear();
    target.mhEffects[7].Clear();
    copy.mhEffects[7].Clear();
    EXPECT_EQ(effect.mHandleCount, 0);
}

// Each set of the array holds its own octree; growing, inserting and
// removing move them by copy and assignment. Run under the address
// sanitizer, a double delete or a lost octree fails the test.
TEST_F(D3DMeshTriangleSetTest, AnArrayOfSetsMovesItsOctreesWithoutLosingOrFreeingTwice)
{
    // Weak pointers watch the octrees without owning them, so they do not disturb the counts
    // checked below.
    std::vector<std::weak_ptr<Octree_Triangles>> made;
    // The returned set is the only owner of its octree, and its number of primitives tells which
    // set it is after the array has moved things around.
    auto withOctree = [&made](int primitives) {
        TriangleSet set;
        set.mNumPrimitives = primitives;
        set.mbHasOctree = true;
        set.mpOctree = std::make_shared<Octree_Triangles>();
        made.push_back(set.mpOctree);
        return set;
    };
    {
        DCArray<TriangleSet> sets;
        for (int i = 0; i < 25; ++i) // past the first two capacities
            ASSERT_TRUE(sets.Add(withOctree(i)));
        EXPECT_GE(sets.GetCapacity(), 25);
        // This local stays alive next to the array's copy, so its octree has two owners while the
        // others have one.
        const TriangleSet inserted = withOctree(100);
        sets.InsertElement(3, nullptr, &inserted, nullptr);
        ASSERT_EQ(sets.GetSize(), 26);
        EXPECT_EQ(sets[3].mNumPrimitives, 100);
        EXPECT_EQ(sets[3].mpOctree, inserted.mpOctree);
        // The set formerly at index 3 must have moved up by one, still carrying its own number.
        EXPECT_EQ(sets[4].mNumPrimitives, 3);
        for (int i = 0; i < 26; ++i)
            EXPECT_TRUE(sets[i].mpOctree) << i;
        // Index 10 holds the set numbered 9 since the insertion. This extra reference outlives the
        // removal and lets its effect on the count be read.
        const std::shared_ptr<Octree_Triangles> removed = sets[10].mpOctree;
        sets.RemoveElement(10);
        sets.RemoveElement(0);
        ASSERT_EQ(sets.GetSize(), 24);
        // The removed set's octree is held by nobody else now.
        EXPECT_EQ(removed.use_count(), 1);
        // The set numbered 0 was still at index 0, as the insertion came after it. Its octree must
        // die with the removal and not linger in the slot left free at the array's end.
        EXPECT_TRUE(made[0].expired());
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(sets[i].mpOctree.use_count(), sets[i].mNumPrimitives == 100 ? 2 : 1) << i;
        // A capacity below the size cuts the array: of the 24 sets only five stay, and the other
        // 19 must give up their octrees.
        ASSERT_TRUE(sets.SetCapacity(5));
        EXPECT_EQ(sets.GetSize(), 5);
    }
    // The array and both locals that held octrees ended with the block above, so any octree alive
    // here has leaked.
    for (const auto& octree : made)
        EXPECT_TRUE(octree.expired());
}

} // namespace

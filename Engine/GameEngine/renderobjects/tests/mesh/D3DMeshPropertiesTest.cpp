/*
 * Reads a cube mesh through the fixture and checks the property set the read leaves in the object
 * cache. A first read fills the set with start values, while a second read of the same name must
 * adopt it with its edits. The other tests call the key builders directly, with no mesh read.
 */
#include <gtest/gtest.h>

#include "renderobjects/mesh/BlendMode.h"
#include "renderobjects/tests/mesh/MeshTestSupport.h"

namespace {

using mesh_test::MeshTest;
using mesh_test::SeedText;

class D3DMeshPropertiesTest : public MeshTest {
protected:
    // The mesh is a local here and is gone on return, so the tests work on the set that the
    // cache's record points to. A missing record gives null, which each caller asserts against
    // first.
    PropertySet* CubeProperties()
    {
        auto cube = ReadPayload(PayloadOf(*FromText(SeedText("cube.txt"), "cube.d3dmesh")));
        EXPECT_TRUE(cube) << mCapture.Text();
        HandleObjectInfo* record = mpCache->FindObject("\"cube.d3dmesh\" Mesh Properties");
        return record ? static_cast<PropertySet*>(record->mpObject) : nullptr;
    }
};

TEST_F(D3DMeshPropertiesTest, TheSetIsNamedAfterTheMeshAndHoldsItsKeys)
{
    PropertySet* set = CubeProperties();
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->mPropertyFlags.Test(PropertySet::eRunTimeSet));
    // The mesh's key drops the extension; so do the textures' keys.
    bool visible = false;
    ASSERT_TRUE(set->GetKeyValue<bool>(Symbol("Mesh cube - Visible"), visible, 1));
    EXPECT_TRUE(visible);
    float alpha = 0.0f;
    ASSERT_TRUE(set->GetKeyValue<float>(Symbol("crate - Alpha"), alpha, 1));
    EXPECT_EQ(alpha, 1.0f);
    BlendMode mode;
    // Starts away from the expected -1, so the value must come from the set.
    mode.mVal = 5;
    ASSERT_TRUE(set->GetKeyValue<BlendMode>(Symbol("lid - Alpha Mode"), mode, 1));
    EXPECT_EQ(mode.mVal, -1);
    // The mesh's key and 23 for each of its two diffuse textures.
    EXPECT_EQ(set->GetNumKeys(false), 1 + 2 * 23);
}

TEST_F(D3DMeshPropertiesTest, ASecondMeshOfTheNameTakesTheSetAsItStands)
{
    PropertySet* set = CubeProperties();
    ASSERT_NE(set, nullptr);
    // The start value is true, so false surviving the second read tells a reused set from a
    // refilled one.
    set->SetKeyValue(Symbol("Mesh cube - Visible"), false, true);
    const int keys = set->GetNumKeys(false);
    auto second = ReadPayload(PayloadOf(*FromText(SeedText("cube.txt"), "cube.d3dmesh")));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->mhMeshProperties.GetObject(), set);
    EXPECT_EQ(set->GetNumKeys(false), keys);
    bool visible = true;
    ASSERT_TRUE(set->GetKeyValue<bool>(second->MakeKey("Visible"), visible, 1));
    EXPECT_FALSE(visible);
}

TEST_F(D3DMeshPropertiesTest, EachTextureKindAddsItsKeys)
{
    const struct {
        int mKind;
        int mKeys;
    } cases[] = {{0, 23}, {4, 15}, {2, 2}, {5, 2}, {3, 1}, {6, 1}, {7, 1}};
    D3DMesh::Texture texture;
    texture.mBaseNameSymbol = Symbol("rock");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mKind);
        // A new set for each kind keeps the counts from adding up.
        PropertySet set;
        texture.CreateProperties(set, c.mKind);
        EXPECT_EQ(set.GetNumKeys(false), c.mKeys);
        EXPECT_TRUE(set.ExistKey(Symbol("rock - Texture"), false));
    }
    EXPECT_EQ(texture.MakeKey("Alpha"), Symbol("rock - Alpha"));
}

TEST_F(D3DMeshPropertiesTest, TheKeyPrefixDropsOnlyTheExtension)
{
    EXPECT_EQ(D3DMesh::KeyPrefixFor("crate_big.d3dmesh"), Symbol("Mesh crate_big"));
    // A name without an extension is kept whole.
    EXPECT_EQ(D3DMesh::KeyPrefixFor("noext"), Symbol("Mesh noext"));
    EXPECT_EQ(D3DMesh::MeshPropertiesName("a.d3dmesh"), String("\"a.d3dmesh\" Mesh Properties"));
}

} // namespace

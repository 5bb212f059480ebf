#include <gtest/gtest.h>

#include "render/shadows/ShadowCaster.h"
#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "scene/agents/Agent.h"

namespace {

using meshobject_test::MeshObjectTest;
using meshobject_test::TestMixers;
using meshobject_test::TestSkeleton;

class RenderObjectMeshSubmitTest : public MeshObjectTest {};

TEST_F(RenderObjectMeshSubmitTest, TheObjectIsItsOwnShadowCaster)
{
    RenderObject_Mesh& object = NewMeshObject();
    ShadowCaster* caster = static_cast<RenderObjectInterface&>(object).GetShadowCaster();
    ASSERT_EQ(caster, static_cast<ShadowCaster*>(&object));
    EXPECT_FALSE(caster->CastsShadows());
    EXPECT_EQ(caster->GetAlphaStreamValue(), -1.0f);
    SetKey(*mAgent, "Cast Shadow", true);
    SetKey(*mAgent, "Render Constant Alpha", 0.25f);
    EXPECT_TRUE(caster->CastsShadows());
    EXPECT_EQ(caster->GetAlphaStreamValue(), 0.25f);

    object.mBoundingSphere = Sphere(Vector3(1.0f, 2.0f, 3.0f), 4.0f);
    const Sphere sphere = caster->GetLocalBoundingSphere();
    EXPECT_EQ(sphere.mCenter, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(sphere.mRadius, 4.0f);
}

TEST_F(RenderObjectMeshSubmitTest, LightGroupNamesFollowTheMapOrder)
{
    RenderObject_Mesh& object = NewMeshObject();
    Map<Symbol, Symbol> groups;
    groups[Symbol("water")] = Symbol("pool");
    groups[Symbol("wall")] = Symbol("room");
    SetKey(*mAgent, "Render Lighting Groups", groups);
    ShadowCaster& caster = object;
    ASSERT_EQ(caster.GetLightGroupNameCount(), 2);
    int i = 0;
    for (const auto& [texture, group] : groups)
        EXPECT_EQ(caster.GetLightGroupName(i++), group) << texture.mCrc64;
    EXPECT_EQ(caster.GetLightGroupName(2), Symbol());
    EXPECT_EQ(caster.GetLightGroupName(-1), Symbol());
}

TEST_F(RenderObjectMeshSubmitTest, TheSkeletonIsTheOwnOrTheSharedAgents)
{
    RenderObject_Mesh& object = NewMeshObject("hat");
    EXPECT_EQ(object.GetSkeletonInstance(), nullptr) << "the stand-in knows no skeleton";

    TestMixers playback;
    TestSkeleton own;
    TestSkeleton shared;
    Ptr<Agent> body = MakeModuleAgent(*mAgent->GetScene(), "body", {AgentModules::eRenderable});
    playback.mSkeletons[mAgent.get()] = &own;
    playback.mSkeletons[body.get()] = &shared;
    const struct {
        const char* mShare;
        SkinningSkeleton* mExpected;
    } cases[] = {
        {"", &own},
        {"body", &shared},
        {"nobody", nullptr},
        {"", &own},
    };
    for (const auto& c : cases) {
        SetKey(*mAgent, "Render Share Skeleton With Agent", String(c.mShare));
        EXPECT_EQ(object.GetSkeletonInstance(), c.mExpected) << '"' << c.mShare << '"';
    }
}

} // namespace

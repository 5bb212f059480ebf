#include <gtest/gtest.h>

#include "render/aftereffects/AfterEffect.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "scene/nodes/Node.h"
#include "scene/tests/NeutralCamera.h"

namespace {

using meshobject_test::MeshObjectTest;

// A camera at mPosition looking down -z: a unit of x or y at a depth of one
// unit moves half the screen.
class LookingDownZ : public scene_test::NeutralCamera {
public:
    Vector3 WorldToScreen(const Vector3& world) override
    {
        const float depth = mPosition.z - world.z;
        return Vector3(0.5f + 0.5f * (world.x - mPosition.x) / depth, 0.5f - 0.5f * (world.y - mPosition.y) / depth,
                       depth);
    }
    Vector3 mPosition{0.0f, 1.0f, 10.0f};
};

class RenderObjectMeshExtentsTest : public MeshObjectTest {
protected:
    void SetUp() override
    {
        MeshObjectTest::SetUp();
        RenderDevice::SetForcedAspect(true, 16.0f / 9.0f);
        ViewportRect viewport;
        viewport.width = 640;
        viewport.height = 320;
        viewport.maxZ = 1.0f;
        RenderDevice::SetViewport(viewport);
    }
    void TearDown() override
    {
        RenderDevice::SetForcedAspect(false, 16.0f / 9.0f);
        MeshObjectTest::TearDown();
    }

    // The mesh object of a selectable agent with extents, in a scene seen by mCamera.
    RenderObject_Mesh& Selectable()
    {
        RenderObject_Mesh& object = NewMeshObject();
        mpModule = static_cast<AfterEffect*>(GetMetaClassDescription<AfterEffect>()->New());
        mpModule->SetSelectable(true);
        mAgent->GetNode()->AddObjData<AfterEffect>(Symbol(), mpModule);
        SetKey(*mAgent, "Extents Min", Vector3(-1.0f, 0.0f, -1.0f));
        SetKey(*mAgent, "Extents Max", Vector3(1.0f, 2.0f, 1.0f));
        mAgent->GetScene()->mActiveCamera = &mCamera;
        return object;
    }

    LookingDownZ mCamera;
    AfterEffect* mpModule = nullptr;
};

TEST_F(RenderObjectMeshExtentsTest, ABoxInFrontOfTheCameraDimsAndOneBehindItDoesNot)
{
    RenderObject_Mesh& object = Selectable();
    EXPECT_TRUE(object.GetScreenExtents());
    // The near face at depth 9 and the far one at 11 span the box.
    mCamera.mPosition = Vector3(0.0f, 1.0f, 0.5f);
    EXPECT_FALSE(object.GetScreenExtents());
    mCamera.mPosition = Vector3(0.0f, 1.0f, 1.0f);
    EXPECT_FALSE(object.GetScreenExtents());
    // A box narrower than a pixel draws nothing.
    mCamera.mPosition = Vector3(0.0f, 1.0f, 10.0f);
    SetKey(*mAgent, "Extents Max", Vector3(-0.999f, 2.0f, -1.0f));
    EXPECT_FALSE(object.GetScreenExtents());
}

TEST_F(RenderObjectMeshExtentsTest, WithoutSelectionKeysOrCameraNothingIsDimmed)
{
    RenderObject_Mesh& object = Selectable();
    mpModule->SetSelectable(false);
    EXPECT_FALSE(object.GetScreenExtents());
    mpModule->SetSelectable(true);
    ASSERT_TRUE(object.GetScreenExtents());
    mAgent->GetScene()->mActiveCamera = nullptr;
    EXPECT_FALSE(object.GetScreenExtents());
    mAgent->GetScene()->mActiveCamera = &mCamera;
    mAgent->GetAgentProps()->RemoveKey(Symbol("Extents Min"));
    EXPECT_FALSE(object.GetScreenExtents());

    const RenderObject_Mesh bare;
    EXPECT_FALSE(const_cast<RenderObject_Mesh&>(bare).GetScreenExtents());
}

// A corner a hair in front of the eye lands millions of screens away: the
// rectangle stops far off the screen rather than overflowing the integers.
TEST_F(RenderObjectMeshExtentsTest, ACornerAlmostAtTheEyeGivesABoundedRectangle)
{
    RenderObject_Mesh& object = Selectable();
    SetKey(*mAgent, "Extents Min", Vector3(-1000.0f, -1000.0f, -1.0f));
    SetKey(*mAgent, "Extents Max", Vector3(1000.0f, 1000.0f, 1.0f));
    mCamera.mPosition = Vector3(0.0f, 1.0f, 1.0000001f);
    EXPECT_TRUE(object.GetScreenExtents());
}

} // namespace

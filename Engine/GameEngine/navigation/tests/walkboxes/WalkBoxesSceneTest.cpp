#include <string>

#include "Authoring/SceneText.h"
#include "Authoring/WalkBoxesText.h"
#include "meta/MetaStream.h"
#include "navigation/tests/cameras/CameraTestSupport.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "resource/Handle.h"
#include "scene/Scene.h"

namespace walkboxes_test {
namespace {

using WalkBoxesSceneTest = camera_test::CameraTest;

// A scene file made from the scene tool's description whose own agent's
// record names a walk-box file: the record's value is a handle of the real
// type, and the scene takes the walk boxes it names, loaded and locked.
TEST_F(WalkBoxesSceneTest, ASceneWhoseRecordNamesAWalkBoxFileGetsIt)
{
    WalkBoxes boxes;
    std::string error;
    ASSERT_TRUE(BuildWalkBoxesFromText("v 0 0 0\nv 1 0 0\nv 1 0 1\ntri 0 1 2\n", boxes, error)) << error;
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("street.wbox"), &boxes, GetMetaClassDescription<WalkBoxes>()));
    Scene described;
    ASSERT_TRUE(BuildSceneFromText("name street.scene\nagent street.scene\n"
                                   "key Handle<WalkBoxes> street.wbox Walk Boxes\n",
                                   described, error))
        << error;
    ASSERT_TRUE(WriteSceneFile(described, FolderFile("street.scene")));

    const Handle<Scene> stored(String("street.scene"));
    Scene* scene = stored.GetObject();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->mAgentList.GetHead(), nullptr);
    Handle<WalkBoxes> named;
    ASSERT_TRUE(
        scene->mAgentList.GetHead()->mAgentSceneProps.GetKeyValue<Handle<WalkBoxes>>(Symbol("Walk Boxes"), named, 1));
    EXPECT_EQ(named.GetObjectName(), String("street.wbox"));

    // What the scene module's key callback does with the value.
    scene->SetWalkBoxes(named);
    const WalkBoxes* held = scene->mhWalkBoxes.GetObject();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->mName, String("street.wbox"));
    EXPECT_EQ(held->mTris.GetSize(), 1);
    EXPECT_EQ(scene->mhWalkBoxes.GetHandleObjectInfo(), named.GetHandleObjectInfo());
    EXPECT_EQ(named.GetHandleObjectInfo()->mLockCount, 1);
}

} // namespace
} // namespace walkboxes_test

/*
 * Follows a walk-box file name from a scene description to the loaded mesh that the scene holds.
 * The meshes, the module properties and the scene file are written first, because later steps find
 * them by name. The scene is then loaded through a handle and initialized, and the agent of its
 * own record is used to swap one mesh for the other. Triangle counts and lock counts show which
 * mesh is in use.
 */
#include <string>

#include "Authoring/SceneText.h"
#include "Authoring/WalkBoxesText.h"
#include "meta/MetaStream.h"
#include "navigation/tests/cameras/CameraTestSupport.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "resource/Handle.h"
#include "scene/modules/AgentModules.h"
#include "scene/modules/SceneInstData.h"
#include "scene/Scene.h"

namespace walkboxes_test {
namespace {

class WalkBoxesSceneTest : public camera_test::CameraTest {
protected:
    // A failed ASSERT leaves only this helper, so the calling test carries on after it.
    void WriteWalkBoxes(const char* name, const std::string& text)
    {
        WalkBoxes boxes;
        std::string error;
        ASSERT_TRUE(BuildWalkBoxesFromText(text, boxes, error)) << error;
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &boxes, GetMetaClassDescription<WalkBoxes>()));
    }
};

// A scene file made from the scene tool's description whose own agent
// inherits the scene module and names a walk-box file: opening the scene
// attaches the module, whose key callback hands the scene the walk boxes,
// loaded and locked. Setting the key later replaces them.
TEST_F(WalkBoxesSceneTest, ASceneWhoseRecordNamesAWalkBoxFileGetsIt)
{
    WriteWalkBoxes("street.wbox", "v 0 0 0\nv 1 0 0\nv 1 0 1\ntri 0 1 2\n");
    WriteWalkBoxes("alley.wbox", "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\ntri 0 1 2\ntri 0 2 3\n");
    PropertySet sceneModule;
    // The agent's parent line names this file, so it has to exist before the scene is initialized.
    ASSERT_TRUE(AgentModules::WriteModuleProps("module_scene.prop", sceneModule));
    Scene described;
    std::string error;
    ASSERT_TRUE(BuildSceneFromText("name street.scene\nagent street.scene\nparent module_scene.prop\n"
                                   "key Handle<WalkBoxes> street.wbox Walk Boxes\n",
                                   described, error))
        << error;
    ASSERT_TRUE(WriteSceneFile(described, FolderFile("street.scene")));

    const Handle<Scene> stored(String("street.scene"));
    Scene* scene = stored.GetObject();
    ASSERT_NE(scene, nullptr);
    // Loading alone leaves the handle empty; it is filled only once Initialize has run.
    EXPECT_EQ(scene->mhWalkBoxes.GetHandleObjectInfo(), nullptr);
    scene->Initialize();
    Scene::AgentInfo* record = scene->FindAgentInfo(Symbol("street.scene"));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->mpAgent);
    Agent& own = *record->mpAgent;
    ASSERT_NE(own.GetNode()->GetObjData<SceneInstData>(Symbol(), false), nullptr);

    const WalkBoxes* held = scene->mhWalkBoxes.GetObject();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->mName, String("street.wbox"));
    EXPECT_EQ(held->mTris.GetSize(), 1);
    // Kept from before the swap, since the scene's handle no longer leads to this entry afterwards
    // and its lock count is checked again at the end.
    HandleObjectInfo* street = scene->mhWalkBoxes.GetHandleObjectInfo();
    EXPECT_EQ(street->mLockCount, 1);

    SetKey(own, "Walk Boxes", Handle<WalkBoxes>(String("alley.wbox")));
    held = scene->mhWalkBoxes.GetObject();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->mName, String("alley.wbox"));
    EXPECT_EQ(held->mTris.GetSize(), 2);
    EXPECT_EQ(scene->mhWalkBoxes.GetHandleObjectInfo()->mLockCount, 1);
    // The swap must release the old lock as well as take the new one, or the replaced mesh would
    // stay locked.
    EXPECT_EQ(street->mLockCount, 0);
}

} // namespace
} // namespace walkboxes_test

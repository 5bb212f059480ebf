#pragma once

#include <gtest/gtest.h>

#include <string>

#include "animation/skeleton/SkeletonInstance.h"
#include "Authoring/SkeletonText.h"
#include "filesys/DirectoryPosix.h"
#include "Install/EngineInstall.h"
#include "meta/MetaStream.h"
#include "scene/modules/AgentModules.h"
#include "scene/tests/AgentTestSupport.h"

namespace animation_test {

// Agents set up with animation playback installed: "module_skeleton.prop"
// (an empty set) among the module files, and "body.skl", written from the
// text lines SkeletonText gives by the engine's writer as the skeleton tool
// writes it.
class SkeletonAgentTest : public scene_test::AgentTest {
protected:
    // The skeleton "body.skl" describes.
    virtual std::string SkeletonText() const
    {
        return "joint root\njoint spine root\npos 0 2 0\njoint arm spine\npos 1 0 0\n";
    }

    void SetUp() override
    {
        AgentTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eAnimation>();
        InstallAnimation();
        PropertySet schema;
        ASSERT_TRUE(AgentModules::WriteModuleProps("module_skeleton.prop", schema));
        mpModules = new DirectoryPosix;
        mpModules->Init(EnginePath(mDir / "Properties/Modules"), false, 0);
        mFileSys.AddDirectory(mpModules, false);
        AgentModules::InitializeModuleKeys();

        Skeleton body;
        std::string error;
        ASSERT_TRUE(BuildSkeletonFromText(SkeletonText(), body, error)) << error;
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("body.skl"), &body, GetMetaClassDescription<Skeleton>()));
        mCapture.Clear();
    }

    void TearDown() override
    {
        AgentTest::TearDown();
        UninstallAnimation();
        mFileSys.RemoveDirectory(mpModules);
        delete mpModules;
    }

    // A set-up agent whose set inherits the module (or not) and sets the key
    // by `setKey`.
    template <class SetKey>
    Ptr<Agent> MakeBody(Scene& scene, const std::string& name, bool module, SetKey setKey)
    {
        std::vector<Handle<PropertySet>> parents;
        if (module)
            parents.push_back(AgentModules::GetHandle(AgentModules::eSkeleton));
        PropertySet& set = NewSceneSet(name, parents);
        setKey(set);
        return MakeAgent(scene, name, &set);
    }

    // An agent with the module and "body.skl".
    Ptr<Agent> MakeBody(Scene& scene, const std::string& name)
    {
        return MakeBody(scene, name, true, [](PropertySet& set) {
            set.SetKeyValue(Symbol("Skeleton File"), Handle<Skeleton>(String("body.skl")), true);
        });
    }

    DirectoryPosix* mpModules = nullptr;
};

} // namespace animation_test

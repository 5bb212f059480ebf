#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "resource/ObjCacheMgr.h"
#include "scene/requests/SceneRequests.h"
#include "scene/requests/SceneScriptCalls.h"
#include "scene/Scene.h"
#include "shell/GameEngine.h"
#include "shell/seams/SceneSeam.h"
#include "shell/testing/RecordingSeams.h"
#include "support/ConsoleCapture.h"

namespace scene_test {

using Calls = std::vector<std::string>;
using Line = velmora_test::ConsoleLine;
using Lines = std::vector<velmora_test::ConsoleLine>;

// Logs the pipeline's calls into scripts beside the seams' calls, and
// answers from its fields; installed for its lifetime.
class RecordingSceneScripts : public SceneScriptCalls {
public:
    explicit RecordingSceneScripts(SeamRecorder& log) : mLog(log) {}

    bool HasState() override
    {
        mLog.Note("ScriptManager::GetState");
        return mbHasState;
    }
    void CollectGarbage() override { mLog.Note("ScriptManager::CollectGarbage", 1); }
    void ExecuteCommand(const String& text) override { mLog.Note("ScriptManager::ExecuteCommand", text); }
    bool FunctionExists(const String& name) override
    {
        mLog.Note("ScriptManager::FunctionExists", name);
        return mFunctions.count(name.ToStdString()) != 0;
    }
    void CallFunctionWithScene(const String& name, Scene& scene) override
    {
        mLog.Note("ScriptManager::CallFunctionWithObjects", name, scene.GetName());
    }
    void CallFunctionWithText(const String& name, const String& text) override
    {
        mLog.Note("ScriptManager::CallReferenceWithString", name, text);
    }
    void CallFunctionWithAgents(const String& name, Agent* first, Agent* second) override
    {
        if (second)
            mLog.Note("ScriptManager::CallFunctionWithObjects", name, first->GetName(), second->GetName());
        else
            mLog.Note("ScriptManager::CallFunctionWithObjects", name, first->GetName());
    }
    void ExecuteFunction(const String& name) override { mLog.Note("ScriptManager::ExecuteFunction", name); }

    bool mbHasState = true;
    std::set<std::string> mFunctions;

private:
    SeamRecorder& mLog;
    ScopedSwap<SceneScriptCalls> mInstall{this};
};

// The scenes' types and own seams (InstallScene) for its lifetime, in place
// of the recorder; the seams installed before come back after.
struct ScopedSceneSeams {
    ScopedSceneSeams()
    {
        RegisterEngineTypes<EngineLibrary::eScene>();
        InstallScene();
    }
    ~ScopedSceneSeams() { UninstallScene(); }
    ScopedSceneSeams(const ScopedSceneSeams&) = delete;
    ScopedSceneSeams& operator=(const ScopedSceneSeams&) = delete;
};

// An engine object whose cache holds the scenes a test makes, over a
// mounted temporary folder; every seam's calls are recorded into one log;
// the console is captured. Each test leaves no live scene and no queued
// request behind.
class SceneTestBase : public MountedFolderTest {
protected:
    void SetUp() override
    {
        MountFolder();
        mpEngine = std::make_unique<GameEngine>();
        mCapture.Clear();
    }

    void TearDown() override
    {
        mSeams.mLog.mOnCall = nullptr;
        Scene::RemoveAll();
        EXPECT_TRUE(Scene::GetSceneList().IsEmpty());
        ClearPendingSceneRequests();
        PropertySet::UpdateAllPendingCallbacks();
        mpEngine.reset();
        UnmountFolder();
    }

    ObjCacheMgr& Cache() { return mpEngine->mObjCache; }

    // A loaded scene in the cache under its name; the cache owns it.
    Scene& NewScene(const char* name, int priority = 0)
    {
        auto* scene = static_cast<Scene*>(GetMetaClassDescription<Scene>()->New());
        scene->SetName(name);
        scene->mRenderPriority = priority;
        Cache().AddObject<Scene>(name, scene);
        return *scene;
    }

    // Makes `from` reference `to` as a loaded file does: no checks, no
    // agents made.
    static void ReferenceAsLoaded(Scene& from, Scene& to)
    {
        from.mReferencedScenes.Add(HandleLock<Scene>(to.GetHandle()));
    }

    // A property set in the cache under its name; the cache owns it.
    PropertySet& NewSet(const char* name)
    {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        Cache().AddObject<PropertySet>(name, set);
        return *set;
    }

    // The names of the live scenes, in list order.
    static std::vector<std::string> LiveSceneNames()
    {
        std::vector<std::string> names;
        for (Scene* scene = Scene::GetSceneList().GetHead(); scene; scene = Scene::SceneList::Next(scene))
            names.push_back(scene->GetName().ToStdString());
        return names;
    }

    // The names of the scene's records, in list order.
    static std::vector<std::string> RecordNames(const Scene& scene)
    {
        std::vector<std::string> names;
        for (Scene::AgentInfo* record = scene.GetAgentList().GetHead(); record;
             record = LinkedList<Scene::AgentInfo, 0>::Next(record))
            names.push_back(record->mAgentName.ToStdString());
        return names;
    }

    Lines CapturedLines() const { return mCapture.Lines(); }

    EngineInstallWithTypes<EngineLibrary::eScene> mEngineInstall;
    velmora_test::ConsoleCapture mCapture;
    RecordingSeams mSeams;
    std::unique_ptr<GameEngine> mpEngine;
};

// The same with the pipeline's calls into scripts recorded in the seams' log
// instead of made.
class SceneTest : public SceneTestBase {
protected:
    RecordingSceneScripts mScripts{mSeams.mLog};
};

} // namespace scene_test

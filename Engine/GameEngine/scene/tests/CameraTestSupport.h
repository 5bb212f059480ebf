#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/render/RenderObjectInterface.h"
#include "scene/requests/SceneScriptCalls.h"
#include "scene/Scene.h"
#include "scene/seams/Camera.h"
#include "scene/seams/CameraSeam.h"
#include "scene/seams/MeshSeam.h"

namespace scene_test {

// A camera as the cameras' subsystem will hang it on an agent: it knows its
// agent, and its view holds what the test says.
class FakeCamera : public Camera {
public:
    explicit FakeCamera(Agent* agent) : mAgent(agent) {}

    Ptr<Agent> GetAgent() override { return Ptr<Agent>(mAgent.get()); }
    bool IsBoundingBoxVisible(const BoundingBox& box, const Transform&, const Vector3&) override
    {
        mAskedBoxes.push_back(box);
        return mVisibleBoxes-- > 0;
    }

    WeakPointer<Agent> mAgent;
    // How many of the next visibility questions are answered yes.
    int mVisibleBoxes = 1000;
    std::vector<BoundingBox> mAskedBoxes;
};

// The cameras and meshes of agents, owned here; a camera can be destroyed
// while scenes still list it.
class FakeCameras : public CameraSeam, public MeshSeam {
public:
    FakeCamera* Give(Agent& agent)
    {
        auto camera = std::make_unique<FakeCamera>(&agent);
        FakeCamera* raw = camera.get();
        mCameras[&agent] = std::move(camera);
        return raw;
    }
    void Destroy(Agent& agent) { mCameras.erase(&agent); }

    Camera* ObjOwnerGetCamera(Agent& agent) override
    {
        auto it = mCameras.find(&agent);
        return it == mCameras.end() ? nullptr : it->second.get();
    }
    bool RenderObject_MeshGetMeshBoundingBox(Agent& agent, BoundingBox& out) override
    {
        auto it = mMeshes.find(&agent);
        if (it == mMeshes.end())
            return false;
        out = it->second;
        return true;
    }

    std::map<Agent*, std::unique_ptr<FakeCamera>> mCameras;
    std::map<Agent*, BoundingBox> mMeshes;

private:
    ScopedSeam<CameraSeam> mCameraSeam{this};
    ScopedSeam<MeshSeam> mMeshSeam{this};
};

// The camera-change calls into scripts, logged as "Name(agent)".
class CameraScripts : public SceneScriptCalls {
public:
    bool HasState() override { return mbHasState; }
    void CallGlobalWithText(const String& name, const String& text) override
    {
        mCalls.push_back(name.ToStdString() + "(" + text.ToStdString() + ")");
    }

    bool mbHasState = true;
    std::vector<std::string> mCalls;

private:
    ScopedSeam<SceneScriptCalls> mInstall{this};
};

// A render object that counts the change bits it is sent.
class DirtyCounter : public RenderObjectInterface {
public:
    explicit DirtyCounter(Scene& scene) : mScene(scene) { scene.AddRenderObject(this); }
    ~DirtyCounter() override { mScene.RemoveRenderObject(this); }
    void PrepareToRender() override {}
    void SubmitToRenderLists(const RenderSubmitContext&) override {}
    void SetDirty(uint32_t bits) override { mBits.push_back(bits); }

    std::vector<uint32_t> mBits;

private:
    Scene& mScene;
};

} // namespace scene_test

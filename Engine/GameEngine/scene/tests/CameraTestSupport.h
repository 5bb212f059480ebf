#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/math/Vector2.h"
#include "scene/cameras/Camera.h"
#include "scene/nodes/Node.h"
#include "scene/render/RenderObjectInterface.h"
#include "scene/requests/SceneScriptCalls.h"
#include "scene/Scene.h"
#include "scene/seams/RenderObjectsSeam.h"
#include "scene/tests/NeutralCamera.h"

namespace scene_test {

// A camera as the cameras' subsystem will hang it on an agent: it knows its
// agent, and its view holds what the test says.
class LayerCamera : public NeutralCamera {
public:
    explicit LayerCamera(Agent* agent) : mAgent(agent) {}

    Ptr<Agent> GetAgent() const override { return Ptr<Agent>(mAgent.get()); }
    Vector2 WindowToViewport(float x, float y) override { return Vector2(x, y); }
    Vector3 ScreenToWorld(float, float) override { return Vector3(0.0f, 0.0f, 1.0f); }
    void SetFOV(float) override {}
    void SetOrthographic(bool) override {}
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

// Cameras hung on agents' root nodes the way the cameras' subsystem hangs
// them (a camera can be destroyed while scenes still list it), and the
// meshes of agents.
class FakeCameras : public RenderObjectsSeam {
public:
    LayerCamera* Give(Agent& agent)
    {
        auto* camera = new LayerCamera(&agent);
        agent.GetNode()->AddObjData<Camera>(Symbol(), camera);
        return camera;
    }
    static void Destroy(Agent& agent) { agent.GetNode()->RemoveObjData<Camera>(Symbol()); }

    bool RenderObject_MeshGetMeshBoundingBox(Agent& agent, BoundingBox& out) override
    {
        auto it = mMeshes.find(&agent);
        if (it == mMeshes.end())
            return false;
        out = it->second;
        return true;
    }

    std::map<Agent*, BoundingBox> mMeshes;

private:
    ScopedSeam<RenderObjectsSeam> mMeshSeam{this};
};

// The camera-change calls into scripts, logged as "Name(agent)".
class CameraScripts : public SceneScriptCalls {
public:
    bool HasState() override { return mbHasState; }
    void CallGlobalWithText(const String& name, const String& text) override
    {
        mCalls.push_back(name.ToStdString() + "(" + text.ToStdString() + ")");
        if (mOnCall)
            mOnCall(mCalls.back());
    }

    bool mbHasState = true;
    std::vector<std::string> mCalls;
    // Runs after each call is logged, as a script would.
    std::function<void(const std::string&)> mOnCall;

private:
    ScopedSwap<SceneScriptCalls> mInstall{this};
};

// A render object that counts the change bits it is sent.
class DirtyCounter : public RenderObjectInterface {
public:
    explicit DirtyCounter(Scene& scene) : mScene(scene) { scene.AddRenderObject(this); }
    ~DirtyCounter() override { mScene.RemoveRenderObject(this); }
    void SubmitToRenderLists(const RenderSubmitContext&) override {}
    uint32_t SetDirty(uint32_t bits) override
    {
        mBits.push_back(bits);
        return RenderObjectInterface::SetDirty(bits);
    }

    std::vector<uint32_t> mBits;

private:
    Scene& mScene;
};

} // namespace scene_test

/*
 * Test doubles that write what a scene does to them into a log owned by the test. Objects and
 * viewports can share one log, so its order shows how their steps interleave. Join enters a scene
 * and the destructor leaves it again, so both the scene and the log must outlive the object.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scene/render/RenderObjectInterface.h"
#include "scene/render/SceneViewportObject.h"
#include "scene/Scene.h"

namespace scene_test {

// Logs every step the scene runs on it.
class LoggingObject : public RenderObjectInterface {
public:
    LoggingObject(std::vector<std::string>& log, std::string name, int32_t priority, Agent* agent = nullptr)
        : mLog(log), mName(std::move(name))
    {
        mRenderLayer = priority;
        mpAgent = agent;
    }
    void PrepareToRender() override { mLog.push_back("prepare " + mName); }
    // The stand-in list never calls it: it has no context to give.
    void SubmitToRenderLists(const RenderSubmitContext&) override { mLog.push_back("submit " + mName); }
    uint32_t SetDirty(uint32_t bits) override
    {
        // Logged before the base class handles the bits: bits 3 on an object named "box" give
        // "dirty box 3".
        mLog.push_back("dirty " + mName + " " + std::to_string(bits));
        return RenderObjectInterface::SetDirty(bits);
    }
    // Leaves its scene as a real render object does when it is destroyed.
    ~LoggingObject() override
    {
        // Null when Join was not called, and then there is no scene to leave.
        if (mpJoined)
            mpJoined->RemoveRenderObject(this);
    }
    void Join(Scene& scene)
    {
        mpJoined = &scene;
        scene.AddRenderObject(this);
    }

    Scene* mpJoined = nullptr;

    std::vector<std::string>& mLog;
    std::string mName;
};

class LoggingViewport : public SceneViewportObject {
public:
    LoggingViewport(std::vector<std::string>& log, std::string name, Agent* agent = nullptr)
        : mLog(log), mName(std::move(name))
    {
        mpAgent = agent;
    }
    void BuildRenderList(uint32_t layerMask) override
    {
        mLog.push_back("viewport " + mName + " mask " + std::to_string(layerMask));
    }
    void ClearRenderList() override { mLog.push_back("end " + mName); }
    ~LoggingViewport() override
    {
        if (mpJoined)
            mpJoined->RemoveViewportObject(this);
    }
    void Join(Scene& scene)
    {
        // Holds one scene, the one the destructor leaves, so join a viewport to a single scene.
        mpJoined = &scene;
        scene.AddViewportObject(this);
    }

    Scene* mpJoined = nullptr;

    std::vector<std::string>& mLog;
    std::string mName;
};

} // namespace scene_test

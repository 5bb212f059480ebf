#pragma once

#include <cstdint>

#include "core/list/ListNode.h"

class Agent;
class Camera;
class SceneRenderList;

// What a render object is handed when it submits its instances.
struct RenderSubmitContext {
    SceneRenderList* mpRenderList = nullptr;
    uint32_t mLayerMask = 0;
    Camera* mpCamera = nullptr;
    int mCullingMode = 0;
    bool mbShadowPass = false;
};

// A renderable module object of an agent (a mesh, a text) as its scene sees
// it: its place in the scene's list, ordered by mRenderPriority, and the
// three steps the scene runs on it. The object joins its scene with
// Scene::AddRenderObject (again whenever its priority changes) and leaves it
// with Scene::RemoveRenderObject before it is destroyed. Main thread only.
class RenderObjectInterface : public ListNode<RenderObjectInterface, 0> {
public:
    virtual ~RenderObjectInterface() = default;

    // Once per initialization of the scene, before its first frame.
    virtual void PrepareToRender() = 0;
    // Adds the object's instances for the context's camera to its list.
    virtual void SubmitToRenderLists(const RenderSubmitContext& context) = 0;
    // Change bits (camera or scene settings that alter how it is drawn).
    virtual void SetDirty(uint32_t bits) = 0;

    // An object without an agent counts as visible.
    bool IsAgentHidden() const;

    Agent* mpAgent = nullptr;
    int32_t mRenderPriority = 0;
};

// A viewport module object: draws a scene into a region of the screen.
// Joins its scene with Scene::AddViewportObject and leaves it before it is
// destroyed.
class RenderObject_Viewport : public ListNode<RenderObject_Viewport, 0> {
public:
    virtual ~RenderObject_Viewport() = default;

    virtual void SubmitToRenderLists(uint32_t& layerMask) = 0;
    // After the frame has been presented.
    virtual void EndFrame() = 0;

    bool IsAgentHidden() const;

    Agent* mpAgent = nullptr;
};

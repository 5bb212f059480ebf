#pragma once

#include <cstdint>

#include "core/list/ListNode.h"
#include "resource/Ptr.h"

class Agent;
class Scene;

// A viewport module object as its scene sees it: it draws the scene a second
// time, from another camera, into a rectangle of the screen, from a render
// list of its own. The render objects' library derives it
// (`RenderObject_Viewport`), which joins its scene with
// Scene::AddViewportObject and leaves it before it is destroyed.
class SceneViewportObject : public ListNode<SceneViewportObject, 0> {
public:
    SceneViewportObject() = default;
    SceneViewportObject(const SceneViewportObject&) = delete;
    SceneViewportObject& operator=(const SceneViewportObject&) = delete;
    virtual ~SceneViewportObject() = default;

    // Fills and sorts its own list for the layers of the mask.
    virtual void BuildRenderList(uint32_t layerMask) = 0;
    // After the frame has been presented.
    virtual void ClearRenderList() = 0;

    bool IsAgentHidden() const;

    // The scene whose list it is in; cleared if the scene goes first.
    Scene* mpScene = nullptr;
    Ptr<Agent> mpAgent;
};

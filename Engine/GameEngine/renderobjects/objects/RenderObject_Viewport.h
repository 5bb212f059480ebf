#pragma once

#include <cstdint>

#include "core/math/Vector2.h"
#include "core/text/String.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "render/device/ViewportRect.h"
#include "renderobjects/lists/RenderList.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/render/SceneViewportObject.h"

class Agent;
class MetaClassDescription;

// The agent module "viewport": the agent's scene drawn a second time, from
// the camera of the agent named by "Viewport Camera", into a rectangle of the
// screen, from a render list of its own. Hangs on the agent's root node;
// joins the agent's scene's viewport list when bound to its agent. Main
// thread only.
class RenderObject_Viewport : public SceneViewportObject, public KeyCallbackTarget {
public:
    RenderObject_Viewport() = default;
    ~RenderObject_Viewport() override;

    // Gives the agent a viewport object when its properties inherit the
    // module's file and it has none yet.
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_viewport.prop" with the module's keys and defaults.
    static void CreateModuleProps();

    // Joins the agent's scene, binds the four keys and applies their values.
    void SetAgent(const Ptr<Agent>& agent);
    const Ptr<Agent>& GetAgent() const { return mpAgent; }

    // Fills and sorts its own list from every render object of a visible
    // agent of the scene, for the camera of the agent named by mCamera;
    // nothing when that agent or its camera does not exist.
    void BuildRenderList(uint32_t layerMask) override;
    void ClearRenderList() override { mRenderList.Clear(); }
    // The rectangle on the back buffer: fractions of the picture's area
    // (inside the bars while the aspect is forced) when relative, else pixels.
    void ComputeViewport(ViewportRect& out) const;

    RenderList& GetRenderList() { return mRenderList; }

    void SetViewportOrigin(const Vector2& origin) { mViewportOrigin = origin; }
    void SetViewportSize(const Vector2& size) { mViewportSize = size; }
    void SetCamera(const String& camera) { mCamera = camera; }
    void SetViewportRelative(bool relative) { mbViewportRelative = relative; }

    static const char* GetMetaTypeName() { return "RenderObject_Viewport"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    RenderList mRenderList;
    Vector2 mViewportOrigin;
    Vector2 mViewportSize;
    bool mbViewportRelative = true;
    String mCamera;
};

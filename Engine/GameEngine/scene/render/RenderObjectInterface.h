#pragma once

#include <cstdint>

#include "core/list/ListNode.h"
#include "core/math/Vector3.h"
#include "resource/Ptr.h"

class Agent;
class Scene;
class ShadowCaster;
struct BoundingBox;
// What a render list hands an object that files its instances; defined by the
// render objects' library, which builds it (SceneRenderList::Submit).
struct RenderSubmitContext;

// The base of everything a scene draws (meshes, texts): its place in the
// scene's render-object list, ordered by render layer, the change bits that
// scene-wide changes set, and the steps the scene runs on it. The render
// objects' library derives the objects. Main thread only.
class RenderObjectInterface : public ListNode<RenderObjectInterface, 0>,
                              public ListNode<RenderObjectInterface, 1>,
                              public ListNode<RenderObjectInterface, 2> {
public:
    // Joins the scene's list (after every object of a lower or equal layer)
    // when there is a scene.
    explicit RenderObjectInterface(Scene* scene = nullptr);
    // Leaves the scene's list.
    virtual ~RenderObjectInterface();
    RenderObjectInterface(const RenderObjectInterface&) = delete;
    RenderObjectInterface& operator=(const RenderObjectInterface&) = delete;

    // The object that embeds this interface; none.
    virtual void* GetOwnerObject() { return nullptr; }
    // What the renderer's shadows read of an object that can cast them (a
    // mesh); none.
    virtual ShadowCaster* GetShadowCaster() { return nullptr; }
    // Once per initialization of the scene, before its first frame.
    virtual void PrepareToRender() {}
    // Files the object's instances for the context's camera into its list.
    virtual void SubmitToRenderLists(const RenderSubmitContext& context) = 0;
    // Draws the selection-dimming rectangle; whether it drew.
    virtual bool GetScreenExtents() { return false; }
    virtual void SetAgent(const Ptr<Agent>& agent) { mpAgent = agent; }
    // The local bounding box the default culling mode tests; none.
    virtual const BoundingBox* GetLocalBoundingBox() { return nullptr; }
    virtual float GetScale() { return 1.0f; }
    virtual void GetAxisScale(Vector3& out) { out = Vector3(1.0f, 1.0f, 1.0f); }
    // A new layer moves the object behind every object of a lower or equal
    // layer in its scene's list; the same layer leaves it where it is.
    virtual void SetRenderLayer(int32_t layer);

    // Virtual so that a test double can watch the scene's calls.
    virtual uint32_t SetDirty(uint32_t bits) { return mRenderDirty |= bits; }
    void ClearDirty() { mRenderDirty = 0; }

    // An object without an agent counts as visible.
    bool IsAgentHidden() const;

    // Cleared if the scene goes first.
    Scene* mpScene = nullptr;
    Ptr<Agent> mpAgent;
    int32_t mRenderLayer = 0;
    uint32_t mRenderDirty = 7;
};

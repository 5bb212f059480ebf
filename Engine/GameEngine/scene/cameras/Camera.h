#pragma once

#include <cstddef>
#include <new>

#include "core/math/BoundingBox.h"
#include "core/math/Matrix4.h"
#include "core/math/Sphere.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/memory/Heap.h"
#include "core/object/WeakPointer.h"
#include "resource/Ptr.h"
#include "scene/nodes/NodeListener.h"
#include "scene/render/SceneAfterEffects.h"

class Agent;
class MetaClassDescription;

// A camera as the scenes see it: the module object of a camera agent (object
// data of its root node under the empty name) that the cameras' own
// subsystem derives from and attaches. Scenes pick through it, keep it in
// their camera layers by weak pointer and aim lights' shadow cameras with it.
// Objects come from the tracked heap; deleting one through this type's
// description runs the derived destructor, which must take the camera off its
// scene's base layer (Scene::PopCamera) so that the scene hears of it at once;
// entries left in other layers are dropped when met. Main thread only.
class Camera : public WeakPointerID, public NodeListener {
public:
    Camera() = default;
    ~Camera() override = default;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // On the tracked heap, where the description's Delete gives them back.
    static void* operator new(size_t size)
    {
        void* memory = Heap::Alloc(size);
        if (!memory)
            throw std::bad_alloc();
        return memory;
    }
    static void operator delete(void* memory) { Heap::Free(memory); }

    // The camera's agent; empty once it is gone.
    virtual Ptr<Agent> GetAgent() const = 0;
    // A game-window position relative to the camera's viewport, in pixels.
    virtual Vector2 WindowToViewport(float x, float y) = 0;
    // The unit world direction from the camera through a viewport position
    // (whole pixels); (0, 0, 1) without a game window or with an empty viewport.
    virtual Vector3 ScreenToWorld(float x, float y) = 0;
    // The field of view in degrees (the "Field of View" setting); 0 for a
    // camera that has none.
    virtual float GetFOV() const { return 0.0f; }
    // Both recompute the projection when the value changes (a locked camera
    // keeps its projection kind).
    virtual void SetFOV(float degrees) = 0;
    virtual void SetOrthographic(bool orthographic) = 0;
    // Whether the box placed by the transform and scale lies in the view
    // (always true with frustum culling off).
    virtual bool IsBoundingBoxVisible(const BoundingBox& box, const Transform& place, const Vector3& scale) = 0;
    // The camera's own after effects (`Camera::GetFX...`), which win over the
    // scene's where enabled; false when the camera has none.
    virtual bool GetAfterEffects(CameraAfterEffects& /*out*/) { return false; }

    // ---- what the renderer asks ----
    // World to view (right-handed: the camera looks down view -z) and view to
    // clip space (depth 0..1); each is rebuilt when first asked after a change.
    virtual const Matrix4& GetViewMatrix() = 0;
    virtual const Matrix4& GetProjectionMatrix() = 0;
    // The sphere placed by the transform, its radius scaled by the largest
    // scale component, is not wholly outside one frustum side. Culling off
    // does not matter here.
    virtual bool IsSphereVisible(const Sphere& sphere, const Transform& place, const Vector3& scale) = 0;
    // Every corner of the scaled, placed box inside every frustum side.
    virtual bool IsBoxInside(const BoundingBox& box, const Transform& place, const Vector3& scale) = 0;
    // Keeps the frustum in the space of one object, so that the two tests
    // below take the object's own boxes (an octree's nodes) untransformed.
    // They answer for the object given last; both are true with culling off.
    virtual void SetLocalFrustum(const Transform& place) = 0;
    virtual bool IsLocalBoxVisible(const BoundingBox& box, const Vector3& scale) = 0;
    virtual bool IsLocalBoxInside(const BoundingBox& box, const Vector3& scale) = 0;
    // (x, y) from 0 at the viewport's left (top) edge to 1 at the right
    // (bottom) edge, and the depth in front of the camera (negative behind it).
    virtual Vector3 WorldToScreen(const Vector3& world) = 0;
    // World size of a unit of screen detail at the point's depth, for levels of detail.
    virtual float GetPixelScale(const Vector3& world) = 0;
    // The same with the depth kept within [minDepth, maxDepth] where either is not 0.
    virtual float GetPixelScaleClamped(const Vector3& world, float /*maxDepth*/, float /*minDepth*/)
    {
        return GetPixelScale(world);
    }
    // The horizontal and vertical fields of view in radians; both left as
    // they are when the camera cannot tell (no game window).
    virtual void GetAspectAndFOV(float& /*horizontal*/, float& /*vertical*/) const {}
    virtual float GetFarClip() const { return 0.0f; }
    // Places a shadow camera to see the whole sphere along the direction;
    // false when the camera cannot be placed (no agent, not orthographic).
    virtual bool FitOrthoToSphere(const Sphere& /*bounds*/, const Vector3& /*direction*/) { return false; }
    // How strongly the caster this shadow camera frames darkens its map
    // (its constant alpha; 1 for an opaque caster).
    float GetShadowFactor() const { return mShadowFactor; }
    void SetShadowFactor(float factor) { mShadowFactor = factor; }
    // What the frame's camera-motion detector allows before it calls the
    // camera moving: a distance in world units and an angle in degrees,
    // each only while its switch is on. None by default.
    virtual bool GetUseMoveThreshold() const { return false; }
    virtual float GetMoveThreshold() const { return 0.0f; }
    virtual bool GetUseRotateThreshold() const { return false; }
    virtual float GetRotateThreshold() const { return 0.0f; }
    // A request to start the next motion measure afresh, and its clearing.
    virtual bool GetDelayMotionBlur() const { return false; }
    virtual void ResetDelayMotionBlur() {}

    // The camera object data of the agent's root node (empty name, never
    // created); null without one.
    static Camera* GetAgentCamera(Agent& agent);

    static const char* GetMetaTypeName() { return "Camera"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    float mShadowFactor = 1.0f;
};

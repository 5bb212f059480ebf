#pragma once

#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Sphere.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "navigation/cameras/FrustumPlane.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/cameras/Camera.h"

class Agent;
class Scene;
struct CameraAfterEffects;

// The camera of an agent. The
// agent's root node places it (+z forward, +y up, +x the viewer's left); the
// agent's "module_camera.prop" keys configure it. It owns the view and
// projection matrices, the frustum planes in camera space and their world
// copy, and the screen-effect settings the render frame reads. Every camera
// is in the camera list. Agent cameras are object data of the agent's root
// node (type "Camera", empty name). Main thread only.
//
// Field of view: mHFOV is the horizontal angle of a 4:3 view; the vertical
// angle is mHFOV / (4/3), and the horizontal culling angle that vertical
// angle times the actual aspect. There is no far plane: the far clip bounds
// the projection and IsPointInLocalFrustum only.
class NavigationCamera : public Camera, public ListNode<NavigationCamera, 0>, public KeyCallbackTarget {
public:
    using CameraList = LinkedList<NavigationCamera, 0>;

    // Appends the camera to the camera list.
    NavigationCamera();
    // Leaves its scene's base camera layer, drops its key callbacks and
    // leaves the camera list.
    ~NavigationCamera() override;

    // ---- binding ----
    // A camera for an agent whose property set inherits the module file,
    // hung on the agent's root node; nothing otherwise.
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& moduleSchema);
    // Writes "module_camera.prop" with every key and its default.
    static void CreateModuleProps();
    // Listens to the agent's node, takes its scene, binds every key of the
    // schema (but "Exclude from Auto Director") and applies their values.
    void SetAgent(const Ptr<Agent>& agent);
    Ptr<Agent> GetAgent() const override { return mpAgent; }
    void OnNodeInvalidated() override { mbViewDirty = true; }

    // ---- projection and view ----
    // The vertical (v) and horizontal (h) fields of view in radians; both
    // left as they are without a game window.
    void GetAspectAndFOV(float& horizontal, float& vertical) const override;
    float GetFarClip() const override { return mFarClip; }
    const Matrix4& GetProjectionMatrix() override;
    const Matrix4& GetViewMatrix() override;
    float GetFOV() const override { return mHFOV; }
    // Degrees. A value outside (0, 240) or not a number is refused with a
    // console line: the camera keeps the angle it has.
    void SetFOV(float degrees) override;
    // A clip that is not a number above 0 is refused with a console line.
    // Each key keeps the value it was given; the two take effect together
    // once the near one is below the far one, whichever came first, and
    // until then (with a console line) the camera keeps the pair it has.
    void SetNearClip(float nearClip);
    void SetFarClip(float farClip);
    // Every camera's side planes for the current aspect (after the window
    // size changed).
    static void UpdateAllProjections();
    void SetOrthographic(bool orthographic) override;
    // Note the order: top before bottom.
    void SetOrthoParams(float left, float right, float top, float bottom, float nearClip, float farClip);
    void RefreshOrthoProjection();
    // Places a shadow camera to see the sphere along the direction; false
    // without an agent or a custom projection.
    bool FitOrthoToSphere(const Sphere& bounds, const Vector3& direction) override;
    void SetPushed(bool pushed);

    // ---- culling (the planes are refreshed first when the view moved) ----
    bool IsSphereVisible(const Sphere& sphere, const Transform& place, const Vector3& scale) override;
    bool IsBoundingBoxVisible(const BoundingBox& box, const Transform& place, const Vector3& scale) override;
    void SetLocalFrustum(const Transform& place) override;
    bool IsLocalBoxVisible(const BoundingBox& box) { return IsLocalBoxVisible(box, kUnitScale); }
    bool IsLocalBoxVisible(const BoundingBox& box, const Vector3& scale) override;
    bool IsLocalBoxInside(const BoundingBox& box) { return IsLocalBoxInside(box, kUnitScale); }
    bool IsLocalBoxInside(const BoundingBox& box, const Vector3& scale) override;
    bool IsBoxInside(const BoundingBox& box, const Transform& place, const Vector3& scale) override;
    bool IsPointInLocalFrustum(const Vector3& cameraSpacePoint) const;

    // ---- screen mapping ----
    // (x, y) normalised, z the camera-space depth (a point in the eye plane
    // counts as 1e-6 behind it); the zero vector without a game window.
    Vector3& WorldToScreen(Vector3& out, const Vector3& world);
    Vector3 WorldToScreen(const Vector3& world) override
    {
        Vector3 out;
        return WorldToScreen(out, world);
    }
    // The unit world direction through a viewport pixel; (0, 0, 1) without a
    // window or with an empty viewport.
    Vector3& ScreenToWorld(Vector3& out, int px, int py);
    Vector3 ScreenToWorld(float x, float y) override;
    // The world point at the camera-space depth under a pixel.
    Vector3& ScreenToWorldPoint(Vector3& out, int x, int y, float depth, bool windowCoordinates);
    Vector3& WindowToWorld(Vector3& out, int x, int y);
    Vector2& WindowToViewport(Vector2& out, const Vector2& window) const;
    Vector2 WindowToViewport(float x, float y) override
    {
        Vector2 out;
        return WindowToViewport(out, Vector2(x, y));
    }
    Vector2& NormalizedToViewport(Vector2& out, const Vector2& normalised) const;
    float GetPixelScale(const Vector3& world) override;
    float GetPixelScaleClamped(const Vector3& world, float maxDepth, float minDepth) override;

    // ---- screen effects ----
    float GetFXRadialBlurInnerRadius() const { return mFXRadialBlurInnerRadius; }
    float GetFXRadialBlurOuterRadius() const { return mFXRadialBlurOuterRadius; }
    float GetFXRadialBlurIntensity() const { return mFXRadialBlurIntensity; }
    const Color& GetFXRadialBlurTint() const { return mFXRadialBlurTint; }
    float GetFXRadialBlurTintIntensity() const { return mFXRadialBlurTintIntensity; }
    float GetFXRadialBlurScale() const { return mFXRadialBlurScale; }
    bool GetMotionBlurEnabled() const { return mbFXMotionBlurActive; }
    float GetMotionBlurIntensity() const { return mFXMotionBlurIntensity; }
    bool GetUseMoveThreshold() const override { return mbFXMotionBlurMoveThresholdActive; }
    float GetMoveThreshold() const override { return mFXMotionBlurMoveThreshold; }
    bool GetUseRotateThreshold() const override { return mbFXMotionBlurRotateThresholdActive; }
    float GetRotateThreshold() const override { return mFXMotionBlurRotateThreshold; }
    // Every effect group with its switch, for the scene's render lists.
    bool GetAfterEffects(CameraAfterEffects& out) override;
    void GetDOF(float& farDistance, float& nearDistance, float& farRamp, float& nearRamp) const;
    void SetDOF(float farDistance, float nearDistance, float farRamp, float nearRamp);
    // Writes false into the agent's "FX Delay Motion Blur" key when the delay
    // is set; the flag follows when the key callbacks run.
    bool GetDelayMotionBlur() const override { return mbFXDelayMotionBlur; }
    void ResetDelayMotionBlur() override;

    // Completes the "Camera" type (the scenes' camera) with the reflected
    // members and a lifecycle that makes cameras of this class. Once.
    static void RegisterDescription();
    // Every setting, the matrices and the planes of the source, and its
    // agent; the copy joins neither the agent's node, nor its keys, nor its
    // scene's cameras.
    void CopySettingsFrom(const NavigationCamera& source);

    static CameraList& GetCameraList();

    static constexpr Vector3 kUnitScale{1.0f, 1.0f, 1.0f};

    // ---- fields ----
    Matrix4 mView;
    Matrix4 mProjection;
    int mProjectionFrame = kNoFrame;
    Ptr<Agent> mpAgent;
    Ptr<Scene> mpScene;
    float mHFOV = -1.0f;
    float mNearClip = -1.0f;
    float mFarClip = -1.0f;
    // What the clip keys asked for last (-1: nothing yet, the value in force counts).
    float mRequestedNearClip = -1.0f;
    float mRequestedFarClip = -1.0f;
    // Every field below that the camera's keys supply starts at its key's
    // default, so that a camera used before its keys arrive (or one without
    // an agent) never reads an unset value.
    bool mbCullObjects = true;
    bool mbCustomProjection = false;
    bool mbProjectionLocked = false;
    float mOrthoLeft = 0.0f;
    float mOrthoRight = 1.0f;
    float mOrthoBottom = 0.0f;
    float mOrthoTop = 1.0f;
    float mOrthoNear = 0.0f;
    float mOrthoFar = 1.0f;
    bool mFXColorActive = false;
    Color mFXColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    float mFXColorOpacity = 0.5f;
    bool mFXLevelsActive = false;
    float mFXLevelsBlack = 0.0f;
    float mFXLevelsWhite = 1.0f;
    float mFXLevelsIntensity = 1.0f;
    float mFXLevelsSaturationR = 1.0f;
    float mFXLevelsSaturationG = 1.0f;
    float mFXLevelsSaturationB = 1.0f;
    float mFXLevelsSaturationRGB = 1.0f;
    bool mFXRadialBlurActive = false;
    float mFXRadialBlurInnerRadius = 0.0f;
    float mFXRadialBlurOuterRadius = 1.0f;
    float mFXRadialBlurIntensity = 1.0f;
    Color mFXRadialBlurTint = Color(0.0f, 0.0f, 0.0f, 1.0f);
    float mFXRadialBlurTintIntensity = 0.0f;
    float mFXRadialBlurScale = 1.0f;
    bool mbFXMotionBlurActive = false;
    float mFXMotionBlurIntensity = 1.0f;
    bool mbFXMotionBlurMoveThresholdActive = true;
    float mFXMotionBlurMoveThreshold = 8.0f;
    bool mbFXMotionBlurRotateThresholdActive = true;
    float mFXMotionBlurRotateThreshold = 12.0f;
    bool mbFXDelayMotionBlur = false;
    FrustumPlane mLocalPlanes[eFrustumSideCount];
    bool mbPushed = false;
    bool mbViewDirty = true;
    FrustumPlane mWorldPlanes[eFrustumSideCount];
    FrustumPlane mObjectPlanes[eFrustumSideCount];
    float mDOFNear = 2.0f;
    float mDOFFar = 4.0f;
    float mDOFNearRamp = 1.0f;
    float mDOFFarRamp = 4.0f;
    bool mbDOFEnabled = false;

    // mProjectionFrame before the first perspective build.
    static constexpr int kNoFrame = -0x7fffffff - 1;

    // ---- key callbacks ----
    void SetCullObjects(bool value) { mbCullObjects = value; }
    void SetDOFEnabled(bool value) { mbDOFEnabled = value; }
    void SetDOFNear(float value) { mDOFNear = value; }
    void SetDOFFar(float value) { mDOFFar = value; }
    void SetDOFNearRamp(float value) { mDOFNearRamp = value; }
    void SetDOFFarRamp(float value) { mDOFFarRamp = value; }
    void SetFXColorActive(bool value);
    void SetFXColor(Color value);
    void SetFXColorOpacity(float value);
    void SetFXLevelsActive(bool value) { mFXLevelsActive = value; }
    void SetFXLevelsBlack(float value) { mFXLevelsBlack = value; }
    void SetFXLevelsWhite(float value) { mFXLevelsWhite = value; }
    void SetFXLevelsIntensity(float value) { mFXLevelsIntensity = value; }
    void SetFXLevelsSaturationR(float value) { mFXLevelsSaturationR = value; }
    void SetFXLevelsSaturationG(float value) { mFXLevelsSaturationG = value; }
    void SetFXLevelsSaturationB(float value) { mFXLevelsSaturationB = value; }
    void SetFXLevelsSaturationRGB(float value) { mFXLevelsSaturationRGB = value; }
    void SetFXRadialBlurActive(bool value) { mFXRadialBlurActive = value; }
    // At most 2; not above 0 (or not a number) gives 0.
    void SetFXRadialBlurIntensity(float value);
    // Clamped to [0, 1]; kept only while inner < outer.
    void SetFXRadialBlurInnerRadius(float value);
    void SetFXRadialBlurOuterRadius(float value);
    void SetFXRadialBlurTint(Color value) { mFXRadialBlurTint = value; }
    void SetFXRadialBlurTintIntensity(float value);
    void SetFXRadialBlurScale(float value);
    void SetFXMotionBlurActive(bool value) { mbFXMotionBlurActive = value; }
    void SetFXMotionBlurIntensity(float value) { mFXMotionBlurIntensity = value; }
    void SetFXMotionBlurMoveThresholdActive(bool value) { mbFXMotionBlurMoveThresholdActive = value; }
    void SetFXMotionBlurMoveThreshold(float value) { mFXMotionBlurMoveThreshold = value; }
    void SetFXMotionBlurRotateThresholdActive(bool value) { mbFXMotionBlurRotateThresholdActive = value; }
    void SetFXMotionBlurRotateThreshold(float value) { mFXMotionBlurRotateThreshold = value; }
    void SetFXDelayMotionBlur(bool value) { mbFXDelayMotionBlur = value; }

private:
    void UpdateProjection();
    void UpdateView();
    void BuildFrustumPlanes(bool custom, float horizontal, float vertical);
    // The side planes again for the current aspect (SetFOV's second half).
    void RebuildSidePlanes();
    // Takes the clip pair asked for when it is sound; else keeps the one in force.
    void ApplyRequestedClips();
    // The agent node's world transform, refreshed when invalid; identity
    // without an agent or node.
    Transform GetAgentWorldTransform() const;
    void MarkSceneDirty();
    // Pixels from the eye to a screen of the viewport's height.
    float GetFocalLength(float viewportHeight) const;
};

#pragma once

#include <cstdint>

#include "containers/Set.h"
#include "core/list/ListNode.h"
#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/memory/TypeBlockPool.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/HandleBase.h"
#include "resource/Ptr.h"
#include "scene/cameras/Camera.h"
#include "scene/lights/LightType.h"
#include "scene/nodes/NodeListener.h"

class Agent;

// A light of a scene: the module object of a light agent. It mirrors the
// agent's light keys, stands in its scene's light list and in the scene's
// light groups it names, listens to the agent's root node, and keeps up to
// eight shadow cameras (camera agents of the scene named after the light,
// held weakly).
// Key changes and moves only mark the groups' instances; the renderer reads
// the light through the getters. Objects come from the "LightInstance"
// pool. Main thread only.
class LightInstance : public NodeListener,
                      public ListNode<LightInstance, 0>,
                      public KeyCallbackTarget,
                      public WeakPointerID {
public:
    static constexpr TypePoolCounts kBlockPool = {"LightInstance", 64, 32};
    static constexpr int kMaxShadowCameras = 8;
    // Change codes sent to the groups: colour and strength, or type, range,
    // switching and position.
    static constexpr int kColorChanged = 1;
    static constexpr int kShapeChanged = 2;

    // No agent: in no list, no group, no key.
    LightInstance() = default;
    // With an agent: leaves its scene's light list and every group it names.
    ~LightInstance() override;
    LightInstance(const LightInstance&) = delete;
    LightInstance& operator=(const LightInstance&) = delete;

    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_light.prop".
    static void CreateModuleProps();
    // Binds every light key of the agent's set, takes their values (joining
    // the groups), joins the scene's light list and listens to the root node.
    void SetAgent(const Ptr<Agent>& agent);
    Ptr<Agent> GetAgent() const { return mpAgent; }

    // ---- what the renderer reads ----

    // The colour (gamma to linear when the device reads sRGB textures) times
    // the dimmer and, unless excluded, the intensity; alpha is the colour
    // correction.
    Color GetEffectiveColor(bool excludeIntensity) const;
    // The world rotation and position, read from the node only after it moved.
    const Transform& GetWorldTransform();
    // Directional lights: +Z turned by the node's current world rotation;
    // (0, 0, 0) for every other type.
    Vector3 GetDirection() const;
    // Directional: far behind the light along its direction; point, local
    // ambient and simple point lights: the position; others (0, 0, 0).
    Vector3 GetLightPosition();
    bool CastsShadows() const;

    // ---- shadow cameras ----

    // Slot index's camera, null above 7 or for an empty slot.
    Camera* GetShadowCamera(uint32_t index) const;
    int32_t GetShadowCameraCount() const { return mShadowCameraCount; }
    void SetShadowCameraValid(uint32_t index, bool valid);
    bool IsShadowCameraValid(uint32_t index) const;
    void SetAllShadowCamerasValid();
    // Makes the cameras for up to 8 slots (0 or less: the default camera) and
    // places them at the light; false when one is missing. Cameras once made
    // keep their slots when the count shrinks.
    bool UpdateShadowCameras(int32_t count);
    // The camera of the agent named light name + "LIGHT_CAM_" + suffix, made
    // in the light's scene when no agent has that name; null without one.
    Camera* CreateShadowCamera(const String& suffix);

    // Marks the instances of every existing group the light names.
    void NotifyLightGroups(int changeCode);
    void OnNodeInvalidated() override;

    // ---- key callbacks ----

    void SetColor(const Color& value) { Store(mColor, value, kColorChanged); }
    void SetIntensity(float value) { Store(mIntensity, value, kColorChanged); }
    void SetDiffuseIntensity(float value) { Store(mDiffuseIntensity, value, kColorChanged); }
    void SetSpecularIntensity(float value) { Store(mSpecularIntensity, value, kColorChanged); }
    void SetMaxDistance(float value) { Store(mMaxDistance, value, kShapeChanged); }
    void SetMinDistance(float value) { Store(mMinDistance, value, kShapeChanged); }
    void SetDimmer(float value) { Store(mDimmer, value, kColorChanged); }
    void SetColorCorrection(float value) { Store(mColorCorrection, value, kColorChanged); }
    void SetLightType(const LightType& value) { Store(mLightType, value, kShapeChanged); }
    void SetKeyLight(bool value) { Store(mbKeyLight, value, kShapeChanged); }
    void SetDynamicOnLightMap(bool value) { Store(mbDynamicOnLightMap, value, kColorChanged); }
    void SetTurnedOn(bool value) { Store(mbTurnedOn, value, kShapeChanged); }
    // Values at or below kMinWrapAround are stored as it.
    void SetWrapAround(float value);
    void SetSpotInnerRadius(float value) { Store(mSpotInnerRadius, value, kColorChanged); }
    void SetSpotOuterRadius(float value) { Store(mSpotOuterRadius, value, kColorChanged); }
    void SetAmbientOcclusion(float value) { Store(mAmbientOcclusion, value, kColorChanged); }
    // A texture handle as the renderer describes it is stored as it comes and
    // nobody is told; a value of any other type is refused with a console
    // line and the texture kept.
    void SetSpotTexture(const void* value, MetaClassDescription* valueDescription);
    // The spot texture's transform is stored as it comes; nobody is told.
    void SetSpotTextureTranslate(const Vector2& value) { mSpotTextureTranslate = value; }
    void SetSpotTextureScale(const Vector2& value) { mSpotTextureScale = value; }
    void SetSpotTextureShear(const Vector2& value) { mSpotTextureShear = value; }
    void SetSpotTextureShearOrigin(const Vector2& value) { mSpotTextureShearOrigin = value; }
    void SetSpotTextureRotate(float value) { mSpotTextureRotate = value; }
    void SetSpotTextureRotateOrigin(const Vector2& value) { mSpotTextureRotateOrigin = value; }
    // Leaves every group it names (each group's light list loses it), then
    // joins the new ones in set order, making missing groups: a group kept
    // sees the light move to its end.
    void SetGroups(const Set<String>& names);

    // -1 + 17 * 2^-24, exactly representable in single precision.
    static constexpr float kMinWrapAround = -1.0f + 17.0f / 16777216.0f;

    // Creation order: what sets of lights sort by, and what hashes fold in
    // place of the address.
    uint64_t GetSerial() const { return mSerial; }

    static const char* GetMetaTypeName() { return "LightInstance"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Transform mWorldTransform;
    LightType mLightType;
    float mIntensity = 1.0f;
    float mDimmer = 1.0f;
    float mColorCorrection = 0.0f;
    float mDiffuseIntensity = 1.0f;
    float mSpecularIntensity = 1.0f;
    float mAmbientOcclusion = 0.0f;
    float mSpotInnerRadius = 0.2f;
    float mSpotOuterRadius = 0.9f;
    // A Handle<Z6Texture>, held through its base: the texture type lives
    // above the scenes.
    HandleBase mhSpotTexture;
    Vector2 mSpotTextureTranslate;
    Vector2 mSpotTextureScale;
    Vector2 mSpotTextureShear;
    Vector2 mSpotTextureShearOrigin;
    float mSpotTextureRotate = 0.0f;
    Vector2 mSpotTextureRotateOrigin;
    bool mbTurnedOn = true;
    bool mbDynamicOnLightMap = false;
    bool mbKeyLight = false;
    bool mbWorldTransformStale = true;
    Ptr<Agent> mpAgent;
    Color mColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mMaxDistance = 2.0f;
    float mMinDistance = 1.0f;
    float mWrapAround = 0.0f;
    // Symbols of the names of the groups the light belongs to.
    Set<Symbol> mGroups;
    // Weak: shadow cameras are ordinary agents of the scene and may be
    // destroyed without the light; a dead one reads as an empty slot.
    WeakPointer<Camera> mpDefaultShadowCamera;
    WeakPointer<Camera> mShadowCameras[kMaxShadowCameras];
    bool mShadowCameraValid[kMaxShadowCameras] = {};
    int32_t mShadowCameraCount = 0;

private:
    uint64_t mSerial = ++sLastSerial;
    static inline uint64_t sLastSerial = 0;

    template <class T>
    void Store(T& field, const T& value, int changeCode)
    {
        if (field == value)
            return;
        field = value;
        NotifyLightGroups(changeCode);
    }
    // Sets the camera agent's root node to the light's world rotation and
    // position (through its parent) and invalidates it.
    void PlaceCamera(Camera* camera);
};

// Orders sets of lights by creation, so iteration does not depend on where
// the pool placed each light.
struct LightInstanceOrder {
    bool operator()(const LightInstance* a, const LightInstance* b) const { return a->GetSerial() < b->GetSerial(); }
};

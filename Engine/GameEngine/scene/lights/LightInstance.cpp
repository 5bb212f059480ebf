/*
 * Mirrors a light agent's property keys into fields and keeps the light groups informed. SetAgent
 * binds a callback to each key and then fires them all, which fills the fields and joins the
 * groups before the light enters the scene's list. From then on a changed key or a moved node
 * marks the instances of the named groups, and the world transform is read again on the next
 * request. The shadow camera methods find or make camera agents named after the light and place
 * them where it stands. CreateModuleProps writes the default keys, and DescribeMetaClass lists
 * part of the fields for the meta system.
 */
#include "scene/lights/LightInstance.h"

#include <string>

#include "core/console/ConsoleBase.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "scene/agents/Agent.h"
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightSpotTextureCallback.h"
#include "scene/modules/AgentModules.h"
#include "scene/Scene.h"
#include "scene/seams/SceneRenderSeam.h"
#include "shell/seams/RenderSeam.h"

namespace {

const char kShadowCameraInfix[] = "LIGHT_CAM_";
// Shared by the callback binding, the refusal message and the default properties, so that the
// three cannot drift apart.
const char kSpotTextureKey[] = "Light Spot Texture";

} // namespace

LightInstance::~LightInstance()
{
    // A light that was never given an agent is in no scene and has nothing to leave.
    if (mpAgent)
        if (Scene* scene = mpAgent->GetScene())
            scene->RemoveLightInstance(this);
}

void LightInstance::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<LightInstance>(agent, module);
}

void LightInstance::SetAgent(const Ptr<Agent>& agent)
{
    // Set before any callback runs: SetGroups and NotifyLightGroups reach the scene through it.
    // Without it, SetGroups would record the names but join no group.
    mpAgent = agent;
    if (!agent)
        return;
    if (PropertySet* props = agent->GetAgentProps().GetObject()) {
        auto bind = [&](const char* key, auto function) { props->AddKeyCallback(Symbol(key), this, function); };
        bind("Light Color", &LightInstance::SetColor);
        bind("Light Intensity", &LightInstance::SetIntensity);
        bind("Light Intensity Diffuse", &LightInstance::SetDiffuseIntensity);
        bind("Light Intensity Specular", &LightInstance::SetSpecularIntensity);
        bind("Light Max Distance", &LightInstance::SetMaxDistance);
        bind("Light Min Distance", &LightInstance::SetMinDistance);
        bind("Light Dimmer", &LightInstance::SetDimmer);
        bind("Light Color Correction", &LightInstance::SetColorCorrection);
        bind("Light Type", &LightInstance::SetLightType);
        bind("Light Key Light", &LightInstance::SetKeyLight);
        bind("Light Groups", &LightInstance::SetGroups);
        bind("Dynamic on LightMap", &LightInstance::SetDynamicOnLightMap);
        bind("Light Turned On", &LightInstance::SetTurnedOn);
        bind("Light Wrap Around", &LightInstance::SetWrapAround);
        bind("Light Spot Inner Radius", &LightInstance::SetSpotInnerRadius);
        bind("Light Spot Outer Radius", &LightInstance::SetSpotOuterRadius);
        // This key has a callback class of its own because SetSpotTexture takes an untyped value
        // together with its type description, not a typed argument like the other setters.
        props->AddKeyCallback(Symbol(kSpotTextureKey), new LightSpotTextureCallback(this));
        bind("Light Spot Texture Translate", &LightInstance::SetSpotTextureTranslate);
        bind("Light Spot Texture Scale", &LightInstance::SetSpotTextureScale);
        bind("Light Spot Texture Shear", &LightInstance::SetSpotTextureShear);
        bind("Light Spot Texture Shear Origin", &LightInstance::SetSpotTextureShearOrigin);
        bind("Light Spot Texture Rotate", &LightInstance::SetSpotTextureRotate);
        bind("Light Spot Texture Rotate Origin", &LightInstance::SetSpotTextureRotateOrigin);
        bind("Light Ambient Occlusion", &LightInstance::SetAmbientOcclusion);
        // Comes after all the bindings, as it delivers the current value of each key to the
        // setters above. Binding alone would leave the fields at their defaults.
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    }
    if (Scene* scene = agent->GetScene())
        scene->AddLightInstance(this);
    // Cameras kept from an earlier agent carry that agent's name, so the slots are emptied and
    // UpdateShadowCameras looks them up again under the new one.
    for (WeakPointer<Camera>& slot : mShadowCameras)
        slot = nullptr;
    if (Node* node = agent->GetNode())
        node->AddListener(this);
}

void LightInstance::SetWrapAround(float value)
{
    // Compared in double precision, so -0.999999 (which rounds to the
    // minimum in single precision) is floored too.
    if (static_cast<double>(value) <= static_cast<double>(kMinWrapAround))
        value = kMinWrapAround;
    // Store compares after the flooring: setting -2 and then -3 stores the minimum both times, and
    // the second call marks no instance.
    Store(mWrapAround, value, kColorChanged);
}

void LightInstance::SetSpotTexture(const void* value, MetaClassDescription* valueDescription)
{
    // Null without a renderer, in which case every value is refused.
    MetaClassDescription* handleType = RenderSeam::Get().GetZ6TextureHandleDescription();
    if (!handleType || valueDescription != handleType) {
        ConsolePrintf(0, nullptr, "Light \"%s\": \"%s\" takes a texture, not a %s; the spot texture is kept.\n",
                      mpAgent ? mpAgent->GetName().c_str() : "", kSpotTextureKey,
                      valueDescription ? valueDescription->GetTypeName().c_str() : "value of no type");
        return;
    }
    // The cast relies on the type check above; value is only known to be a texture handle once the
    // descriptions match.
    mhSpotTexture = *static_cast<const HandleBase*>(value);
}

void LightInstance::SetGroups(const Set<String>& names)
{
    Scene* scene = mpAgent ? mpAgent->GetScene() : nullptr;
    // The old groups are looked up without making them, so leaving does not create a group. This
    // has to come before mGroups is cleared, as the names are the only record of where the light
    // stands. Going from {a, b} to {b, c} leaves a and b, then joins b and c.
    if (scene)
        for (const Symbol& name : mGroups)
            if (LightGroup* group = scene->GetLightGroup(name, false))
                group->RemoveLight(this);
    mGroups.clear();
    // Without a scene the names are still stored, but no group gains the light.
    for (const String& text : names) {
        const Symbol name(text);
        if (scene)
            if (LightGroup* group = scene->GetLightGroup(name, true))
                group->AddLight(this);
        mGroups.insert(name);
    }
}

void LightInstance::NotifyLightGroups(int changeCode)
{
    Scene* scene = mpAgent ? mpAgent->GetScene() : nullptr;
    if (!scene)
        return;
    // A named group that does not exist yet is skipped rather than made, since it has no instances
    // to mark.
    for (const Symbol& name : mGroups)
        if (LightGroup* group = scene->GetLightGroup(name, false))
            group->MarkInstancesDirty(changeCode);
}

void LightInstance::OnNodeInvalidated()
{
    // Only flags the transform. However often the node moves between two reads, GetWorldTransform
    // fetches it once.
    mbWorldTransformStale = true;
    NotifyLightGroups(kShapeChanged);
}

const Transform& LightInstance::GetWorldTransform()
{
    if (mbWorldTransformStale) {
        Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
        if (node)
            mWorldTransform = node->GetWorldTransform();
        // Cleared even when there is no node; the last stored transform is then returned until the
        // next invalidation.
        mbWorldTransformStale = false;
    }
    return mWorldTransform;
}

// The gamma conversion comes before the scaling because it is not linear: scaling first would give
// another brightness. With a dimmer of 0.5 and an intensity of 3 the scale is 1.5, or 0.5 when the
// intensity is excluded. Without sRGB reads, a colour of (0.2, 0.4, 1) at scale 1.5 becomes (0.3,
// 0.6, 1.5); nothing is clamped here.
Color LightInstance::GetEffectiveColor(bool excludeIntensity) const
{
    Color color = mColor;
    if (SceneRenderSeam::Get().SupportsSRGBTextureReads())
        color.GammaToLinear();
    float scale = mDimmer;
    if (!excludeIntensity)
        scale *= mIntensity;
    color = Color(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
    // Replaces the scaled alpha, so neither the colour's own alpha nor the dimmer affects the
    // result.
    color.a = mColorCorrection;
    return color;
}

Vector3 LightInstance::GetDirection() const
{
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    // Tests for eDirectional alone; eDirectionalShadows is a separate type and gets the zero
    // vector.
    if (mLightType.mLightType != LightType::eDirectional || !node)
        return Vector3(0.0f, 0.0f, 0.0f);
    return node->GetWorldTransform().mRot.Rotate(Vector3(0.0f, 0.0f, 1.0f));
}

Vector3 LightInstance::GetLightPosition()
{
    // A directional light is put 1000 units back against its direction: one at the origin facing
    // +Z yields (0, 0, -1000). Types outside the cases, spot lights among them, yield zero, so the
    // result does not tell such a light from one at the origin.
    switch (mLightType.mLightType) {
    case LightType::eDirectional: return GetWorldTransform().mTrans - GetDirection() * 1000.0f;
    case LightType::ePointLight:
    case LightType::eLocalAmbientLight:
    case LightType::ePointLightSimple: return GetWorldTransform().mTrans;
    default: return Vector3(0.0f, 0.0f, 0.0f);
    }
}

bool LightInstance::CastsShadows() const
{
    return mLightType.mLightType == LightType::eDirectionalShadows || mLightType.mLightType == LightType::ePointShadows;
}

Camera* LightInstance::GetShadowCamera(uint32_t index) const
{
    // The index is unsigned, so a negative number passed in wraps to a large one and fails the
    // same range test.
    return index < kMaxShadowCameras ? mShadowCameras[index].get() : nullptr;
}

void LightInstance::SetShadowCameraValid(uint32_t index, bool valid)
{
    if (index < kMaxShadowCameras)
        mShadowCameraValid[index] = valid;
}

bool LightInstance::IsShadowCameraValid(uint32_t index) const
{
    return index < kMaxShadowCameras && mShadowCameraValid[index];
}

void LightInstance::SetAllShadowCamerasValid()
{
    for (bool& valid : mShadowCameraValid)
        valid = true;
}

Camera* LightInstance::CreateShadowCamera(const String& suffix)
{
    if (!mpAgent)
        return nullptr;
    // A light named "Lamp" with suffix "0" gives "LampLIGHT_CAM_0"; the default camera's empty
    // suffix gives "LampLIGHT_CAM_". Renaming this scheme would stop existing camera agents from
    // being found.
    const String name = mpAgent->GetName() + kShadowCameraInfix + suffix;
    // Looking first lets a camera agent that outlived its slot be used again instead of making a
    // second one under the same name.
    Ptr<Agent> agent = Agent::FindAgent(Symbol(name));
    if (!agent) {
        Scene* scene = mpAgent->GetScene();
        if (!scene)
            return nullptr;
        // Transient: a shadow camera belongs to this run of the scene, not
        // to its records.
        agent = scene->CreateAgent(name, AgentModules::GetHandle(AgentModules::eCamera), Vector3(0.0f, 0.0f, 0.0f),
                                   Quaternion(), true);
        if (!agent)
            return nullptr;
    }
    // An agent found by name need not be a camera, so this can be null even though the agent
    // exists.
    Camera* camera = Camera::GetAgentCamera(*agent);
    if (!camera)
        return nullptr;
    if (CastsShadows())
        camera->SetOrthographic(true);
    camera->SetFOV(180.0f);
    return camera;
}

bool LightInstance::UpdateShadowCameras(int32_t count)
{
    // Clamped before it is stored, so mShadowCameraCount stays within the slot array: asking for
    // 12 uses 8.
    if (count > kMaxShadowCameras)
        count = kMaxShadowCameras;
    // Making a camera agent runs the game's set-up functions, which may
    // delete this light.
    WeakPointer<LightInstance> self(this);
    if (count >= 1) {
        mShadowCameraCount = count;
        for (int32_t slot = 0; slot < count; ++slot) {
            // A living camera is kept, while a destroyed one reads as null and is made again.
            if (mShadowCameras[slot].get())
                continue;
            Camera* camera = CreateShadowCamera(String(std::to_string(slot).c_str()));
            // Must come before the slot is written: if the light was deleted while the camera was
            // made, mShadowCameras is gone with it.
            if (!self.get())
                return false;
            mShadowCameras[slot] = camera;
        }
        // Placing starts once all slots have been tried. The first empty slot ends it with false;
        // cameras before it are already placed, and mShadowCameraCount still holds the requested
        // number.
        for (int32_t slot = 0; slot < count; ++slot) {
            Camera* camera = mShadowCameras[slot].get();
            if (!camera)
                return false;
            PlaceCamera(camera);
        }
        return true;
    }
    // With a count of 0 or less a single camera with an empty suffix serves the light. It lives
    // outside the slots, so the count reads 0 although a camera exists.
    mShadowCameraCount = 0;
    if (!mpDefaultShadowCamera.get()) {
        Camera* camera = CreateShadowCamera(String());
        if (!self.get())
            return false;
        mpDefaultShadowCamera = camera;
    }
    Camera* camera = mpDefaultShadowCamera.get();
    if (!camera)
        return false;
    PlaceCamera(camera);
    return true;
}

void LightInstance::PlaceCamera(Camera* camera)
{
    Ptr<Agent> cameraAgent = camera->GetAgent();
    Node* node = cameraAgent ? cameraAgent->GetNode() : nullptr;
    Node* lightNode = mpAgent ? mpAgent->GetNode() : nullptr;
    if (!node || !lightNode)
        return;
    const Transform light = lightNode->GetWorldTransform();
    Quaternion rotation = light.mRot;
    Vector3 position = light.mTrans;
    // A node stores its place relative to its parent, so the light's world place is brought into
    // the parent's frame; the conjugate undoes a unit rotation. With an unrotated parent at (10,
    // 0, 0) and the light at (12, 0, 5), the local position is (2, 0, 5). Without a parent, the
    // world values are used as they are.
    if (Node* parent = node->GetParent()) {
        const Transform& place = parent->GetWorldTransform();
        const Quaternion inverse = place.mRot.Conjugate();
        position = inverse.Rotate(light.mTrans - place.mTrans);
        rotation = inverse * light.mRot;
    }
    node->SetLocalPosition(position);
    node->SetLocalRotation(rotation);
    node->Invalidate();
}

void LightInstance::CreateModuleProps()
{
    PropertySet props;
    auto set = [&props](const char* key, const auto& value) { props.SetKeyValue(Symbol(key), value, true); };
    set("Light Color", Color(1.0f, 1.0f, 1.0f, 1.0f));
    set("Light Intensity", 1.0f);
    set("Light Intensity Diffuse", 1.0f);
    set("Light Intensity Specular", 1.0f);
    set("Light Max Distance", 2.0f);
    set("Light Min Distance", 0.01f);
    set("Light Dimmer", 1.0f);
    set("Light Color Correction", 0.0f);
    set("Light Type", LightType(LightType::ePointLight));
    set("Light Key Light", false);
    // A light left at these values joins the group "default", which SetGroups makes on demand. The
    // value is a set of strings, the type that callback takes.
    Set<String> groups;
    groups.insert(String("default"));
    set("Light Groups", groups);
    set("Dynamic on LightMap", false);
    set("Light Turned On", true);
    set("Light Wrap Around", 0.0f);
    set("Light Spot Inner Radius", 0.2f);
    set("Light Spot Outer Radius", 0.9f);
    // Without a renderer there is no texture type to hold an empty handle of.
    if (MetaClassDescription* handleType = RenderSeam::Get().GetZ6TextureHandleDescription()) {
        // The texture type is known only at run time, so the typed setter cannot be used. The key
        // is looked up, or created, and then filled through the type description.
        PropertySet::KeyInfo* key = nullptr;
        PropertySet* owner = nullptr;
        props.GetKeyInfo(Symbol(kSpotTextureKey), &key, &owner, PropertySet::eLookupCreate);
        const HandleBase empty;
        if (key)
            props.SetKeyValueInternal(key, owner, &empty, handleType);
    }
    set("Light Spot Texture Translate", Vector2(0.0f, 0.0f));
    set("Light Spot Texture Scale", Vector2(1.0f, 1.0f));
    set("Light Spot Texture Shear", Vector2(0.0f, 0.0f));
    set("Light Spot Texture Shear Origin", Vector2(1.0f, 1.0f));
    set("Light Spot Texture Rotate", 0.0f);
    set("Light Spot Texture Rotate Origin", Vector2(1.0f, 1.0f));
    set("Light Ambient Occlusion", 0.0f);
    // Written last, once the local set holds every default; it is gone when the function returns.
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eLight), props);
}

MetaClassDescription* LightInstance::DescribeMetaClass(MetaClassDescription* d)
{
    // Static because the descriptions are handed over by address and must outlive this call. The
    // size has to match the AddMember calls below: another member needs a larger array and its own
    // index.
    static MetaMemberDescription sMembers[11];
    d->mLifecycle = &MetaLifecyclePooled<LightInstance>::kTable;
    // The agent pointer is described through the pointer base type, not as a pointer to Agent.
    d->AddMember(&sMembers[0], "mpAgent", MetaMemberOffset(&LightInstance::mpAgent), 0,
                 &GetMetaClassDescription<Ptr<PtrBase>>);
    d->AddMember(&sMembers[1], "mColor", MetaMemberOffset(&LightInstance::mColor), 0, &GetMetaClassDescription<Color>);
    d->AddMember(&sMembers[2], "mIntensity", MetaMemberOffset(&LightInstance::mIntensity), 0,
                 &GetMetaClassDescription<float>);
    d->AddMember(&sMembers[3], "mDiffuseIntensity", MetaMemberOffset(&LightInstance::mDiffuseIntensity), 0,
                 &GetMetaClassDescription<float>);
    d->AddMember(&sMembers[4], "mSpecularIntensity", MetaMemberOffset(&LightInstance::mSpecularIntensity), 0,
                 &GetMetaClassDescription<float>);
    d->AddMember(&sMembers[5], "mMaxDistance", MetaMemberOffset(&LightInstance::mMaxDistance), 0,
                 &GetMetaClassDescription<float>);
    d->AddMember(&sMembers[6], "mDimmer", MetaMemberOffset(&LightInstance::mDimmer), 0,
                 &GetMetaClassDescription<float>);
    d->AddMember(&sMembers[7], "mColorCorrection", MetaMemberOffset(&LightInstance::mColorCorrection), 0,
                 &GetMetaClassDescription<float>);
    d->AddMember(&sMembers[8], "mLightType", MetaMemberOffset(&LightInstance::mLightType), 0,
                 &GetMetaClassDescription<LightType>);
    d->AddMember(&sMembers[9], "mGroups", MetaMemberOffset(&LightInstance::mGroups), 0,
                 &GetMetaClassDescription<Set<Symbol>>);
    // The table ends here. Fields such as mMinDistance, mWrapAround and the spot settings are not
    // in it, so code walking these descriptions does not see them.
    d->AddMember(&sMembers[10], "mbDynamicOnLightMap", MetaMemberOffset(&LightInstance::mbDynamicOnLightMap), 0,
                 &GetMetaClassDescription<bool>);
    return d;
}

/*
 * Binds a camera to an agent and keeps its settings in step with the agent's property set.
 * AttachToAgent makes the camera, and SetAgent registers one setter per key and then runs them
 * all, so the first values and later key changes take the same path. Most setters only store a
 * value; the push and colour setters also notify the scene. CreateModuleProps writes the defaults
 * under the same key names, so the two lists of strings must agree. The destructor needs the agent
 * to reach the scene and the property set, and lets go of it only after using both.
 */
#include "navigation/cameras/NavigationCamera.h"
#include "navigation/cameras/UnitClamp.h"

#include "meta/MathTypeDescriptions.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"

namespace {

constexpr uint32_t kScreenEffectsChanged = 1;
constexpr float kMaxBlurIntensity = 2.0f;
// Must match the string bound in SetAgent, or ResetDelayMotionBlur would write a key that no
// setter listens to.
const Symbol kDelayMotionBlurKey("FX Delay Motion Blur");

float ClampBlurIntensity(float value)
{
    // The negated test also catches a value that is not a number, which fails every comparison:
    // NaN and -1 give 0, 1.5 stays, 3.5 gives 2.
    if (!(value > 0.0f))
        return 0.0f;
    return value < kMaxBlurIntensity ? value : kMaxBlurIntensity;
}

} // namespace

NavigationCamera::CameraList& NavigationCamera::GetCameraList()
{
    // Built on the first call, so a camera constructed during static initialisation still finds a
    // working list.
    static CameraList sList;
    return sList;
}

NavigationCamera::NavigationCamera()
{
    GetCameraList().PushBack(this);
}

NavigationCamera::~NavigationCamera()
{
    // Also when it was made active by name rather than pushed: the scene
    // must hear at once that its camera is gone.
    mbPushed = false;
    // Calls PopCamera directly because SetPushed(false) returns early for a camera whose flag was
    // never set.
    if (Scene* scene = mpAgent ? mpAgent->GetScene() : nullptr)
        scene->PopCamera(this);
    // The callbacks were registered with this object as their target; left in place, a later key
    // change would call into a destroyed camera.
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    GetCameraList().Remove(this);
    mpScene = nullptr;
    mpAgent = nullptr;
    Detach();
}

void NavigationCamera::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& moduleSchema)
{
    // The node is tested here because it is dereferenced below to hang the camera on it.
    if (!agent || !agent->GetNode() || !AgentModules::HasModule(agent, moduleSchema))
        return;
    // Object data of the scenes' camera type, so that they find it.
    auto* camera = new NavigationCamera;
    camera->SetAgent(agent);
    agent->GetNode()->AddObjData<Camera>(Symbol(), camera);
}

void NavigationCamera::SetAgent(const Ptr<Agent>& agent)
{
    // The old agent is released first: mpAgent is the only way back to its property set, so its
    // callbacks must go before the pointer is overwritten.
    Detach();
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    mpAgent = agent;
    mbViewDirty = true;
    // A null agent just unbinds the camera; the settings keep their last values.
    if (!agent)
        return;
    if (Node* node = agent->GetNode())
        node->AddListener(this);
    // Taken before the callbacks run, since the colour setters reach the scene through mpScene.
    mpScene = Ptr<Scene>(agent->GetScene());
    PropertySet* props = agent->GetAgentProps().GetObject();
    if (!props)
        return;
    // Generic because the setters take bool, float or Color. A new key needs a line here and a
    // default in CreateModuleProps.
    auto bind = [&](const char* key, auto function) { props->AddKeyCallback(Symbol(key), this, function); };
    bind("Field of View", &NavigationCamera::SetFOV);
    bind("Clip Plane - Near", &NavigationCamera::SetNearClip);
    bind("Clip Plane - Far", &NavigationCamera::SetFarClip);
    bind("Camera Push", &NavigationCamera::SetPushed);
    bind("Cull Objects", &NavigationCamera::SetCullObjects);
    bind("Depth Of Field Enabled", &NavigationCamera::SetDOFEnabled);
    bind("Depth Of Field - Near", &NavigationCamera::SetDOFNear);
    bind("Depth Of Field - Far", &NavigationCamera::SetDOFFar);
    bind("Depth Of Field Fall Off - Near", &NavigationCamera::SetDOFNearRamp);
    bind("Depth Of Field Fall Off - Far", &NavigationCamera::SetDOFFarRamp);
    bind("FX Color Enabled", &NavigationCamera::SetFXColorActive);
    bind("FX Color Tint", &NavigationCamera::SetFXColor);
    bind("FX Color Opacity", &NavigationCamera::SetFXColorOpacity);
    bind("FX Levels Enabled", &NavigationCamera::SetFXLevelsActive);
    bind("FX Levels Black Point", &NavigationCamera::SetFXLevelsBlack);
    bind("FX Levels White Point", &NavigationCamera::SetFXLevelsWhite);
    bind("FX Levels Intensity", &NavigationCamera::SetFXLevelsIntensity);
    bind("FX Levels Saturation R", &NavigationCamera::SetFXLevelsSaturationR);
    bind("FX Levels Saturation G", &NavigationCamera::SetFXLevelsSaturationG);
    bind("FX Levels Saturation B", &NavigationCamera::SetFXLevelsSaturationB);
    bind("FX Levels Saturation RGB", &NavigationCamera::SetFXLevelsSaturationRGB);
    bind("FX Radial Blur Enabled", &NavigationCamera::SetFXRadialBlurActive);
    bind("FX Radial Blur Intensity", &NavigationCamera::SetFXRadialBlurIntensity);
    bind("FX Radial Blur In Radius", &NavigationCamera::SetFXRadialBlurInnerRadius);
    bind("FX Radial Blur Out Radius", &NavigationCamera::SetFXRadialBlurOuterRadius);
    bind("FX Radial Blur Tint", &NavigationCamera::SetFXRadialBlurTint);
    bind("FX Radial Blur Tint Intensity", &NavigationCamera::SetFXRadialBlurTintIntensity);
    bind("FX Radial Blur Scale", &NavigationCamera::SetFXRadialBlurScale);
    bind("FX Motion Blur Enabled", &NavigationCamera::SetFXMotionBlurActive);
    bind("FX Motion Blur Intensity", &NavigationCamera::SetFXMotionBlurIntensity);
    bind("FX Motion Blur Movement Threshold Enabled", &NavigationCamera::SetFXMotionBlurMoveThresholdActive);
    bind("FX Motion Blur Movement Threshold", &NavigationCamera::SetFXMotionBlurMoveThreshold);
    bind("FX Motion Blur Rotation Threshold Enabled", &NavigationCamera::SetFXMotionBlurRotateThresholdActive);
    bind("FX Motion Blur Rotation Threshold", &NavigationCamera::SetFXMotionBlurRotateThreshold);
    bind("FX Delay Motion Blur", &NavigationCamera::SetFXDelayMotionBlur);
    // Applies the values already in the set; registering alone would leave the fields at their
    // initial values until a key changed.
    props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
}

void NavigationCamera::CreateModuleProps()
{
    PropertySet props;
    // The value goes on with the literal's own type, so write 60.0f rather than 60 for a key whose
    // setter takes a float.
    auto set = [&props](const char* key, const auto& value) { props.SetKeyValue(Symbol(key), value, true); };
    set("Field of View", 60.0f);
    set("Clip Plane - Near", 0.01f);
    set("Clip Plane - Far", 200.0f);
    set("Camera Push", false);
    set("Cull Objects", true);
    set("Depth Of Field Enabled", false);
    set("Depth Of Field - Near", 2.0f);
    set("Depth Of Field - Far", 4.0f);
    set("Depth Of Field Fall Off - Near", 1.0f);
    set("Depth Of Field Fall Off - Far", 4.0f);
    set("Exclude from Auto Director", false);
    set("FX Color Enabled", false);
    set("FX Color Tint", Color(1.0f, 0.0f, 0.0f, 1.0f));
    set("FX Color Opacity", 0.5f);
    set("FX Levels Enabled", false);
    set("FX Levels Black Point", 0.0f);
    set("FX Levels White Point", 1.0f);
    set("FX Levels Intensity", 1.0f);
    set("FX Levels Saturation R", 1.0f);
    set("FX Levels Saturation G", 1.0f);
    set("FX Levels Saturation B", 1.0f);
    set("FX Levels Saturation RGB", 1.0f);
    set("FX Radial Blur Enabled", false);
    set("FX Radial Blur Intensity", 1.0f);
    set("FX Radial Blur In Radius", 0.0f);
    set("FX Radial Blur Out Radius", 1.0f);
    set("FX Radial Blur Tint", Color(1.0f, 0.0f, 0.0f, 1.0f));
    set("FX Radial Blur Tint Intensity", 0.0f);
    set("FX Radial Blur Scale", 1.0f);
    set("FX Motion Blur Enabled", false);
    set("FX Motion Blur Intensity", 1.0f);
    set("FX Motion Blur Movement Threshold Enabled", true);
    set("FX Motion Blur Movement Threshold", 8.0f);
    set("FX Motion Blur Rotation Threshold Enabled", true);
    set("FX Motion Blur Rotation Threshold", 12.0f);
    set("FX Delay Motion Blur", false);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eCamera), props);
}

void NavigationCamera::SetPushed(bool pushed)
{
    // A key written again with the same value must not push or pop the camera a second time.
    if (pushed == mbPushed)
        return;
    mbPushed = pushed;
    Scene* scene = mpAgent ? mpAgent->GetScene() : nullptr;
    if (!scene)
        return;
    if (pushed)
        scene->PushCamera(this);
    else
        scene->PopCamera(this);
}

void NavigationCamera::MarkSceneDirty()
{
    if (Scene* scene = mpScene.get())
        scene->MarkRenderObjectsDirty(kScreenEffectsChanged);
}

void NavigationCamera::SetFXColorActive(bool value)
{
    // An unchanged value returns early, so rewriting the key does not make the scene refresh its
    // render objects.
    if (value == mFXColorActive)
        return;
    mFXColorActive = value;
    MarkSceneDirty();
}

void NavigationCamera::SetFXColor(Color value)
{
    if (value == mFXColor)
        return;
    mFXColor = value;
    MarkSceneDirty();
}

void NavigationCamera::SetFXColorOpacity(float value)
{
    // Exact comparison without tolerance: going from 0.5 to 0.5001 marks the scene. The opacity is
    // not limited to a range here.
    if (value == mFXColorOpacity)
        return;
    mFXColorOpacity = value;
    MarkSceneDirty();
}

void NavigationCamera::SetFXRadialBlurIntensity(float value)
{
    mFXRadialBlurIntensity = ClampBlurIntensity(value);
}

void NavigationCamera::SetFXRadialBlurTintIntensity(float value)
{
    // Shares the limit of the blur intensity, so a tint intensity may go up to 2, not 1.
    mFXRadialBlurTintIntensity = ClampBlurIntensity(value);
}

void NavigationCamera::SetFXRadialBlurInnerRadius(float value)
{
    const float inner = ClampUnit(value);
    // A refused radius is dropped silently and not remembered. With outer at 1, asking for 1.5
    // clamps to 1, fails 1 > 1 and leaves the inner radius as it was.
    if (mFXRadialBlurOuterRadius > inner)
        mFXRadialBlurInnerRadius = inner;
}

void NavigationCamera::SetFXRadialBlurOuterRadius(float value)
{
    const float outer = ClampUnit(value);
    // Tested against the inner radius in force, so order matters when both move. From 0/0.3 to
    // 0.5/0.8 set the outer first; from 0.5/0.8 to 0.1/0.3 set the inner first, otherwise the
    // first call is refused.
    if (mFXRadialBlurInnerRadius < outer)
        mFXRadialBlurOuterRadius = outer;
}

void NavigationCamera::SetFXRadialBlurScale(float value)
{
    // Negative values and NaN become 0; there is no upper limit.
    mFXRadialBlurScale = value > 0.0f ? value : 0.0f;
}

void NavigationCamera::GetDOF(float& farDistance, float& nearDistance, float& farRamp, float& nearRamp) const
{
    // Far comes before near in both pairs. All four are floats, so swapped arguments would compile
    // unnoticed.
    farDistance = mDOFFar;
    nearDistance = mDOFNear;
    farRamp = mDOFFarRamp;
    nearRamp = mDOFNearRamp;
}

void NavigationCamera::SetDOF(float farDistance, float nearDistance, float farRamp, float nearRamp)
{
    // Same order as GetDOF, so its results can be passed straight back. Only the fields change,
    // not the agent's keys: a later callback from a depth of field key overwrites the value set
    // here.
    mDOFFar = farDistance;
    mDOFNear = nearDistance;
    mDOFFarRamp = farRamp;
    mDOFNearRamp = nearRamp;
}

void NavigationCamera::ResetDelayMotionBlur()
{
    if (!mbFXDelayMotionBlur || !mpAgent)
        return;
    // Written through the key rather than the field; if only the flag were cleared, the key would
    // still hold true and the next run of the callbacks would set the flag again.
    if (PropertySet* props = mpAgent->GetAgentProps().GetObject())
        props->SetKeyValue(kDelayMotionBlurKey, false, true);
}

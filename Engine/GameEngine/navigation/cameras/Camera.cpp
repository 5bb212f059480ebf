/*
 * Connects a camera to its agent: the agent's properties drive the camera's settings, and the
 * camera reports pushes and screen effect changes to the agent's scene. AttachToAgent creates the
 * camera, SetAgent binds one setter to each property key and then runs them all once, and later
 * property changes arrive through the same setters. Every camera is also entered in one global
 * list from constructor to destructor. Cameras made for a bare projection matrix have no agent and
 * belong to a separate cache, which ClearProjectionCache empties.
 */
#include "navigation/cameras/Camera.h"
#include "navigation/cameras/UnitClamp.h"

#include <cstring>

#include "meta/MathTypeDescriptions.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"

namespace navigation {

namespace {

constexpr uint32_t kScreenEffectsChanged = 1;
constexpr float kMaxBlurIntensity = 2.0f;
const Symbol kDelayMotionBlurKey("FX Delay Motion Blur");

float ClampBlurIntensity(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value < kMaxBlurIntensity ? value : kMaxBlurIntensity;
}

} // namespace

Camera::CameraList& Camera::GetCameraList()
{
    // Built on first use, so a camera constructed during static initialization already finds the
    // list.
    static CameraList sList;
    return sList;
}

Camera::ProjectionCache& Camera::GetProjectionCache()
{
    static ProjectionCache sCache;
    return sCache;
}

Camera::Camera()
{
    GetCameraList().PushBack(this);
}

Camera::~Camera()
{
    // Also when it was made active by name rather than pushed: the scene
    // must hear at once that its camera is gone.
    mbPushed = false;
    // Calls the scene directly, since SetPushed(false) would return early for a camera whose flag
    // is not set. It must happen while mpAgent still leads to the scene.
    if (Scene* scene = mpAgent ? mpAgent->GetScene() : nullptr)
        scene->PopCamera(this);
    // The callbacks hold this pointer, so they have to go before the object does.
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    GetCameraList().Remove(this);
    // A cached camera deleted by anyone but the cache must not stay in it.
    ProjectionCache& cache = GetProjectionCache();
    // The head has no predecessor, so it needs its own test; any other cached camera is recognised
    // by having one. ClearProjectionCache removes a camera before deleting it, and then neither
    // test holds.
    if (cache.GetHead() == this || ProjectionCache::Prev(this))
        cache.Remove(this);
    mpScene = nullptr;
    mpAgent = nullptr;
    Detach();
}

// Does nothing for a null agent, an agent without a node, or one that does not have the module.
void Camera::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& moduleSchema)
{
    if (!agent || !agent->GetNode() || !AgentModules::HasModule(agent, moduleSchema))
        return;
    // Object data of the scenes' camera type, so that they find it.
    auto* camera = new Camera;
    // Runs the property callbacks at once, so a camera whose "Camera Push" is set is pushed to the
    // scene before it is added to the node.
    camera->SetAgent(agent);
    agent->GetNode()->AddObjData<::Camera>(Symbol(), camera);
}

// Can be called again to change the agent. The ties to the old one are cut first, while mpAgent
// still names it; a null agent leaves the camera without new bindings.
void Camera::SetAgent(const Ptr<Agent>& agent)
{
    Detach();
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    mpAgent = agent;
    mbViewDirty = true;
    if (!agent)
        return;
    if (Node* node = agent->GetNode())
        node->AddListener(this);
    // Kept for MarkSceneDirty, which the effect setters below may already call while the callbacks
    // run.
    mpScene = Ptr<Scene>(agent->GetScene());
    PropertySet* props = agent->GetAgentProps().GetObject();
    if (!props)
        return;
    // The setter's type is deduced for each call, so bool, float and Color settings share this
    // helper. Each key must be spelled as in CreateModuleProps, or the setter is not tied to the
    // default written there.
    auto bind = [&](const char* key, auto function) { props->AddKeyCallback(Symbol(key), this, function); };
    bind("Field of View", &Camera::SetFOV);
    bind("Clip Plane - Near", &Camera::SetNearClip);
    bind("Clip Plane - Far", &Camera::SetFarClip);
    bind("Camera Push", &Camera::SetPushed);
    bind("Cull Objects", &Camera::SetCullObjects);
    bind("Depth Of Field Enabled", &Camera::SetDOFEnabled);
    bind("Depth Of Field - Near", &Camera::SetDOFNear);
    bind("Depth Of Field - Far", &Camera::SetDOFFar);
    bind("Depth Of Field Fall Off - Near", &Camera::SetDOFNearRamp);
    bind("Depth Of Field Fall Off - Far", &Camera::SetDOFFarRamp);
    bind("FX Color Enabled", &Camera::SetFXColorActive);
    bind("FX Color Tint", &Camera::SetFXColor);
    bind("FX Color Opacity", &Camera::SetFXColorOpacity);
    bind("FX Levels Enabled", &Camera::SetFXLevelsActive);
    bind("FX Levels Black Point", &Camera::SetFXLevelsBlack);
    bind("FX Levels White Point", &Camera::SetFXLevelsWhite);
    bind("FX Levels Intensity", &Camera::SetFXLevelsIntensity);
    bind("FX Levels Saturation R", &Camera::SetFXLevelsSaturationR);
    bind("FX Levels Saturation G", &Camera::SetFXLevelsSaturationG);
    bind("FX Levels Saturation B", &Camera::SetFXLevelsSaturationB);
    bind("FX Levels Saturation RGB", &Camera::SetFXLevelsSaturationRGB);
    bind("FX Radial Blur Enabled", &Camera::SetFXRadialBlurActive);
    bind("FX Radial Blur Intensity", &Camera::SetFXRadialBlurIntensity);
    bind("FX Radial Blur In Radius", &Camera::SetFXRadialBlurInnerRadius);
    bind("FX Radial Blur Out Radius", &Camera::SetFXRadialBlurOuterRadius);
    bind("FX Radial Blur Tint", &Camera::SetFXRadialBlurTint);
    bind("FX Radial Blur Tint Intensity", &Camera::SetFXRadialBlurTintIntensity);
    bind("FX Radial Blur Scale", &Camera::SetFXRadialBlurScale);
    bind("FX Motion Blur Enabled", &Camera::SetFXMotionBlurActive);
    bind("FX Motion Blur Intensity", &Camera::SetFXMotionBlurIntensity);
    bind("FX Motion Blur Movement Threshold Enabled", &Camera::SetFXMotionBlurMoveThresholdActive);
    bind("FX Motion Blur Movement Threshold", &Camera::SetFXMotionBlurMoveThreshold);
    bind("FX Motion Blur Rotation Threshold Enabled", &Camera::SetFXMotionBlurRotateThresholdActive);
    bind("FX Motion Blur Rotation Threshold", &Camera::SetFXMotionBlurRotateThreshold);
    bind("FX Delay Motion Blur", &Camera::SetFXDelayMotionBlur);
    // Comes after all the bindings: it hands the present property values to the setters, which
    // would otherwise wait for the next change.
    props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
}

// Writes the camera module's property file with its defaults. A new setting needs an entry here
// and a binding in SetAgent.
void Camera::CreateModuleProps()
{
    PropertySet props;
    // The literal's own type is passed on, so float settings are written as 60.0f and not 60.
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

// A repeated value returns early, so the scene does not get the same push or pop twice. Without an
// agent or a scene the flag alone changes.
void Camera::SetPushed(bool pushed)
{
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

void Camera::MarkSceneDirty()
{
    // Cameras from the projection cache have no scene, and for them this does nothing.
    if (Scene* scene = mpScene.get())
        scene->MarkRenderObjectsDirty(kScreenEffectsChanged);
}

void Camera::SetFXColorActive(bool value)
{
    // Setting the same value again must not make the scene refresh its render objects.
    if (value == mFXColorActive)
        return;
    mFXColorActive = value;
    MarkSceneDirty();
}

void Camera::SetFXColor(Color value)
{
    if (value == mFXColor)
        return;
    mFXColor = value;
    MarkSceneDirty();
}

void Camera::SetFXColorOpacity(float value)
{
    if (value == mFXColorOpacity)
        return;
    mFXColorOpacity = value;
    MarkSceneDirty();
}

// Limited to 0 through 2. Unlike the colour setters, it does not mark the scene dirty.
void Camera::SetFXRadialBlurIntensity(float value)
{
    mFXRadialBlurIntensity = ClampBlurIntensity(value);
}

void Camera::SetFXRadialBlurTintIntensity(float value)
{
    mFXRadialBlurTintIntensity = ClampBlurIntensity(value);
}

// Keeps the inner radius below the outer one. A value that would reach or pass it is ignored, not
// cut down: with an outer radius of 0.5, 0.4 is taken, while 0.5 and 0.7 leave the old value in
// place.
void Camera::SetFXRadialBlurInnerRadius(float value)
{
    const float inner = ClampUnit(value);
    if (mFXRadialBlurOuterRadius > inner)
        mFXRadialBlurInnerRadius = inner;
}

// The counterpart of the inner radius, so the order of calls matters. Going from 0.1 and 0.3 to
// 0.5 and 0.8 needs the outer radius first; the other way round, 0.5 is refused against 0.3 and
// the inner radius stays 0.1.
void Camera::SetFXRadialBlurOuterRadius(float value)
{
    const float outer = ClampUnit(value);
    if (mFXRadialBlurInnerRadius < outer)
        mFXRadialBlurOuterRadius = outer;
}

void Camera::SetFXRadialBlurScale(float value)
{
    // Negative values and NaN become 0; there is no upper limit.
    mFXRadialBlurScale = value > 0.0f ? value : 0.0f;
}

void Camera::GetDOF(float& farDistance, float& nearDistance, float& farRamp, float& nearRamp) const
{
    farDistance = mDOFFar;
    nearDistance = mDOFNear;
    farRamp = mDOFFarRamp;
    nearRamp = mDOFNearRamp;
}

// Far comes before near in both pairs, as in GetDOF. All four are floats, so the compiler does not
// notice swapped arguments. The values are stored unchecked.
void Camera::SetDOF(float farDistance, float nearDistance, float farRamp, float nearRamp)
{
    mDOFFar = farDistance;
    mDOFNear = nearDistance;
    mDOFFarRamp = farRamp;
    mDOFNearRamp = nearRamp;
}

void Camera::ResetDelayMotionBlur()
{
    if (!mbFXDelayMotionBlur || !mpAgent)
        return;
    // Changes the agent's property and not the member, so the two do not drift apart; SetAgent
    // bound this key to SetFXDelayMotionBlur.
    if (PropertySet* props = mpAgent->GetAgentProps().GetObject())
        props->SetKeyValue(kDelayMotionBlurKey, false, true);
}

// Returns the cached camera for this matrix, or makes one. The cache owns it, so the pointer is
// good until ClearProjectionCache runs.
Camera* Camera::GetForProjection(const Matrix4& projection)
{
    ProjectionCache& cache = GetProjectionCache();
    // Compares the matrices byte for byte: the slightest difference, even 0.0 against -0.0, leads
    // to another camera, and the cache grows until it is cleared.
    for (Camera* camera = cache.GetHead(); camera; camera = ProjectionCache::Next(camera))
        if (std::memcmp(camera->mProjection.m, projection.m, sizeof(projection.m)) == 0)
            return camera;
    auto* camera = new Camera;
    camera->mbCustomProjection = true;
    camera->mbProjectionLocked = true;
    camera->mProjection = projection;
    // There is no agent to take a position from, so the view is set here.
    camera->mView.Identity();
    cache.PushBack(camera);
    return camera;
}

void Camera::ClearProjectionCache()
{
    ProjectionCache& cache = GetProjectionCache();
    // Takes the head anew each round, because the links of a deleted camera can no longer be
    // followed.
    while (Camera* camera = cache.GetHead()) {
        cache.Remove(camera);
        delete camera;
    }
}

} // namespace navigation

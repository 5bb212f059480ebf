/*
 * Draws an agent's scene again through another agent's camera. SetAgent registers the object with
 * the scene and binds property callbacks that write its fields; BuildRenderList and
 * ComputeViewport read those fields on each call, so a changed property takes effect the next time
 * they run. mpScene records which scene's viewport list holds this object: it is null while
 * detached and must change together with that list.
 */
#include "renderobjects/objects/RenderObject_Viewport.h"

#include "core/math/SaturatingConversion.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/modules/AgentModules.h"
#include "scene/Scene.h"

namespace {

const Symbol kViewportOrigin("Viewport Origin");
const Symbol kViewportSize("Viewport Size");
const Symbol kViewportCamera("Viewport Camera");
const Symbol kViewportRelative("Viewport Relative");

// Toward zero, as the rectangle's integers take it; a script's NaN or
// out-of-range value stops at the ends of the range.
int32_t Truncate(float value)
{
    // A float widens to double exactly, so only the conversion changes the value: 204.8 gives 204
    // and -0.5 gives 0.
    return SaturatingToInt(double(value));
}

} // namespace

RenderObject_Viewport::~RenderObject_Viewport()
{
    // The scene's list refers to this object by address, so the entry has to go before the object
    // does.
    if (mpScene)
        mpScene->RemoveViewportObject(this);
}

void RenderObject_Viewport::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    // Attaching twice keeps the one object.
    if (!agent || !agent->GetNode() || agent->GetNode()->GetObjData<RenderObject_Viewport>(Symbol(), false))
        return;
    AgentModules::AttachModuleObject<RenderObject_Viewport>(agent, module);
}

void RenderObject_Viewport::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(kViewportOrigin, Vector2(0.0f, 0.0f), true);
    // Fractions, since the relative flag below is on: on a 1280 x 720 picture this is 256 x 144
    // pixels.
    props.SetKeyValue(kViewportSize, Vector2(0.2f, 0.2f), true);
    props.SetKeyValue(kViewportCamera, String("cam_default"), true);
    props.SetKeyValue(kViewportRelative, true, true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eViewport), props);
}

void RenderObject_Viewport::SetAgent(const Ptr<Agent>& agent)
{
    mpAgent = agent;
    Scene* scene = agent ? agent->GetScene() : nullptr;
    // Moving to another agent of the same scene keeps the one registration. A null agent, or one
    // without a scene, leaves the old scene and joins none.
    if (scene != mpScene) {
        if (mpScene)
            mpScene->RemoveViewportObject(this);
        mpScene = scene;
        if (mpScene)
            mpScene->AddViewportObject(this);
    }
    if (PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr) {
        props->AddKeyCallback(kViewportOrigin, this, &RenderObject_Viewport::SetViewportOrigin);
        props->AddKeyCallback(kViewportSize, this, &RenderObject_Viewport::SetViewportSize);
        props->AddKeyCallback(kViewportCamera, this, &RenderObject_Viewport::SetCamera);
        props->AddKeyCallback(kViewportRelative, this, &RenderObject_Viewport::SetViewportRelative);
        // Comes after the four bindings, so values already in the properties reach the setters now
        // instead of at their next change.
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    }
}

void RenderObject_Viewport::BuildRenderList(uint32_t layerMask)
{
    if (!mpScene)
        return;
    // Agent names are unique across scenes; the camera must be in this one.
    Ptr<Agent> cameraAgent = Agent::FindAgent(Symbol(mCamera.c_str()));
    Camera* camera = cameraAgent && cameraAgent->GetScene() == mpScene ? Camera::GetAgentCamera(*cameraAgent) : nullptr;
    if (!camera)
        return;
    for (RenderObjectInterface* object = mpScene->GetRenderObjects().GetHead(); object;
         object = Scene::RenderObjectList::Next(object))
        if (!object->IsAgentHidden())
            mRenderList.Submit(*object, camera, Z6CullingModeInterface::eDefault, layerMask, true);
    // Sorts once, after every visible object is in, and only the layers submitted. The list is not
    // emptied here; that is left to ClearRenderList.
    mRenderList.SortLayers(layerMask);
}

void RenderObject_Viewport::ComputeViewport(ViewportRect& out) const
{
    out = ViewportRect();
    if (mbViewportRelative) {
        int width = 0, height = 0;
        RenderDevice::GetResolution(width, height);
        int x0 = 0, y0 = 0;
        // Width and height go in as the whole resolution and come back as the picture's size, with
        // x0 and y0 its corner. For a 1280 x 720 picture centred on 1280 x 1024, y0 is 152 and an
        // origin of 0.5 gives y = 360 + 152 = 512.
        if (RenderDevice::State().mForceAspect)
            RenderDevice::LetterboxRect(width, height, x0, y0, width, height);
        out.x = Truncate(mViewportOrigin.x * float(width)) + x0;
        out.y = Truncate(mViewportOrigin.y * float(height)) + y0;
        out.width = Truncate(mViewportSize.x * float(width));
        out.height = Truncate(mViewportSize.y * float(height));
    } else {
        // Pixel values count from the back buffer's corner, so no bar offset is added even while
        // the aspect is forced.
        out.x = Truncate(mViewportOrigin.x);
        out.y = Truncate(mViewportOrigin.y);
        out.width = Truncate(mViewportSize.x);
        out.height = Truncate(mViewportSize.y);
    }
    out.minZ = 0.0f;
    out.maxZ = 1.0f;
}

MetaClassDescription* RenderObject_Viewport::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<RenderObject_Viewport>::kTable;
    return description;
}

// The one place where the navigation library meets the engine.
#include "navigation/NavigationInstall.h"

#include "navigation/cameras/Camera.h"
#include "scene/render/SceneRenderHooks.h"
#include "scene/Scene.h"
#include "scene/seams/AgentModuleSeam.h"
#include "shell/seams/NavigationSeam.h"

namespace {

class CameraModule : public AgentModuleSeam {
public:
    void CameraAttachToAgent(const Ptr<Agent>& agent, const Module& module) override
    {
        navigation::Camera::AttachToAgent(agent, module);
    }
    void CameraCreateModuleProps() override { navigation::Camera::CreateModuleProps(); }
};

class Navigation : public NavigationSeam {
public:
    void CameraClearProjectionCache() override { navigation::Camera::ClearProjectionCache(); }
    void CameraUpdateAllProjections() override { navigation::Camera::UpdateAllProjections(); }
};

// The scenes ask any camera; only this library's have effects of their own.
bool GetCameraAfterEffects(::Camera* camera, CameraAfterEffects& out)
{
    auto* own = dynamic_cast<navigation::Camera*>(camera);
    return own && own->GetAfterEffects(out);
}

CameraModule sCameraModule;
Navigation sNavigation;
int sInstalls = 0;
AgentModuleSeam* sPreviousModules = nullptr;
NavigationSeam* sPreviousNavigation = nullptr;
bool (*sPreviousAfterEffects)(::Camera*, CameraAfterEffects&) = nullptr;

} // namespace

void InstallNavigation()
{
    if (sInstalls++ > 0)
        return;
    navigation::Camera::RegisterDescription();
    sPreviousModules = AgentModuleSeam::Install(&sCameraModule);
    sPreviousNavigation = NavigationSeam::Install(&sNavigation);
    sPreviousAfterEffects = Scene::sRenderHooks.mpGetCameraAfterEffects;
    Scene::sRenderHooks.mpGetCameraAfterEffects = &GetCameraAfterEffects;
}

void UninstallNavigation()
{
    if (sInstalls == 0 || --sInstalls > 0)
        return;
    AgentModuleSeam::Install(sPreviousModules);
    NavigationSeam::Install(sPreviousNavigation);
    Scene::sRenderHooks.mpGetCameraAfterEffects = sPreviousAfterEffects;
}

// The one place where the navigation library meets the engine.
#include "navigation/NavigationInstall.h"

#include "navigation/cameras/Camera.h"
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

CameraModule sCameraModule;
Navigation sNavigation;
int sInstalls = 0;
AgentModuleSeam* sPreviousModules = nullptr;
NavigationSeam* sPreviousNavigation = nullptr;

} // namespace

void InstallNavigation()
{
    if (sInstalls++ > 0)
        return;
    navigation::Camera::RegisterDescription();
    sPreviousModules = AgentModuleSeam::Install(&sCameraModule);
    sPreviousNavigation = NavigationSeam::Install(&sNavigation);
}

void UninstallNavigation()
{
    if (sInstalls == 0 || --sInstalls > 0)
        return;
    AgentModuleSeam::Install(sPreviousModules);
    NavigationSeam::Install(sPreviousNavigation);
}

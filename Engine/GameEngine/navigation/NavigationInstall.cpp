// The navigation library's part of the composition root
// (Install/EngineInstall.h): the camera's description, the camera module's row
// (attach operation and schema writer), and the shell's projection calls
// through NavigationSeam (projection-only cameras for the screen draws, the
// projection cache cleared at shutdown, every
// camera's planes after a window resize). The cameras' own screen effects
// reach the scenes through the abstract camera's GetAfterEffects. The
// navigation camera's mode type is here already, so that scripts can set it.
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "navigation/cameras/NavCamEnumMode.h"
#include "navigation/cameras/NavigationCamera.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"
#include "shell/seams/NavigationSeam.h"

namespace {

class Navigation : public NavigationSeam {
public:
    void CameraClearProjectionCache() override { NavigationCamera::ClearProjectionCache(); }
    Camera* CameraGetForProjection(const Matrix4& projection) override
    {
        return NavigationCamera::GetForProjection(projection);
    }
    void CameraUpdateAllProjections() override { NavigationCamera::UpdateAllProjections(); }
    MetaClassDescription* GetNavCamModeDescription() override { return GetMetaClassDescription<NavCamEnumMode>(); }
};

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachCamera, AgentModules::eSchemaCamera, &NavigationCamera::AttachToAgent,
     &NavigationCamera::CreateModuleProps},
};

LibraryInstall sInstalled;

} // namespace

void RegisterNavigationTypes()
{
    NavigationCamera::RegisterDescription();
}

void InstallNavigation()
{
    static Navigation sNavigation;
    sInstalled.Install(sNavigation);
    AgentModules::Register(sInstalled, kModules);
}

void UninstallNavigation()
{
    sInstalled.Uninstall();
}

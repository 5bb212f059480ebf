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
#include "navigation/cameras/Camera.h"
#include "navigation/cameras/NavCamEnumMode.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"
#include "shell/seams/NavigationSeam.h"

namespace {

class Navigation : public NavigationSeam {
public:
    void CameraClearProjectionCache() override { navigation::Camera::ClearProjectionCache(); }
    ::Camera* CameraGetForProjection(const Matrix4& projection) override
    {
        return navigation::Camera::GetForProjection(projection);
    }
    void CameraUpdateAllProjections() override { navigation::Camera::UpdateAllProjections(); }
    MetaClassDescription* GetNavCamModeDescription() override { return GetMetaClassDescription<NavCamEnumMode>(); }
};

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachCamera, AgentModules::eSchemaCamera, &navigation::Camera::AttachToAgent,
     &navigation::Camera::CreateModuleProps},
};

LibraryInstall sInstalled;

} // namespace

void InstallNavigation()
{
    static Navigation sNavigation;
    navigation::Camera::RegisterDescription();
    sInstalled.Install(sNavigation);
    AgentModules::Register(sInstalled, kModules);
}

void UninstallNavigation()
{
    sInstalled.Uninstall();
}

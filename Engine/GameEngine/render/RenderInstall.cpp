// The render library's part of the composition root (Install/EngineInstall.h):
// the render device as the RenderSeam the shell, the resource cache and the
// scenes call (with the scenes' shadow managers), and the after-effect module's row of the agent modules.
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "render/aftereffects/AfterEffect.h"
#include "render/DeviceRender.h"
#include "render/textures/TextureRegistrations.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"

namespace {

DeviceRender sDevice;
LibraryInstall sInstalled;

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachAfterEffect, AgentModules::eSchemaAfterEffect, &AfterEffect::AttachToAgent,
     &AfterEffect::CreateModuleProps},
};

} // namespace

void InstallRender()
{
    RegisterTextureTypes();
    sInstalled.Install(sDevice);
    AgentModules::Register(sInstalled, kModules);
}

void UninstallRender()
{
    sInstalled.Uninstall();
}

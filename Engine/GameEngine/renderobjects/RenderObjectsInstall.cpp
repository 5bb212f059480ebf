// The render objects' part of the composition root (Install/EngineInstall.h):
// the render list every new scene makes (RenderListSeam) and the viewport
// module's row of the agent modules.
#include <memory>

#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/objects/RenderObject_Viewport.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"
#include "scene/seams/RenderListSeam.h"

namespace {

class Lists : public RenderListSeam {
public:
    std::unique_ptr<SceneRenderList> CreateRenderList() override { return std::make_unique<RenderList>(); }
};

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachViewport, AgentModules::eSchemaViewport, &RenderObject_Viewport::AttachToAgent,
     &RenderObject_Viewport::CreateModuleProps},
};

LibraryInstall sInstalled;

} // namespace

void InstallRenderObjects()
{
    RegisterMeshTypes();
    static Lists sLists;
    sInstalled.Install(sLists);
    AgentModules::Register(sInstalled, kModules);
}

void UninstallRenderObjects()
{
    sInstalled.Uninstall();
}

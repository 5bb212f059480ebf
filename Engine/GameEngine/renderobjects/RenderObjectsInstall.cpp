// The render objects' part of the composition root (Install/EngineInstall.h):
// the render list every new scene makes (RenderListSeam), the font types, and
// the rows of the text and viewport modules among the agent modules.
#include <memory>

#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/objects/RenderObject_Viewport.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "renderobjects/text/TextAlignmentType.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"
#include "scene/seams/RenderListSeam.h"

namespace {

class Lists : public RenderListSeam {
public:
    std::unique_ptr<SceneRenderList> CreateRenderList() override { return std::make_unique<RenderList>(); }
};

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachText, AgentModules::eSchemaText, &RenderObject_Text::AttachToAgent,
     &RenderObject_Text::CreateModuleProps},
    {AgentModules::eAttachViewport, AgentModules::eSchemaViewport, &RenderObject_Viewport::AttachToAgent,
     &RenderObject_Viewport::CreateModuleProps},
};

LibraryInstall sInstalled;

} // namespace

void InstallRenderObjects()
{
    RegisterMeshTypes();
    static Lists sLists;
    RegisterFontTypes();
    GetMetaClassDescription<TextAlignmentType>();
    GetMetaClassDescription<RenderObject_Text>();
    sInstalled.Install(sLists);
    AgentModules::Register(sInstalled, kModules);
}

void UninstallRenderObjects()
{
    sInstalled.Uninstall();
}

// The one place where the render objects meet the scenes.
#include "renderobjects/RenderObjectsInstall.h"

#include <memory>

#include "renderobjects/lists/RenderList.h"
#include "renderobjects/objects/RenderObject_Viewport.h"
#include "scene/seams/AgentModuleSeam.h"
#include "scene/seams/RenderListSeam.h"

namespace {

class Lists : public RenderListSeam {
public:
    std::unique_ptr<SceneRenderList> CreateRenderList() override { return std::make_unique<RenderList>(); }
};

class Modules : public AgentModuleSeam {
public:
    void RenderObject_ViewportAttachToAgent(const Ptr<Agent>& agent, const Module& module) override
    {
        RenderObject_Viewport::AttachToAgent(agent, module);
    }
    void RenderObject_ViewportCreateModuleProps() override { RenderObject_Viewport::CreateModuleProps(); }
};

Lists sLists;
Modules sModules;
RenderListSeam* sPreviousLists = nullptr;
AgentModuleSeam* sPreviousModules = nullptr;
bool sInstalled = false;

} // namespace

void InstallRenderObjects()
{
    if (sInstalled)
        return;
    sPreviousLists = RenderListSeam::Install(&sLists);
    sPreviousModules = AgentModuleSeam::Install(&sModules);
    sInstalled = true;
}

void UninstallRenderObjects()
{
    if (!sInstalled)
        return;
    RenderListSeam::Install(sPreviousLists);
    AgentModuleSeam::Install(sPreviousModules);
    sInstalled = false;
}

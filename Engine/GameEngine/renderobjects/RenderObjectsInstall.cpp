// The render objects' part of the composition root (Install/EngineInstall.h):
// the render list every new scene makes and the mesh box the scenes ask for
// (RenderObjectsSeam), the frame's drawing of every scene
// (FrameRenderSeam), the mesh, font and text
// types, and the rows of the renderable, text and viewport modules among the
// agent modules.
#include <memory>

#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/frame/FrameRenderDriver.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/mesh/BlendMode.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/mesh/Octree_Triangles.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "renderobjects/objects/RenderObject_Viewport.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "renderobjects/text/TextAlignmentType.h"
#include "resource/HandleLock.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "scene/seams/RenderObjectsSeam.h"
#include "shell/seams/FrameRenderSeam.h"

namespace {

// The frame's drawing of every scene.
class FrameRender : public FrameRenderSeam {
public:
    void RenderScenesForFrame() override { FrameRenderDriver::RenderScenesForFrame(); }
};

// The scenes' render lists, and what they ask of an agent's mesh object.
class RenderObjects : public RenderObjectsSeam {
public:
    std::unique_ptr<SceneRenderList> CreateRenderList() override { return std::make_unique<RenderList>(); }
    bool RenderObject_MeshGetMeshBoundingBox(Agent& agent, BoundingBox& out) override
    {
        RenderObject_Mesh* object =
            agent.GetNode() ? agent.GetNode()->GetObjData<RenderObject_Mesh>(Symbol(), false) : nullptr;
        D3DMesh* mesh = object ? object->GetD3DMesh().GetObject() : nullptr;
        if (!mesh)
            return false;
        out = mesh->mBoundingBox;
        return true;
    }
};

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachRenderable, AgentModules::eSchemaRenderable, &RenderObject_Mesh::AttachToAgent,
     &RenderObject_Mesh::CreateModuleProps},
    {AgentModules::eAttachText, AgentModules::eSchemaText, &RenderObject_Text::AttachToAgent,
     &RenderObject_Text::CreateModuleProps},
    {AgentModules::eAttachViewport, AgentModules::eSchemaViewport, &RenderObject_Viewport::AttachToAgent,
     &RenderObject_Viewport::CreateModuleProps},
};

LibraryInstall sInstalled;

} // namespace

void RegisterRenderObjectsTypes()
{
    GetMetaClassDescription<D3DMesh>();
    GetMetaClassDescription<Handle<D3DMesh>>();
    GetMetaClassDescription<HandleLock<D3DMesh>>();
    GetMetaClassDescription<DCArray<Handle<D3DMesh>>>();
    GetMetaClassDescription<Octree_Triangles>();
    GetMetaClassDescription<BlendMode>();
    GetMetaClassDescription<Font>();
    GetMetaClassDescription<Font::GlyphInfo>();
    GetMetaClassDescription<DCArray<Font::GlyphInfo>>();
    GetMetaClassDescription<DCArray<Z6Texture>>();
    GetMetaClassDescription<Handle<Font>>();
    GetMetaClassDescription<TextAlignmentType>();
    GetMetaClassDescription<RenderObject_Text>();
    GetMetaClassDescription<RenderObject_Mesh>();
}

void InstallRenderObjects()
{
    static RenderObjects sRenderObjects;
    static FrameRender sFrame;
    sInstalled.Install(sRenderObjects, sFrame);
    AgentModules::Register(sInstalled, kModules);
}

void UninstallRenderObjects()
{
    sInstalled.Uninstall();
}

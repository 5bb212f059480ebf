// The render library's part of the composition root (Install/EngineInstall.h):
// the texture types and the compiled effect variants, the render device as
// the seams the shell, the resource cache and the scenes call (with the
// scenes' shadow managers), and the after-effect module's row of the agent
// modules.
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "render/aftereffects/AfterEffect.h"
#include "render/DeviceRender.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/binaries/Z6EffectBinaryDataGlsl.h"
#include "render/textures/Z6Texture.h"
#include "resource/Handle.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"

namespace {

DeviceRender sDevice;
DeviceResourceRender sResources;
DeviceSceneRender sScenes;
LibraryInstall sInstalled;

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachAfterEffect, AgentModules::eSchemaAfterEffect, &AfterEffect::AttachToAgent,
     &AfterEffect::CreateModuleProps},
};

} // namespace

void RegisterRenderTypes()
{
    GetMetaClassDescription<Z6Texture>();
    GetMetaClassDescription<Handle<Z6Texture>>();
    GetMetaClassDescription<DCArray<Handle<Z6Texture>>>();
    // The detail maps' container, for code that walks it by its interface:
    // keys named by the float ToString, values described as `Z6Texture*`.
    GetMetaClassDescription<Map<float, Z6Texture*>>();
    // The compiled effect variants, their records and the records' arrays.
    GetMetaClassDescription<Z6EffectBinaryDataHlsl_D3D>();
    GetMetaClassDescription<Z6EffectBinaryDataGlsl>();
    GetMetaClassDescription<DCArray<Z6EffectBinaryDataCg::Pass>>();
    GetMetaClassDescription<DCArray<Z6EffectBinaryDataCg::SamplerState>>();
    GetMetaClassDescription<DCArray<Z6EffectBinaryDataCg::ParameterLocation>>();
    GetMetaClassDescription<DCArray<Z6EffectBinaryDataCg::ParameterOffsets>>();
    GetMetaClassDescription<Z6RenderStateBlock>();
}

void InstallRender()
{
    sInstalled.Install(sDevice, sResources, sScenes);
    AgentModules::Register(sInstalled, kModules);
}

void UninstallRender()
{
    sInstalled.Uninstall();
}

#include "render/effects/binaries/Z6EffectManagerFXBImpl.h"

#include <memory>

#include "core/console/ConsoleBase.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/params/Z6EffectSkinningInterface.h"
#include "render/effects/selection/EffectBinaryName.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"

namespace {

// The manager Initialize made; installed while it lives.
std::unique_ptr<Z6EffectManagerImpl> sManager;

} // namespace

void Z6EffectManagerFXBImpl::LoadEffect(Handle<Z6EffectBinary>& out, int effectType, uint32_t effectFeatures,
                                        int qualityLevel)
{
    const String name = GetEffectBinaryName(effectType, effectFeatures, qualityLevel);
    out = Handle<Z6EffectBinary>(name);
    HandleObjectInfo* record = out.GetHandleObjectInfo();
    const uint32_t busy = HandleObjectInfo::eLoading | HandleObjectInfo::eLoaded;
    if (!record || (!record->mpObject && !record->HasFlag(busy) &&
                    (record->HasFlag(HandleObjectInfo::eLoadFailed) || !record->CheckExists())))
        ConsolePrintf(0, nullptr, "Failed to load effect %s\n", name.c_str());
}

bool Z6EffectManagerFXBImpl::IsEffectValid(const Handle<Z6EffectBinary>& binary, uint32_t variance)
{
    Z6EffectBinary* loaded = binary.GetObject();
    if (!loaded)
        return false;
    Z6Effect* effect = loaded->GetEffect(variance);
    return effect && effect->IsValid();
}

bool Z6EffectManagerImpl::Initialize()
{
    if (!IsStandIn())
        return true;
    // The type and parameter tables and the state hash are fixed when compiled.
    auto manager = std::make_unique<Z6EffectManagerFXBImpl>();
    if (!manager->Init()) {
        ConsolePrintf(0, "Render", "Failed to initialize Z6EffectManagerImpl\n");
        return false;
    }
    sManager = std::move(manager);
    Install(sManager.get());
    return true;
}

void ShutdownEffectManager()
{
    Z6EffectSkinningInterface::ShutdownCache();
    if (Z6EffectManagerImpl::IsStandIn())
        return;
    if (ObjCacheMgr::GetGlobal())
        ObjCacheMgr::GetGlobal()->UnloadAllOfType(GetMetaClassDescription<Z6EffectBinary>());
    // Installed by someone else (a test's manager): theirs to remove.
    if (&Z6EffectManagerImpl::Get() == sManager.get())
        Z6EffectManagerImpl::Install(nullptr);
    sManager.reset();
}

void EffectManagerFrameUpdate()
{
    if (!Z6EffectManagerImpl::IsStandIn())
        Z6EffectManagerImpl::Get().FrameUpdate();
}

// The address map: one twin per bound engine object, found again on every
// push so that scripts see one table per object.

#include "containers/ContainerInterface.h"
#include "containers/Map.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/HandleBase.h"
#include "resource/HandleObjectInfo.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "script/seams/ScriptAgentSeam.h"

namespace {

// Holds no count: twins are owned by the runtime and the collector.
Map<void*, ScriptObject*>& AddressMap()
{
    static Map<void*, ScriptObject*> sMap;
    return sMap;
}

} // namespace

void ScriptObject::MapAddress(void* object, ScriptObject* twin)
{
    // A second twin bound to the same address replaces the first one's entry, while the first may
    // still point at the object.
    AddressMap()[object] = twin;
}

void ScriptObject::UnmapAddress(void* object, ScriptObject* twin)
{
    auto& map = AddressMap();
    auto it = map.find(object);
    // If twin A was mapped here and B replaced it, unbinding A must leave B's entry in place, or B
    // could no longer be found.
    if (it != map.end() && it->second == twin)
        map.erase(it);
}

ScriptObject* ScriptManager::LookupScriptObject(void* object)
{
    if (!object)
        return nullptr;
    ScriptObject* const* twin = AddressMap().Find(object);
    return twin ? *twin : nullptr;
}

void ScriptManager::ReleaseScriptObject(void* object)
{
    if (ScriptObject* twin = LookupScriptObject(object))
        ReleaseScriptObject(twin);
}

void ScriptManager::ReleaseScriptObject(ScriptObject* twin)
{
    if (!twin || twin->GetKind() != ScriptObject::eKindObject)
        return;
    // Unbinding comes first, so a table that the detach below has to create reads nothing from the
    // engine object.
    twin->SetObject(nullptr, nullptr);
    // Without a table there is no userdata whose finaliser could delete the twin, so it goes here.
    // A detached twin also has -1, but the collector may still hold its cell, hence the flag test.
    if (twin->GetTableRef() == -1 && !twin->IsDetached()) {
        delete twin;
        return;
    }
    twin->DetachFromLua(GetState(), false);
}

Ptr<ScriptObject> ScriptManager::FindScriptObject(void* object)
{
    return Ptr<ScriptObject>(LookupScriptObject(object));
}

Ptr<ScriptObject> ScriptManager::GetOrCreateScriptObject(void* object, MetaClassDescription* type)
{
    if (!object)
        return {};
    // An existing twin keeps its bound type; the argument is ignored. Detaching unmaps, so the
    // next request after it makes a new twin.
    if (ScriptObject* twin = LookupScriptObject(object))
        return Ptr<ScriptObject>(twin);
    ScriptObject* twin = ScriptObject::New();
    if (twin)
        twin->SetObject(object, type);
    return Ptr<ScriptObject>(twin);
}

Ptr<ScriptObject> ScriptManager::GetAgentScriptObject(Agent* agent)
{
    return GetOrCreateScriptObject(agent, ScriptAgentSeam::Get().GetAgentDescription());
}

Ptr<ScriptObject> ScriptManager::GetContainerScriptObject(ContainerInterface* container)
{
    return GetOrCreateScriptObject(container, GetMetaClassDescription<ContainerInterface>());
}

Ptr<ScriptObject> ScriptManager::GetHandleScriptObject(const HandleBase& handle)
{
    // The key is the cache record, so handles sharing a record share one twin and table.
    return GetOrCreateScriptObject(handle.mpHandleObjectInfo, GetMetaClassDescription<HandleObjectInfo>());
}

int ScriptManager::PushHandle(lua_State* L, const HandleBase& handle)
{
    const Ptr<ScriptObject> twin = GetHandleScriptObject(handle);
    // A handle without a record yields 0 with nothing pushed, which CreateTable checks before
    // setting "mProps".
    return twin ? twin->PushToLua(L, false) : 0;
}

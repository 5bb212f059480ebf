// The resource record of a chore file: the members by the default
// serialization, then, for an embedded resource, the object's own type and
// its handle's type (Symbols; type names in the oldest records) and the
// object itself, with no size block around it. Since nothing frames the
// object, a record whose types are unknown ends the read.
#include <cinttypes>

#include "animation/chores/ChoreResource.h"
#include "core/console/ConsoleBase.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

MetaOpResult SerializeObject(void* object, MetaClassDescription* type, MetaStream& stream)
{
    return PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream);
}

String SymbolText(Symbol symbol)
{
    return String::Format("%016" PRIx64, symbol.mCrc64);
}

// One stored type: a Symbol, or in a version-0 record the type's name.
MetaClassDescription* ReadType(MetaStream& stream, int32_t version, String& shown)
{
    if (version == 0) {
        String name;
        stream.SerializeString(name);
        shown = "\"" + name + "\"";
        return stream.HasFailed() ? nullptr : MetaClassDescription::FindByTypeName(name);
    }
    Symbol symbol;
    SerializeObject(&symbol, GetMetaClassDescription<Symbol>(), stream);
    shown = SymbolText(symbol);
    return stream.HasFailed() ? nullptr : MetaClassDescription::FindBySymbol(symbol);
}

void WriteEmbedded(ChoreResource& resource, void* object, MetaStream& stream)
{
    MetaClassDescription* handleType = resource.mhObject.GetTypeDescription();
    void* whole = object;
    MetaClassDescription* objectType = handleType;
    handleType->GetDynamicClassDescription(&whole, &objectType);
    Symbol objectSymbol = objectType->GetTypeSymbol();
    Symbol handleSymbol = handleType->GetTypeSymbol();
    SerializeObject(&objectSymbol, GetMetaClassDescription<Symbol>(), stream);
    SerializeObject(&handleSymbol, GetMetaClassDescription<Symbol>(), stream);
    SerializeObject(whole, objectType, stream);
}

bool ReadEmbedded(ChoreResource& resource, MetaStream& stream, String& problem)
{
    String objectShown, handleShown;
    MetaClassDescription* objectType = ReadType(stream, resource.mVersion, objectShown);
    MetaClassDescription* handleType = ReadType(stream, resource.mVersion, handleShown);
    if (stream.HasFailed()) {
        problem = "its embedded object's types cannot be read";
        return false;
    }
    if (!objectType || !handleType) {
        problem = "it embeds an object of unknown type " + (objectType ? handleShown : objectShown);
        return false;
    }
    void* object = objectType->IsDerivedFrom(handleType) ? objectType->New() : nullptr;
    if (!object) {
        problem = "its embedded object of type " + objectShown + " cannot be made as a " + handleShown;
        return false;
    }
    if (SerializeObject(object, objectType, stream) == eMetaOp_Fail || stream.HasFailed()) {
        objectType->Delete(object);
        problem = "its embedded object cannot be read";
        return false;
    }
    // A record of its own that nothing unloads: the chore file is the only
    // place the object can come from.
    HandleObjectInfo* record =
        HandleObjectInfo::Create(resource.mResName, handleType, objectType->CastToBaseClass(object, handleType));
    if (!record) {
        objectType->Delete(object);
        problem = "its embedded object gets no cache record";
        return false;
    }
    record->mFlags |= HandleObjectInfo::eLoaded;
    record->SetNonPurgeable(true);
    resource.mhObject.SetObjectInfo(record);
    return true;
}

} // namespace

bool ChoreResource::SerializeRecord(ChoreResource& resource, MetaStream& stream, String& problem)
{
    MetaClassDescription* type = GetMetaClassDescription<ChoreResource>();
    if (stream.IsWriting()) {
        resource.mVersion = kCurrentVersion;
        void* object = resource.mbEmbedded ? resource.mhObject.GetObject() : nullptr;
        if (!object)
            resource.mbEmbedded = false;
        ::MetaOperation_Serialize(&resource, type, nullptr, &stream);
        if (object)
            WriteEmbedded(resource, object, stream);
        return true;
    }

    // What the record had before is replaced by what it holds.
    resource.ReleaseObject();
    resource.mhObject.Clear();
    ::MetaOperation_Serialize(&resource, type, nullptr, &stream);
    if (stream.HasFailed()) {
        problem = "its members cannot be read";
        return false;
    }
    if (resource.mbEmbedded) {
        if (!ReadEmbedded(resource, stream, problem))
            return false;
    } else if (!resource.mbIsAgentResource && !resource.mResName.empty() && !resource.mhObject.GetHandleObjectInfo()) {
        resource.mhObject.SetObject(resource.mResName, nullptr);
    }
    if (resource.mbIsAgentResource)
        resource.mhObject.Clear();
    return true;
}

MetaOpResult ChoreResource::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData)
{
    auto* resource = static_cast<ChoreResource*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!resource || !stream)
        return eMetaOp_Fail;
    String problem;
    if (SerializeRecord(*resource, *stream, problem))
        return eMetaOp_Succeed;
    stream->SetFailed();
    ConsolePrintf(0, nullptr, "Chore resource \"%s\" in \"%s\": %s.\n", resource->mResName.c_str(),
                  stream->GetFileName().c_str(), problem.c_str());
    return eMetaOp_Fail;
}

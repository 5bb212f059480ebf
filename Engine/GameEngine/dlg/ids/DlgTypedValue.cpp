#include "dlg/ids/DlgTypedValue.h"

#include <cinttypes>

#include "core/memory/Heap.h"
#include "dlg/ids/DlgObjIDOwner.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

MetaOpResult SerializeObject(void* object, MetaClassDescription* type, MetaStream* stream)
{
    return PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &::MetaOperation_Serialize, stream);
}

} // namespace

bool SerializeTypedValue(MetaStream* stream, DlgObjIDOwner* object)
{
    if (!stream || !object || !stream->IsWriting())
        return false;
    MetaClassDescription* type = object->GetMetaClassDescription();
    void* whole = object->GetObjectAddress();
    Symbol symbol = type->GetTypeSymbol();
    SerializeObject(&symbol, GetMetaClassDescription<Symbol>(), stream);
    return SerializeObject(whole, type, stream) != eMetaOp_Fail;
}

void* ReadTypedValue(MetaStream* stream, MetaClassDescription* base, String& problem)
{
    Symbol symbol;
    SerializeObject(&symbol, GetMetaClassDescription<Symbol>(), stream);
    if (stream->HasFailed()) {
        problem = "the stream ends before an object's class";
        return nullptr;
    }
    MetaClassDescription* type = MetaClassDescription::FindBySymbol(symbol);
    if (!type) {
        problem = String::Format("an object of unknown class %016" PRIx64, symbol.mCrc64);
        return nullptr;
    }
    if (!type->IsDerivedFrom(base)) {
        problem = String::Format("an object of class \"%s\", which is not a %s", type->GetTypeName().c_str(),
                                 base->GetTypeName().c_str());
        return nullptr;
    }
    void* whole = type->New();
    if (!whole) {
        problem = String::Format("an object of class \"%s\", which cannot be made", type->GetTypeName().c_str());
        return nullptr;
    }
    if (SerializeObject(whole, type, stream) == eMetaOp_Fail || stream->HasFailed()) {
        type->Delete(whole);
        problem = String::Format("an object of class \"%s\" whose data cannot be read", type->GetTypeName().c_str());
        return nullptr;
    }
    return type->CastToBaseClass(whole, base);
}

void* CopyDlgObject(void* whole, MetaClassDescription* type)
{
    if (!whole || !type || !type->mLifecycle || !type->mLifecycle->CopyConstruct)
        return nullptr;
    void* memory = Heap::Alloc(type->mSize);
    if (!memory)
        return nullptr;
    type->CopyConstruct(memory, whole);
    return memory;
}

void DeleteDlgObject(DlgObjIDOwner* object)
{
    if (!object)
        return;
    MetaClassDescription* type = object->GetMetaClassDescription();
    type->Delete(object->GetObjectAddress());
}

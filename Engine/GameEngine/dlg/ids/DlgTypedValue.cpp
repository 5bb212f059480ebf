/*
 * Stores and loads polymorphic dialog objects by writing a class Symbol ahead of each object's
 * data. On reading, the Symbol selects the description that makes the object, and the data then
 * fills it. The list form puts a count in front and relies on the single-object reader to report
 * why an entry failed. Copying and deleting go through the same descriptions, so callers need not
 * know the concrete class.
 */
#include "dlg/ids/DlgTypedValue.h"

#include <cinttypes>

#include "core/console/ConsoleBase.h"
#include "core/memory/Heap.h"
#include "dlg/ids/DlgObjIDOwner.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// Uses the type's own serialize operation when it has one, and the member-wise routine otherwise.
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
    // Type and address must both be those of the most derived object. The description's member
    // offsets count from there, not from the owner part.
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
    // The class is looked up and checked against the base before anything is made, so these early
    // returns have nothing to free.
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
        // The half-read object is still owned here and is deleted as a whole, through the type
        // that made it.
        type->Delete(whole);
        problem = String::Format("an object of class \"%s\" whose data cannot be read", type->GetTypeName().c_str());
        return nullptr;
    }
    // The base part may sit at an offset inside the object, so the pointer is adjusted rather than
    // just reinterpreted.
    return type->CastToBaseClass(whole, base);
}

void* CopyDlgObject(void* whole, MetaClassDescription* type)
{
    // Checked before allocating, so a class without a copy constructor costs no memory. The size
    // below is that of the given type, so it must be the object's own class.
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

MetaOpResult SerializeTypedList(MetaStream* stream, DlgTypedList& list, const char* what)
{
    if (!stream)
        return eMetaOp_Fail;
    if (stream->IsWriting()) {
        uint32_t count = uint32_t(list.GetCount());
        stream->WriteData(&count, sizeof(count));
        for (int i = 0; i < list.GetCount(); ++i)
            SerializeTypedValue(stream, list.GetObject(i));
        return eMetaOp_Succeed;
    }
    list.Clear();
    uint32_t count = 0;
    // The count is tested against the bytes left before any object is made: a count of 3 needs at
    // least 24 bytes, so with 20 left it is refused. The product is taken in 64 bits, where the
    // largest 32-bit count cannot overflow.
    stream->ReadData(&count, sizeof(count));
    String problem;
    // An entry takes at least its class Symbol.
    if (stream->HasFailed())
        problem = "the stream ends before the count";
    else if (int64_t(count) * int64_t(sizeof(uint64_t)) > stream->GetBytesLeftInBlock())
        problem = String::Format("%u entries do not fit in the stream", count);
    // A failed read fills in the problem text, and that ends the loop.
    for (uint32_t i = 0; problem.empty() && i < count; ++i) {
        if (void* object = ReadTypedValue(stream, list.GetBase(), problem))
            list.Append(object);
    }
    if (problem.empty())
        return eMetaOp_Succeed;
    // Deletes the entries already appended: if the third of five fails, the first two go as well.
    list.Clear();
    stream->SetFailed();
    ConsolePrintf(0, nullptr, "%s in \"%s\" cannot be read: %s.\n", what, stream->GetFileName().c_str(),
                  problem.c_str());
    return eMetaOp_Fail;
}

/*
 * Describes the text, identifier and performance counter types to the reflection system and
 * supplies the operations that Symbol and DebugString do in their own way. Each Describe function
 * fills in the description it is handed with a lifecycle table and, where the type needs them,
 * operation and member records. Those records are function-local statics, so they outlive the
 * call. The operations share one signature, and the kind of operation decides what the untyped
 * user data points to: a stream, an equivalence request, a String or a conversion source.
 */
#include "meta/CoreTypeDescriptions.h"

#include <cstddef>

#include "core/text/DebugString.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/text/TextBuffer.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaScalarOperations.h"
#include "meta/MetaStream.h"
#include "meta/SerializedVersionInfo.h"

namespace {

// The object's own text never goes to the stream: written empty, and read
// (then dropped) only when the stream's file carries debug texts.
MetaOpResult DebugString_Serialize(void*, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* stream = static_cast<MetaStream*>(userData);
    if (!stream)
        return eMetaOp_Succeed;
    String text;
    // A write puts the empty text out whatever the stream's debug setting. A read must skip it
    // when the file has none, or it would consume bytes belonging to the next value. The object is
    // not touched either way, so its text survives a read.
    if (stream->IsWriting() || stream->HasDebugStrings())
        stream->SerializeString(text);
    // Success is returned whatever the stream did; the container readers test the stream's own
    // failed state after each element.
    return eMetaOp_Succeed;
}

MetaOpResult Symbol_Equivalence(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* request = static_cast<EquivalenceRequest*>(userData);
    // Only the 64-bit values are compared. A null on either side gives false, even when both are
    // null, so the answer is set whenever there is a request.
    if (request)
        request->mbEqual =
            object && request->mpOther &&
            static_cast<const Symbol*>(object)->mCrc64 == static_cast<const Symbol*>(request->mpOther)->mCrc64;
    return eMetaOp_Succeed;
}

// A Symbol keeps no text to give back.
MetaOpResult Symbol_ToString(void*, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // The caller's string is overwritten so that it does not keep earlier text. The operation
    // still reports success, so success alone does not mean the symbol can be rebuilt from the
    // result.
    if (userData)
        *static_cast<String*>(userData) = String();
    return eMetaOp_Succeed;
}

MetaOpResult Symbol_FromString(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // Null user data is valid input and resets the symbol to its default value instead of leaving
    // the old one.
    if (object)
        *static_cast<Symbol*>(object) = userData ? Symbol(static_cast<const String*>(userData)->c_str()) : Symbol();
    return eMetaOp_Succeed;
}

// The source's text when it is a String; no conversion of its own from
// anything else.
const String* TextSource(void* userData)
{
    auto* info = static_cast<ConvertFromInfo*>(userData);
    // The source type is matched by the address of its description, so only an object described
    // exactly as String passes. The returned pointer is borrowed from the source object and must
    // not outlive it.
    if (!info || !info->mpFromObject || info->mpFromObjDescription != GetMetaClassDescription<String>())
        return nullptr;
    return static_cast<const String*>(info->mpFromObject);
}

MetaOpResult Symbol_ConvertFrom(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    const String* text = TextSource(userData);
    // This result is distinct from eMetaOp_Fail: it tells the caller that no conversion took
    // place, and the target is unchanged.
    if (!text || !object)
        return eMetaOp_NotImplemented;
    *static_cast<Symbol*>(object) = Symbol(text->c_str());
    return eMetaOp_Succeed;
}

MetaOpResult DebugString_ConvertFrom(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // The same test as for Symbol applies, but here the text itself is assigned and kept rather
    // than turned into a number.
    const String* text = TextSource(userData);
    if (!text || !object)
        return eMetaOp_NotImplemented;
    *static_cast<DebugString*>(object) = *text;
    return eMetaOp_Succeed;
}

// 8 bytes of value, low half first, then an empty debug text.
MetaOpResult Symbol_Serialize(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // One call serves both directions, since the stream knows whether it is reading or writing; a
    // read replaces the object's value in place. With a null stream or object, no bytes move.
    auto* stream = static_cast<MetaStream*>(userData);
    if (stream && object)
        stream->SerializeSymbol(*static_cast<Symbol*>(object));
    return eMetaOp_Succeed;
}

// The most-derived description and address, from the object's virtuals; the
// static description when the object does not name one.
template <class T>
void UIDDynamicDescription(void** object, MetaClassDescription** description)
{
    // Both arguments are in and out: the caller passes a T and its static description, and gets
    // back a matching pair for the whole object. With no object to ask, both stay as they were.
    if (!object || !*object)
        return;
    // The cast from an untyped pointer adjusts nothing, so the address passed in must be that of
    // the T part itself, not of a larger object containing it.
    T* typed = static_cast<T*>(*object);
    MetaClassDescription* own = typed->GetMetaClassDescription();
    *description = own ? own : GetMetaClassDescription<T>();
    *object = typed->GetObjectAddress();
}

// The entries are positional and must follow the field order of MetaLifecycleTable. The first five
// are the ordinary lifecycle functions; the last lets a UID object name its real type at run time.
template <class T>
constexpr MetaLifecycleTable kUIDLifecycle = {&MetaLifecycle<T>::New,       &MetaLifecycle<T>::Delete,
                                              &MetaLifecycle<T>::Construct, &MetaLifecycle<T>::CopyConstruct,
                                              &MetaLifecycle<T>::Destroy,   &UIDDynamicDescription<T>};

} // namespace

void MetaClassDescriber<DebugString>::Describe(MetaClassDescription* description)
{
    static MetaOperationDescription sSerialize;
    static MetaOperationDescription sObjectState;
    static MetaOperationDescription sConvertFrom;
    description->mLifecycle = &MetaLifecycle<DebugString>::kTable;
    description->InstallSpecializedOperation(&sObjectState, eMetaOpObjectState, MetaOperation_TextObjectState);
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, DebugString_Serialize);
    description->InstallSpecializedOperation(&sConvertFrom, eMetaOpConvertFrom, DebugString_ConvertFrom);
}

void MetaClassDescriber<Symbol>::Describe(MetaClassDescription* description)
{
    static MetaOperationDescription sEquivalence;
    static MetaOperationDescription sToString;
    static MetaOperationDescription sFromString;
    static MetaOperationDescription sSerialize;
    static MetaOperationDescription sConvertFrom;
    static MetaMemberDescription sCrc64;

    description->mFlags |= eMetaClass_NoSizeBlock | 0x400000;
    description->mLifecycle = MetaLifecyclePlainOrRecord<Symbol>();
    description->InstallSpecializedOperation(&sEquivalence, eMetaOpEquivalence, Symbol_Equivalence);
    description->InstallSpecializedOperation(&sToString, eMetaOpToString, Symbol_ToString);
    description->InstallSpecializedOperation(&sFromString, eMetaOpFromString, Symbol_FromString);
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, Symbol_Serialize);
    description->InstallSpecializedOperation(&sConvertFrom, eMetaOpConvertFrom, Symbol_ConvertFrom);
    // The member's type is given as a function to call later, not as a finished description, so
    // describing Symbol does not need the integer's description yet.
    description->AddMember(&sCrc64, "mCrc64", offsetof(Symbol, mCrc64), 0, &GetMetaClassDescription<uint64_t>);
}

// Console listeners receive each line with this description.
void MetaClassDescriber<TextBuffer::Line>::Describe(MetaClassDescription* description)
{
    static MetaMemberDescription sLength;
    description->mLifecycle = &MetaLifecycle<TextBuffer::Line>::kTable;
    description->AddMember(&sLength, "mLength", offsetof(TextBuffer::Line, mLength), 0, &GetMetaClassDescription<int>);
}

void MetaClassDescriber<UID::Generator>::Describe(MetaClassDescription* description)
{
    static MetaMemberDescription sNext;
    description->mLifecycle = &kUIDLifecycle<UID::Generator>;
    // The offset comes from a member pointer because offsetof is only conditionally supported for
    // classes that are not standard layout, such as those with virtual functions.
    description->AddMember(&sNext, "miNextUniqueID", MetaMemberOffset(&UID::Generator::miNextUniqueID), 0,
                           &GetMetaClassDescription<int>);
}

void MetaClassDescriber<UID::Owner>::Describe(MetaClassDescription* description)
{
    static MetaMemberDescription sId;
    description->mLifecycle = &kUIDLifecycle<UID::Owner>;
    description->AddMember(&sId, "miUniqueID", MetaMemberOffset(&UID::Owner::miUniqueID), 0x20,
                           &GetMetaClassDescription<int>);
}

// Counters are made by their owners only; the description lets the child
// map work as a reflected container.
// The child map is described with the counter, so reflection finds it by name.
void MetaClassDescriber<PerfCounter>::Describe(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycleOwned<PerfCounter>::kTable;
    GetMetaClassDescription<PerfCounter::ChildMap>();
}

void MetaClassDescriber<PerfCounter::ChildCallInfo>::Describe(MetaClassDescription* description)
{
    // No members or operations are added here, so this description by itself exposes none of the
    // fields.
    description->mLifecycle = &MetaLifecycle<PerfCounter::ChildCallInfo>::kTable;
}

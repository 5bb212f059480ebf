// Descriptions of the core text types, which live below the reflection system.

#include <cstddef>

#include "core/DebugString.h"
#include "core/String.h"
#include "core/Symbol.h"
#include "core/TextBuffer.h"
#include "meta/GetMetaClassDescription.h"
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
    if (stream->IsWriting() || stream->HasDebugStrings())
        stream->SerializeString(text);
    return eMetaOp_Succeed;
}

MetaOpResult Symbol_Equivalence(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* request = static_cast<EquivalenceRequest*>(userData);
    if (request)
        request->mbEqual = object && request->mpOther &&
                           static_cast<const Symbol*>(object)->mCrc64 ==
                               static_cast<const Symbol*>(request->mpOther)->mCrc64;
    return eMetaOp_Succeed;
}

// A Symbol keeps no text to give back.
MetaOpResult Symbol_ToString(void*, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    if (userData)
        *static_cast<String*>(userData) = String();
    return eMetaOp_Succeed;
}

MetaOpResult Symbol_FromString(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    if (object)
        *static_cast<Symbol*>(object) = userData ? Symbol(static_cast<const String*>(userData)->c_str()) : Symbol();
    return eMetaOp_Succeed;
}

// 8 bytes of value, low half first, then an empty debug text.
MetaOpResult Symbol_Serialize(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* stream = static_cast<MetaStream*>(userData);
    if (!stream || !object)
        return eMetaOp_Succeed;
    MetaClassDescription* symbolType = GetMetaClassDescription<Symbol>();
    if (stream->IsWriting())
        stream->AddVersionInfo(MetaClassDescription::GetSerializedVersionInfo(symbolType));

    auto* symbol = static_cast<Symbol*>(object);
    if (stream->IsWriting()) {
        stream->WriteData(&symbol->mCrc64, sizeof(symbol->mCrc64));
    } else {
        uint64_t value = 0;
        if (stream->ReadData(&value, sizeof(value)) == static_cast<int>(sizeof(value)))
            symbol->mCrc64 = value;
    }

    DebugString debugName;
    PerformMetaOperation(&debugName, GetMetaClassDescription<DebugString>(), nullptr, eMetaOpSerialize,
                         DebugString_Serialize, stream);
    return eMetaOp_Succeed;
}

} // namespace

void MetaClassDescriber<DebugString>::Describe(MetaClassDescription* description)
{
    static MetaOperationDescription sSerialize;
    static MetaOperationDescription sObjectState;
    description->mLifecycle = &MetaLifecycle<DebugString>::kTable;
    description->InstallSpecializedOperation(&sObjectState, eMetaOpObjectState, MetaOperation_TextObjectState);
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, DebugString_Serialize);
}

void MetaClassDescriber<Symbol>::Describe(MetaClassDescription* description)
{
    static MetaOperationDescription sEquivalence;
    static MetaOperationDescription sToString;
    static MetaOperationDescription sFromString;
    static MetaOperationDescription sSerialize;
    static MetaMemberDescription sCrc64;

    description->mFlags |= eMetaClass_NoSizeBlock | 0x400000;
    description->mLifecycle = &MetaLifecycle<Symbol>::kTable;
    description->InstallSpecializedOperation(&sEquivalence, eMetaOpEquivalence, Symbol_Equivalence);
    description->InstallSpecializedOperation(&sToString, eMetaOpToString, Symbol_ToString);
    description->InstallSpecializedOperation(&sFromString, eMetaOpFromString, Symbol_FromString);
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, Symbol_Serialize);
    description->AddMember(&sCrc64, "mCrc64", offsetof(Symbol, mCrc64), 0, &GetMetaClassDescription<uint64_t>);
}

// Console listeners receive each line with this description.
void MetaClassDescriber<TextBuffer::Line>::Describe(MetaClassDescription* description)
{
    static MetaMemberDescription sLength;
    description->mLifecycle = &MetaLifecycle<TextBuffer::Line>::kTable;
    description->AddMember(&sLength, "mLength", offsetof(TextBuffer::Line, mLength), 0, &GetMetaClassDescription<int>);
}

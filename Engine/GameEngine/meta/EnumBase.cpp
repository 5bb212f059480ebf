/*
 * Gives enumeration wrappers their conversions between the stored int, an int source and text.
 * Each operation receives an untyped object with its description, finds the int through the
 * description's first member, and for text walks the named values hanging on that same member.
 * This works only while the value is the first member added, ahead of the base record.
 */
#include "meta/EnumBase.h"

#include <cstring>

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"
#include "meta/MetaOperationRequests.h"

namespace {

// The wrapper's int, where its description's first member puts it.
int32_t* WrappedValue(void* object, MetaClassDescription* description)
{
    if (!object || !description || !description->mFirstMember)
        return nullptr;
    return reinterpret_cast<int32_t*>(static_cast<char*>(object) + description->mFirstMember->mOffset);
}

MetaEnumDescription* NamedValues(MetaClassDescription* description)
{
    return description && description->mFirstMember ? description->mFirstMember->GetEnumValues() : nullptr;
}

// The not-found lines are inserted piece by piece: the quoted text is outside
// input of any length, which a formatted line would cut.
ConsoleBase* LineConsole()
{
    // Off the main thread, or before an engine console exists, a failed lookup is reported by its
    // result alone.
    if (!Thread::IsMainThread() || !GetEngineConsole())
        return nullptr;
    // Level and channel are shared console state that an earlier print may have changed, so both
    // are reset before the line starts.
    GetEngineConsole()->mLevel = 0;
    GetEngineConsole()->mpChannel = nullptr;
    return GetEngineConsole();
}

} // namespace

MetaClassDescription* EnumBase::DescribeMetaClass(MetaClassDescription* d)
{
    d->mFlags |= eMetaClass_NotSerialized | 0x20;
    d->mLifecycle = &MetaLifecycle<EnumBase>::kTable;
    return d;
}

MetaOpResult EnumBase::MetaOperation_ConvertFrom(void* pObj, MetaClassDescription* pClassDescription,
                                                 MetaMemberDescription*, void* pUserData)
{
    auto* info = static_cast<ConvertFromInfo*>(pUserData);
    int32_t* value = WrappedValue(pObj, pClassDescription);
    // Descriptions are compared by address, which works because each type has a single static one.
    if (!info || !info->mpFromObject || !value || info->mpFromObjDescription != GetMetaClassDescription<int>())
        return eMetaOp_NotImplemented;
    std::memcpy(value, info->mpFromObject, sizeof(*value));
    return eMetaOp_Succeed;
}

MetaOpResult EnumWrapperFromString(const char* messageName, void* pObj, MetaClassDescription* pClassDescription,
                                   void* pUserData)
{
    const auto* text = static_cast<const String*>(pUserData);
    int32_t* value = WrappedValue(pObj, pClassDescription);
    if (!text || !value)
        return eMetaOp_Fail;
    for (MetaEnumDescription* e = NamedValues(pClassDescription); e; e = e->mNext) {
        const char* name = e->mName ? e->mName : "";
        // The length is compared first, so "Run" does not match "Running" and memcmp stays within
        // the name.
        if (std::strlen(name) == text->size() && std::memcmp(name, text->data(), text->size()) == 0) {
            *value = e->mValue;
            return eMetaOp_Succeed;
        }
    }
    if (ConsoleBase* console = LineConsole())
        *console << "MetaOperation_FromString: " << messageName << " - Enum value "
                 << "\"" << text->c_str() << "\""
                 << " not found!\n";
    return eMetaOp_Fail;
}

MetaOpResult EnumWrapperToString(const char* messageName, void* pObj, MetaClassDescription* pClassDescription,
                                 void* pUserData)
{
    auto* text = static_cast<String*>(pUserData);
    const int32_t* value = WrappedValue(pObj, pClassDescription);
    if (!text || !value)
        return eMetaOp_Fail;
    for (MetaEnumDescription* e = NamedValues(pClassDescription); e; e = e->mNext) {
        // The first match wins and values are added at the head of the list, so of two names for
        // one value the last added is given.
        if (e->mValue == *value) {
            *text = e->mName ? String(e->mName) : String();
            return eMetaOp_Succeed;
        }
    }
    if (ConsoleBase* console = LineConsole())
        *console << "MetaOperation_Totring: " << messageName << " - Value "
                 << "\"" << *value << "\""
                 << " not found!\n";
    return eMetaOp_Fail;
}

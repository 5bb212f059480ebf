/*
 * Answers questions about a line id by finding the line anew each time and reading it in the
 * active localization of the database that the lookup reports. The three getters share Resolve,
 * and each falls back to a shared default when no line is found.
 */
#include "dlg/localization/LanguageResProxy.h"

#include <cstddef>

#include "dlg/localization/LanguageDB.h"
#include "dlg/localization/LanguageRes.h"
#include "meta/MetaOperations.h"

namespace {

struct Resolved {
    LanguageRes* mpLine = nullptr;
    LocalizeInfo mInfo;
};

Resolved Resolve(uint32_t id, bool followAlias)
{
    Resolved resolved;
    // Id 0 is the empty reference and needs no search.
    if (id == 0)
        return resolved;
    LanguageDB* db = nullptr;
    resolved.mpLine = LanguageDB::FindLanguageRes(id, &db, followAlias);
    // Without a database the tag keeps its default value, so mInfo can be passed on in either
    // case.
    if (db)
        resolved.mInfo = db->GetActiveLocalizeInfo();
    return resolved;
}

} // namespace

const String& LanguageResProxy::GetText(bool followAlias) const
{
    const Resolved resolved = Resolve(mID, followAlias);
    return resolved.mpLine ? resolved.mpLine->GetText(resolved.mInfo) : String::Empty();
}

const String& LanguageResProxy::GetPrefix(bool followAlias) const
{
    const Resolved resolved = Resolve(mID, followAlias);
    return resolved.mpLine ? resolved.mpLine->GetPrefix(resolved.mInfo) : String::Empty();
}

const Flags& LanguageResProxy::GetFlags(bool followAlias) const
{
    // Static because the method returns a reference; a local would be gone by the time the caller
    // reads it.
    static const Flags kNone;
    const Resolved resolved = Resolve(mID, followAlias);
    // This refers to the flags inside the line itself, so the reference must not outlive the line.
    return resolved.mpLine ? resolved.mpLine->mFlags : kNone;
}

MetaOpResult LanguageResProxy::MetaOperation_ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                      void* pUserData)
{
    // An id that resolves to no line is not a failure: the output becomes the empty text. Aliases
    // are followed.
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    *static_cast<String*>(pUserData) = static_cast<const LanguageResProxy*>(pObj)->GetText(true);
    return eMetaOp_Succeed;
}

MetaClassDescription* LanguageResProxy::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sId;
    static MetaOperationDescription sOperations[2];
    description->mLifecycle = MetaLifecyclePlainOrRecord<LanguageResProxy>();
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpObjectState, &::MetaOperation_ObjectState);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpToString,
                                             &LanguageResProxy::MetaOperation_ToString);
    description->AddMember(&sId, "mID", offsetof(LanguageResProxy, mID), 0, &GetMetaClassDescription<ULong32>);
    return description;
}

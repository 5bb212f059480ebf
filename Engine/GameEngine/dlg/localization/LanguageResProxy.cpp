#include "dlg/localization/LanguageResProxy.h"

#include <cstddef>

#include "meta/MetaOperations.h"

// No line resolves yet: the text is empty, as for a proxy whose line no
// database holds.
MetaOpResult LanguageResProxy::MetaOperation_ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                      void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    *static_cast<String*>(pUserData) = String();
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

#include "dialog/localization/LanguageResourceProxy.h"

#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "shell/seams/LocalizationSeam.h"

bool LanguageResourceProxy::Exists() const
{
    String prefix, text;
    bool shared = false;
    return LocalizationSeam::Get().GetLanguageResource(mLangID, prefix, text, shared);
}

String LanguageResourceProxy::GetText() const
{
    String prefix, text;
    bool shared = false;
    return LocalizationSeam::Get().GetLanguageResource(mLangID, prefix, text, shared) ? text : String();
}

String LanguageResourceProxy::GetPrefix() const
{
    String prefix, text;
    bool shared = false;
    return LocalizationSeam::Get().GetLanguageResource(mLangID, prefix, text, shared) ? prefix : String();
}

MetaOpResult LanguageResourceProxy::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                            MetaMemberDescription* pContextDescription, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    return ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData) == eMetaOp_Fail
               ? eMetaOp_Fail
               : eMetaOp_Succeed;
}

MetaClassDescription* LanguageResourceProxy::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sId;
    static MetaOperationDescription sSerialize;
    description->mLifecycle = &MetaLifecycle<LanguageResourceProxy>::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize,
                                             &LanguageResourceProxy::MetaOperation_Serialize);
    description->AddMember(&sId, "mLangID", MetaMemberOffset(&LanguageResourceProxy::mLangID), 0,
                           &::GetMetaClassDescription<int>);
    return description;
}

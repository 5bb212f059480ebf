#include "dialog/elements/DialogExchange.h"

#include "dialog/elements/DialogElementDescribe.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"

MetaClassDescription* DialogExchange::ExchangeElem::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mID", MetaMemberOffset(&ExchangeElem::mID), 0, &::GetMetaClassDescription<int>},
        {"mType", MetaMemberOffset(&ExchangeElem::mType), eMetaMember_EnumValues, &::GetMetaClassDescription<int>},
    };
    description->mLifecycle = &MetaLifecyclePlain<ExchangeElem>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* DialogExchange::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[10];
    static const MetaMemberRow kRows[10] = {
        DialogBaseRow<DialogExchange>(),
        {"mElems", DlgMemberOffset(&DialogExchange::mElems), 0, &::GetMetaClassDescription<DArray<ExchangeElem>>},
        {"mBranchLink", DlgMemberOffset(&DialogExchange::mBranchLink), 0, &::GetMetaClassDescription<String>},
        {"mEnterScript", DlgMemberOffset(&DialogExchange::mEnterScript), 0, &::GetMetaClassDescription<String>},
        {"mExitScript", DlgMemberOffset(&DialogExchange::mExitScript), 0, &::GetMetaClassDescription<String>},
        {"mDispTextProxy", DlgMemberOffset(&DialogExchange::mDispTextProxy), 0,
         &::GetMetaClassDescription<LanguageResourceProxy>},
        {"mExitTrigger", DlgMemberOffset(&DialogExchange::mExitTrigger), 0, &::GetMetaClassDescription<int>},
        {"mhChore", DlgMemberOffset(&DialogExchange::mhChore), 0, &::GetMetaClassDescription<Handle<Chore>>},
        {"mhTexture", DlgMemberOffset(&DialogExchange::mhTexture), 0, &::GetMetaClassDescription<Handle<Z6Texture>>},
        {"mNotes", DlgMemberOffset(&DialogExchange::mNotes), 0, &::GetMetaClassDescription<NoteCollection>},
    };
    description->mLifecycle = &DialogElementLifecycle<DialogExchange, false, false>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

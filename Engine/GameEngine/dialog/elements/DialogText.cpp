#include "dialog/elements/DialogText.h"

#include "dialog/elements/DialogElementDescribe.h"
#include "meta/CoreTypeDescriptions.h"

MetaClassDescription* DialogText::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[3];
    static const MetaMemberRow kRows[3] = {
        DialogBaseRow<DialogText>(),
        {"mName", DlgMemberOffset(&DialogText::mName), 0, &::GetMetaClassDescription<String>},
        {"mLangResProxy", DlgMemberOffset(&DialogText::mLangResProxy), 0,
         &::GetMetaClassDescription<LanguageResourceProxy>},
    };
    description->mLifecycle = &DialogElementLifecycle<DialogText, false, false>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

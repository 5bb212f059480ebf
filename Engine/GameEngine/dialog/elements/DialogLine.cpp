#include "dialog/elements/DialogLine.h"

#include "dialog/elements/DialogElementDescribe.h"
#include "meta/CoreTypeDescriptions.h"
#include "shell/seams/LocalizationSeam.h"

String DialogLine::GetLangResText() const
{
    String prefix, text;
    bool shared = false;
    if (!LocalizationSeam::Get().GetLanguageResource(mLangResProxy.mLangID, prefix, text, shared))
        return String();
    return text;
}

MetaClassDescription* DialogLine::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        DialogBaseRow<DialogLine>(),
        {"mLangResProxy", DlgMemberOffset(&DialogLine::mLangResProxy), 0,
         &::GetMetaClassDescription<LanguageResourceProxy>},
    };
    description->mLifecycle = &DialogElementLifecycle<DialogLine, true, true>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

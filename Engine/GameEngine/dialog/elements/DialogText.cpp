#include "dialog/elements/DialogText.h"

#include "dialog/elements/DialogElementDescribe.h"
#include "dialog/resource/DialogResource.h"
#include "meta/CoreTypeDescriptions.h"

DialogText::DialogText(DialogResource* owner) : DialogBase(owner)
{
    mDialogElemType = eText;
}

// Texts have no default set of their own.
Handle<PropertySet> DialogText::GetDefaultProps()
{
    return Handle<PropertySet>();
}

int DialogText::GetID()
{
    return GetOwner() ? GetOwner()->GetID(*this) : 0;
}

MetaClassDescription* DialogText::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DialogText>();
}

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

#include "dialog/elements/DialogLine.h"

#include "dialog/elements/DialogElementDescribe.h"
#include "dialog/resource/DialogResource.h"
#include "meta/CoreTypeDescriptions.h"

DialogLine::DialogLine(DialogResource* owner) : DialogBase(owner)
{
    mDialogElemType = eLine;
}

Handle<PropertySet> DialogLine::GetDefaultProps()
{
    return Handle<PropertySet>("Default_Dialog_Line.prop");
}

int DialogLine::GetID()
{
    return GetOwner() ? GetOwner()->GetID(*this) : 0;
}

MetaClassDescription* DialogLine::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DialogLine>();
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

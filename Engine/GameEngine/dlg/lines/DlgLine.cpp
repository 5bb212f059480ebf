/*
 * Describes a dialog line to the meta system as its id-owner base followed by its text proxy.
 */
#include "dlg/lines/DlgLine.h"

#include "dlg/ids/DlgDescribe.h"
#include "meta/CoreTypeDescriptions.h"

MetaClassDescription* DlgLine::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgLine>();
}

MetaClassDescription* DlgLine::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"Baseclass_UID::Owner", DlgBaseOffset<DlgLine, UID::Owner>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Owner>},
        {"mLangResProxy", DlgMemberOffset(&DlgLine::mLangResProxy), 0, &::GetMetaClassDescription<LanguageResProxy>},
    };
    // Set directly and not through DescribeDlgKind, so a line does not get the 0x8 flag that node
    // and child kinds carry.
    description->mLifecycle = &MetaLifecyclePolymorphic<DlgLine>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

/*
 * Describes the Idle node to the meta system: the node base, the idle chore, the two override
 * options as named enums, and then the override values and the slot. The members are added one by
 * one because the enum ones need a helper that also takes their value names.
 */
#include "dlg/kinds/DlgNodeIdle.h"

MetaClassDescription* DlgNodeIdle::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sBase, sIdle, sTimeOption, sStyleOption, sTime, sStyle, sSlot;
    // Each option has its own enum records, so none is shared between two members. The table of
    // names and values below is only read, and serves both.
    static MetaEnumDescription sTimeOptions[2], sStyleOptions[2];
    static const DlgEnumValue kOptions[2] = {{"eUseDefaults", eUseDefaults}, {"eOverride", eOverride}};
    DescribeDlgBasePart<DlgNodeIdle, DlgNode>(description, &sBase, "Baseclass_DlgNode");
    description->AddMember(&sIdle, "mhIdle", MetaMemberOffset(&DlgNodeIdle::mhIdle), 0,
                           &::GetMetaClassDescription<Handle<Chore>>);
    // The option says whether the matching override value applies, so the two options are
    // described ahead of the time and style they govern.
    AddDlgEnumMember(description, &sTimeOption, "mOverrideOptionTime",
                     MetaMemberOffset(&DlgNodeIdle::mOverrideOptionTime), sTimeOptions, kOptions);
    AddDlgEnumMember(description, &sStyleOption, "mOverrideOptionStyle",
                     MetaMemberOffset(&DlgNodeIdle::mOverrideOptionStyle), sStyleOptions, kOptions);
    description->AddMember(&sTime, "mTransitionTimeOverride", MetaMemberOffset(&DlgNodeIdle::mTransitionTimeOverride),
                           0, &::GetMetaClassDescription<float>);
    description->AddMember(&sStyle, "mTransitionStyleOverride",
                           MetaMemberOffset(&DlgNodeIdle::mTransitionStyleOverride), 0x20,
                           &::GetMetaClassDescription<int>);
    description->AddMember(&sSlot, "mIdleSlot", MetaMemberOffset(&DlgNodeIdle::mIdleSlot), 0x20,
                           &::GetMetaClassDescription<int>);
    return description;
}

#include "dlg/kinds/DlgNodeIdle.h"

MetaClassDescription* DlgNodeIdle::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sBase, sIdle, sTimeOption, sStyleOption, sTime, sStyle, sSlot;
    static MetaEnumDescription sTimeDefaults, sTimeOverride, sStyleDefaults, sStyleOverride;
    DescribeDlgBasePart<DlgNodeIdle, DlgNode>(description, &sBase, "Baseclass_DlgNode");
    description->AddMember(&sIdle, "mhIdle", MetaMemberOffset(&DlgNodeIdle::mhIdle), 0,
                           &::GetMetaClassDescription<Handle<Chore>>);
    MetaMemberDescription* time =
        description->AddMember(&sTimeOption, "mOverrideOptionTime", MetaMemberOffset(&DlgNodeIdle::mOverrideOptionTime),
                               eMetaMember_EnumValues, &::GetMetaClassDescription<int>);
    time->AddEnumValue(&sTimeDefaults, "eUseDefaults", eUseDefaults);
    time->AddEnumValue(&sTimeOverride, "eOverride", eOverride);
    MetaMemberDescription* style = description->AddMember(&sStyleOption, "mOverrideOptionStyle",
                                                          MetaMemberOffset(&DlgNodeIdle::mOverrideOptionStyle),
                                                          eMetaMember_EnumValues, &::GetMetaClassDescription<int>);
    style->AddEnumValue(&sStyleDefaults, "eUseDefaults", eUseDefaults);
    style->AddEnumValue(&sStyleOverride, "eOverride", eOverride);
    description->AddMember(&sTime, "mTransitionTimeOverride", MetaMemberOffset(&DlgNodeIdle::mTransitionTimeOverride),
                           0, &::GetMetaClassDescription<float>);
    description->AddMember(&sStyle, "mTransitionStyleOverride",
                           MetaMemberOffset(&DlgNodeIdle::mTransitionStyleOverride), 0x20,
                           &::GetMetaClassDescription<int>);
    description->AddMember(&sSlot, "mIdleSlot", MetaMemberOffset(&DlgNodeIdle::mIdleSlot), 0x20,
                           &::GetMetaClassDescription<int>);
    return description;
}

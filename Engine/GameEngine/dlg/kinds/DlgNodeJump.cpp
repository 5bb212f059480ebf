#include "dlg/kinds/DlgNodeJump.h"

MetaClassDescription* DlgNodeJump::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sLink, sName, sTarget, sBehavior, sVisibility, sDlg;
    static MetaEnumDescription sToName, sToParent;
    static MetaEnumDescription sAndExecute, sExecuteAndReturn, sReturn;
    static MetaEnumDescription sIgnore, sObey, sVisibilityReturn;
    DescribeDlgNodeFirst<DlgNodeJump>(description);
    description->AddMember(&sLink, "mJumpToLink", DlgMemberOffset(&DlgNodeJump::mJumpToLink), 0x20,
                           &::GetMetaClassDescription<DlgNodeLink>);
    description->AddMember(&sName, "mJumpToName", DlgMemberOffset(&DlgNodeJump::mJumpToName), 0,
                           &::GetMetaClassDescription<Symbol>);
    MetaMemberDescription* target =
        description->AddMember(&sTarget, "mJumpTargetClass", DlgMemberOffset(&DlgNodeJump::mJumpTargetClass),
                               eMetaMember_EnumValues, &::GetMetaClassDescription<int>);
    target->AddEnumValue(&sToName, "eToName", eToName);
    target->AddEnumValue(&sToParent, "eToParent", eToParent);
    MetaMemberDescription* behavior =
        description->AddMember(&sBehavior, "mJumpBehavior", DlgMemberOffset(&DlgNodeJump::mJumpBehavior),
                               eMetaMember_EnumValues, &::GetMetaClassDescription<int>);
    behavior->AddEnumValue(&sAndExecute, "eJumpAndExecute", eJumpAndExecute);
    behavior->AddEnumValue(&sExecuteAndReturn, "eJumpExecuteAndReturn", eJumpExecuteAndReturn);
    behavior->AddEnumValue(&sReturn, "eReturn", eReturn);
    MetaMemberDescription* visibility =
        description->AddMember(&sVisibility, "mVisibilityBehavior", DlgMemberOffset(&DlgNodeJump::mVisibilityBehavior),
                               eMetaMember_EnumValues, &::GetMetaClassDescription<int>);
    visibility->AddEnumValue(&sIgnore, "eIgnoreVisibility", eIgnoreVisibility);
    visibility->AddEnumValue(&sObey, "eObeyVisibility", eObeyVisibility);
    visibility->AddEnumValue(&sVisibilityReturn, "eReturn", eReturn);
    description->AddMember(&sDlg, "mhJumpToDlg", DlgMemberOffset(&DlgNodeJump::mhJumpToDlg), 0,
                           &::GetMetaClassDescription<Handle<Dlg>>);
    return description;
}

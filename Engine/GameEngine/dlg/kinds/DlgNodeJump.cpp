/*
 * Describes the Jump node to the meta system: the shared node description first, then the link and
 * name of the target, three enum members and the dialog handle. Each enum is added with a table
 * pairing its stored names with the class's constants.
 */
#include "dlg/kinds/DlgNodeJump.h"

MetaClassDescription* DlgNodeJump::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sLink, sName, sTarget, sBehavior, sVisibility, sDlg;
    // The array sizes must match the tables below, one record for each named value: two targets,
    // three behaviors and three visibilities.
    static MetaEnumDescription sTargets[2], sBehaviors[3], sVisibilities[3];
    static const DlgEnumValue kTargets[2] = {{"eToName", eToName}, {"eToParent", eToParent}};
    static const DlgEnumValue kBehaviors[3] = {
        {"eJumpAndExecute", eJumpAndExecute}, {"eJumpExecuteAndReturn", eJumpExecuteAndReturn}, {"eReturn", eReturn}};
    // The last row uses the same eReturn constant as the behavior table, so that name stands for
    // the same number in both members.
    static const DlgEnumValue kVisibilities[3] = {
        {"eIgnoreVisibility", eIgnoreVisibility}, {"eObeyVisibility", eObeyVisibility}, {"eReturn", eReturn}};
    DescribeDlgNodeFirst<DlgNodeJump>(description);
    description->AddMember(&sLink, "mJumpToLink", DlgMemberOffset(&DlgNodeJump::mJumpToLink), 0x20,
                           &::GetMetaClassDescription<DlgNodeLink>);
    description->AddMember(&sName, "mJumpToName", DlgMemberOffset(&DlgNodeJump::mJumpToName), 0,
                           &::GetMetaClassDescription<Symbol>);
    AddDlgEnumMember(description, &sTarget, "mJumpTargetClass", DlgMemberOffset(&DlgNodeJump::mJumpTargetClass),
                     sTargets, kTargets);
    AddDlgEnumMember(description, &sBehavior, "mJumpBehavior", DlgMemberOffset(&DlgNodeJump::mJumpBehavior), sBehaviors,
                     kBehaviors);
    AddDlgEnumMember(description, &sVisibility, "mVisibilityBehavior",
                     DlgMemberOffset(&DlgNodeJump::mVisibilityBehavior), sVisibilities, kVisibilities);
    description->AddMember(&sDlg, "mhJumpToDlg", DlgMemberOffset(&DlgNodeJump::mhJumpToDlg), 0,
                           &::GetMetaClassDescription<Handle<Dlg>>);
    return description;
}

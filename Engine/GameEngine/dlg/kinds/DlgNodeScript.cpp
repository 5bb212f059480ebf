/*
 * Holds the process-wide blocking default that the node's default constructor reads, and describes
 * the script text and the two flags after the node part.
 */
#include "dlg/kinds/DlgNodeScript.h"

namespace {

// Local to this file, so the setter and getter below are the only way to it.
bool sBlockingDefault = false;

} // namespace

void DlgNodeScript::SetBlockingDefault(bool blocking)
{
    sBlockingDefault = blocking;
}

bool DlgNodeScript::GetBlockingDefault()
{
    return sBlockingDefault;
}

MetaClassDescription* DlgNodeScript::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[3];
    static const MetaMemberRow kRows[3] = {
        {"mScriptText", DlgMemberOffset(&DlgNodeScript::mScriptText), 0x20, &::GetMetaClassDescription<String>},
        {"mbBlocking", DlgMemberOffset(&DlgNodeScript::mbBlocking), 0, &::GetMetaClassDescription<bool>},
        {"mbExecuteOnInstanceRetire", DlgMemberOffset(&DlgNodeScript::mbExecuteOnInstanceRetire), 0,
         &::GetMetaClassDescription<bool>},
    };
    DescribeDlgNodeFirst<DlgNodeScript>(description)->AddMembers(sMembers, kRows);
    return description;
}

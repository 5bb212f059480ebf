/*
 * Describes the pair of an object id and its dialog handle as two plain members, so generic
 * operations such as serializing can walk them in that order.
 */
#include "dlg/ids/DlgObjIDAndDlg.h"

#include <cstddef>

MetaClassDescription* DlgObjIDAndDlg::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mID", MetaMemberOffset(&DlgObjIDAndDlg::mID), 0, &GetMetaClassDescription<DlgObjID>},
        {"mDlg", MetaMemberOffset(&DlgObjIDAndDlg::mDlg), 0, &GetMetaClassDescription<Handle<Dlg>>},
    };
    description->mLifecycle = &MetaLifecycle<DlgObjIDAndDlg>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

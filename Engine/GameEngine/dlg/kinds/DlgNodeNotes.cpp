/*
 * Describes the notes node to the meta system: the shared node part first, then its text as a
 * String.
 */
#include "dlg/kinds/DlgNodeNotes.h"

MetaClassDescription* DlgNodeNotes::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sText;
    DescribeDlgNodeFirst<DlgNodeNotes>(description)
        ->AddMember(&sText, "mNoteText", DlgMemberOffset(&DlgNodeNotes::mNoteText), 0x20,
                    &::GetMetaClassDescription<String>);
    return description;
}

/*
 * Hands the node's text proxy to callers gathering language resources, and describes it after the
 * node part.
 */
#include "dlg/kinds/DlgNodeText.h"

int DlgNodeText::CollectLanguageResources(Set<Ptr<LanguageResProxy>>& out)
{
    out.insert(Ptr<LanguageResProxy>(&mLangResProxy));
    // Fixed, whether or not the insert added a new entry.
    return 1;
}

MetaClassDescription* DlgNodeText::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sProxy;
    DescribeDlgNodeFirst<DlgNodeText>(description)
        ->AddMember(&sProxy, "mLangResProxy", DlgMemberOffset(&DlgNodeText::mLangResProxy), 0x20,
                    &::GetMetaClassDescription<LanguageResProxy>);
    return description;
}

/*
 * Describes one text variant to the meta system as three members, so that generic meta operations
 * can walk its prefix, text and localization tag.
 */
#include "dlg/localization/LanguageResLocal.h"

#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"

MetaClassDescription* LanguageResLocal::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[3];
    // Same order as LocalMembers in language_stored_form: prefix, text, then tag.
    static const MetaMemberRow kRows[3] = {
        {"mPrefix", MetaMemberOffset(&LanguageResLocal::mPrefix), 0, &GetMetaClassDescription<String>},
        {"mText", MetaMemberOffset(&LanguageResLocal::mText), 0, &GetMetaClassDescription<String>},
        {"mLocalInfo", MetaMemberOffset(&LanguageResLocal::mLocalInfo), 0x20, &GetMetaClassDescription<LocalizeInfo>},
    };
    description->mLifecycle = &MetaLifecycle<LanguageResLocal>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

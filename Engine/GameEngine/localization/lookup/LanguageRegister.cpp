/*
 * Fills in the reflection record of the line-number counter: its file extension, its lifecycle
 * table and one member row for the base class, at offset 0, which carries the inherited state.
 */
#include "localization/lookup/LanguageRegister.h"

#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"

MetaClassDescription* LanguageRegister::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[1];
    static const MetaMemberRow kRows[1] = {
        {"Baseclass_UID::Generator", 0, eMetaMember_BaseClass, &::GetMetaClassDescription<UID::Generator>},
    };
    description->mExtension = kExtension;
    description->mLifecycle = &MetaLifecycle<LanguageRegister>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

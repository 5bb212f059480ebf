/*
 * Describes DialogText to the reflection system: the shared base row, the name and the language
 * proxy, with a lifecycle table and a handler of its own for operation 4.
 */
#include "dialog/elements/DialogText.h"

#include "dialog/elements/DialogElementDescribe.h"
#include "meta/CoreTypeDescriptions.h"

namespace {

// The kind's own answer to operation 4: success.
MetaOpResult Four(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

MetaClassDescription* DialogText::DescribeMetaClass(MetaClassDescription* description)
{
    // Static, because the records must outlive this call. sMembers and kRows share the size 3, so
    // a new member raises both.
    static MetaMemberDescription sMembers[3];
    static const MetaMemberRow kRows[3] = {
        DialogBaseRow<DialogText>(),
        {"mName", DlgMemberOffset(&DialogText::mName), 0, &::GetMetaClassDescription<String>},
        {"mLangResProxy", DlgMemberOffset(&DialogText::mLangResProxy), 0,
         &::GetMetaClassDescription<LanguageResourceProxy>},
    };
    static MetaOperationDescription sFour;
    description->mLifecycle = &DialogElementLifecycle<DialogText, false, false>::kTable;
    description->InstallSpecializedOperation(&sFour, eMetaOpFour, &Four);
    description->AddMembers(sMembers, kRows);
    return description;
}

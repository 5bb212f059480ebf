#include "dlg/notes/NoteCollection.h"

#include "core/console/ConsoleBase.h"
#include "dlg/ids/DlgDescribe.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaStream.h"

MetaClassDescription* NoteCollection::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<NoteCollection>();
}

MetaOpResult NoteCollection::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                     void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!pObj || !stream)
        return eMetaOp_Fail;
    // Nothing of the stored form is known here, so nothing past it could be
    // found either: the whole load fails.
    ConsolePrintf(0, nullptr, "NoteCollection in \"%s\" cannot be %s: notes are not supported yet.\n",
                  stream->GetFileName().c_str(), stream->IsWriting() ? "written" : "read");
    stream->SetFailed();
    return eMetaOp_Fail;
}

MetaClassDescription* NoteCollection::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sGenerator;
    static MetaOperationDescription sSerialize;
    description->mLifecycle = &MetaLifecycle<NoteCollection>::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &NoteCollection::MetaOperation_Serialize);
    description->AddMember(&sGenerator, "Baseclass_UID::Generator", DlgBaseOffset<NoteCollection, UID::Generator>(),
                           eMetaMember_BaseClass, &::GetMetaClassDescription<UID::Generator>);
    return description;
}

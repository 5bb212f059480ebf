#include "dialog/elements/DialogExchange.h"

#include "dialog/elements/DialogElementDescribe.h"
#include "dialog/resource/DialogIdList.h"
#include "dialog/resource/DialogResource.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"

MetaClassDescription* DialogExchange::ExchangeElem::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mID", MetaMemberOffset(&ExchangeElem::mID), 0, &::GetMetaClassDescription<int>},
        {"mType", MetaMemberOffset(&ExchangeElem::mType), eMetaMember_EnumValues, &::GetMetaClassDescription<int>},
    };
    description->mLifecycle = &MetaLifecyclePlain<ExchangeElem>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* DialogExchange::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[10];
    static const MetaMemberRow kRows[10] = {
        DialogBaseRow<DialogExchange>(),
        {"mElems", DlgMemberOffset(&DialogExchange::mElems), 0, &::GetMetaClassDescription<DArray<ExchangeElem>>},
        {"mBranchLink", DlgMemberOffset(&DialogExchange::mBranchLink), 0, &::GetMetaClassDescription<String>},
        {"mEnterScript", DlgMemberOffset(&DialogExchange::mEnterScript), 0, &::GetMetaClassDescription<String>},
        {"mExitScript", DlgMemberOffset(&DialogExchange::mExitScript), 0, &::GetMetaClassDescription<String>},
        {"mDispTextProxy", DlgMemberOffset(&DialogExchange::mDispTextProxy), 0,
         &::GetMetaClassDescription<LanguageResourceProxy>},
        {"mExitTrigger", DlgMemberOffset(&DialogExchange::mExitTrigger), 0, &::GetMetaClassDescription<int>},
        {"mhChore", DlgMemberOffset(&DialogExchange::mhChore), 0, &::GetMetaClassDescription<Handle<Chore>>},
        {"mhTexture", DlgMemberOffset(&DialogExchange::mhTexture), 0, &::GetMetaClassDescription<Handle<Z6Texture>>},
        {"mNotes", DlgMemberOffset(&DialogExchange::mNotes), 0, &::GetMetaClassDescription<NoteCollection>},
    };
    description->mLifecycle = &DialogElementLifecycle<DialogExchange, false, false>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

bool DialogExchange::ContainsElementID(int id) const
{
    for (const ExchangeElem& elem : mElems) {
        if (elem.mType == ExchangeElem::eLine && elem.mID == id)
            return true;
    }
    return false;
}

void DialogExchange::RemoveChildren()
{
    DialogResource* owner = GetOwner();
    for (int i = mElems.GetSize() - 1; i >= 0; --i) {
        if (mElems[i].mType != ExchangeElem::eLine)
            continue;
        const int id = mElems[i].mID;
        // Removing the line may reach this exchange again; the entry goes
        // first.
        std::copy(mElems.begin() + i + 1, mElems.end(), mElems.begin() + i);
        --mElems.mSize;
        if (owner)
            owner->RemoveResLine(id);
    }
    mElems.mSize = 0;
    mNotes.DeleteAll();
}

void DialogExchange::SetParentLinks()
{
    DialogResource* owner = GetOwner();
    if (!owner)
        return;
    for (const ExchangeElem& elem : mElems) {
        if (elem.mType != ExchangeElem::eLine)
            continue;
        if (DialogLine* line = owner->GetResLine(elem.mID).get())
            line->mParentUID = mUID;
    }
}

void DialogExchange::CopyFrom(const DialogExchange& source)
{
    if (&source == this)
        return;
    RemoveChildren();
    DialogBase::CopyFrom(source);
    mBranchLink = source.mBranchLink;
    mEnterScript = source.mEnterScript;
    mExitScript = source.mExitScript;
    mDispTextProxy = source.mDispTextProxy;
    mNotes = source.mNotes;
    mExitTrigger = source.mExitTrigger;
    mhChore = source.mhChore;
    DialogResource* from = source.GetOwner();
    DialogResource* to = GetOwner();
    for (const ExchangeElem& elem : source.mElems) {
        if (elem.mType != ExchangeElem::eLine) {
            mElems.Add(elem);
            continue;
        }
        Ptr<DialogLine> line = from ? from->GetResLine(elem.mID) : Ptr<DialogLine>();
        if (!line || !to)
            continue;
        Ptr<DialogLine> copy;
        mElems.Add(ExchangeElem{to->NewLine(line, &copy), ExchangeElem::eLine});
        copy->mParentUID = mUID;
    }
}

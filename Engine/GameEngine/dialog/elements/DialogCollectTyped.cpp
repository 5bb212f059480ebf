/*
 * Gathers objects of a requested type from a tree of elements that know their children only by id.
 * CollectIn enters the meta system, which picks the function for the element's dynamic kind. That
 * function runs the default collection first, then may turn child ids into elements through the
 * owning resource and hand each back to CollectIn. One request object travels through the whole
 * descent, so its flags hold at every depth and results gather in one place.
 */
#include "dialog/elements/DialogCollectTyped.h"

#include "dialog/elements/DialogBranch.h"
#include "dialog/elements/DialogDialog.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/elements/DialogLine.h"
#include "dialog/resource/DialogResource.h"
#include "meta/MetaOperations.h"

namespace dialog_collect {
namespace {

// The default collection on the element itself; true when its children are
// asked for too.
bool CollectOwn(void* pObj, MetaClassDescription* type, MetaMemberDescription* member, void* pUserData)
{
    ::MetaOperation_CollectTyped(pObj, type, member, pUserData);
    // A null request reads as "no children", so the callers descend only with a request in hand.
    const auto* request = static_cast<const CollectTypedInfo*>(pUserData);
    return request && (request->mFlags & kIntoChildren);
}

template <class T, class Get>
void CollectChildren(const DArray<int>& ids, DialogResource* owner, Get get, void* pUserData)
{
    // Ids mean nothing without the resource that issued them, so an element with no owner
    // contributes just its own members.
    if (!owner)
        return;
    // An id that resolves to null needs no check here, because CollectIn ignores null.
    for (int id : ids)
        CollectIn((owner->*get)(id).get(), static_cast<CollectTypedInfo*>(pUserData));
}

} // namespace

void CollectIn(DialogBase* element, CollectTypedInfo* request)
{
    if (element)
        PerformMetaOperation(element->GetObjectAddress(), element->GetMetaClassDescription(), nullptr,
                             eMetaOpCollectTyped, &::MetaOperation_CollectTyped, request);
}

MetaOpResult CollectDialog(void* pObj, MetaClassDescription* type, MetaMemberDescription* member, void* pUserData)
{
    // The cast from void* adjusts nothing, so pObj has to be the address of the DialogDialog
    // itself.
    auto* dialog = static_cast<DialogDialog*>(pObj);
    if (CollectOwn(pObj, type, member, pUserData))
        CollectChildren<DialogBranch>(dialog->mBranches, dialog->GetOwner(), &DialogResource::GetResBranch, pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult CollectBranch(void* pObj, MetaClassDescription* type, MetaMemberDescription* member, void* pUserData)
{
    auto* branch = static_cast<DialogBranch*>(pObj);
    if (CollectOwn(pObj, type, member, pUserData)) {
        // The three lists are walked in this order and nothing here filters repeats: an id listed
        // twice is visited twice.
        for (const DArray<int>* list : {&branch->mItems, &branch->mEnterItems, &branch->mExitItems})
            CollectChildren<DialogItem>(*list, branch->GetOwner(), &DialogResource::GetResItem, pUserData);
    }
    return eMetaOp_Succeed;
}

MetaOpResult CollectItem(void* pObj, MetaClassDescription* type, MetaMemberDescription* member, void* pUserData)
{
    auto* item = static_cast<DialogItem*>(pObj);
    if (CollectOwn(pObj, type, member, pUserData))
        CollectChildren<DialogExchange>(item->mExchanges, item->GetOwner(), &DialogResource::GetResExchange, pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult CollectExchange(void* pObj, MetaClassDescription* type, MetaMemberDescription* member, void* pUserData)
{
    auto* exchange = static_cast<DialogExchange*>(pObj);
    DialogResource* owner = exchange->GetOwner();
    // CollectOwn stands first in the test so that the exchange's own members are collected even
    // when there is no owner.
    if (CollectOwn(pObj, type, member, pUserData) && owner) {
        for (const DialogExchange::ExchangeElem& elem : exchange->mElems) {
            // A note's id belongs to mNotes, so asking the resource for it as a line could hit an
            // unrelated line.
            if (elem.mType == DialogExchange::ExchangeElem::eLine)
                CollectIn(owner->GetResLine(elem.mID).get(), static_cast<CollectTypedInfo*>(pUserData));
        }
    }
    return eMetaOp_Succeed;
}

MetaOpResult Four(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace dialog_collect

#pragma once

#include <cstdint>

#include "meta/MetaClassDescription.h"
#include "meta/MetaOperationRequests.h"

class DialogBase;

// The collect-typed operation of the element kinds: the default collection
// over an element's own members and then, when the request asks for it, over
// its children's (a dialog's branches; a branch's items, enter items and
// exit items; an item's exchanges; an exchange's lines), each through its own
// kind's operation. Children are held by id, so without the flag a walk
// stops at the element.
namespace dialog_collect {

// The request flag that asks for the children too (the derived-types flag is
// CollectTypedInfo::eCollectDerived).
inline constexpr uint32_t kIntoChildren = 0x1;

// The element through its dynamic kind's collect-typed operation (its own,
// else the default); nothing for null.
void CollectIn(DialogBase* element, CollectTypedInfo* request);

MetaOpResult CollectDialog(void* pObj, MetaClassDescription* pClassDescription,
                           MetaMemberDescription* pContextDescription, void* pUserData);
MetaOpResult CollectBranch(void* pObj, MetaClassDescription* pClassDescription,
                           MetaMemberDescription* pContextDescription, void* pUserData);
MetaOpResult CollectItem(void* pObj, MetaClassDescription* pClassDescription,
                         MetaMemberDescription* pContextDescription, void* pUserData);
MetaOpResult CollectExchange(void* pObj, MetaClassDescription* pClassDescription,
                             MetaMemberDescription* pContextDescription, void* pUserData);
// Operation 4 of the kinds: success, nothing done.
MetaOpResult Four(void* pObj, MetaClassDescription* pClassDescription, MetaMemberDescription* pContextDescription,
                  void* pUserData);

} // namespace dialog_collect

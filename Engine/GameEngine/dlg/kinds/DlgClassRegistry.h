#pragma once

#include "containers/DCArray.h"
#include "core/text/Symbol.h"
#include "dlg/kinds/DlgClassInfo.h"
#include "resource/Ptr.h"

// The node and child kinds the dialog system knows, in registration order.
// The records are the kinds' own statics: the arrays only refer to them.
// Empty until the dialog manager's start registers the kinds
// (RegisterDlgKinds); its shutdown clears them. Main thread only.

const DCArray<Ptr<DlgNodeClassInfo>>& GetNodeRegistry();
const DCArray<Ptr<DlgChildClassInfo>>& GetChildRegistry();
void RegisterNodeClassInfo(DlgNodeClassInfo& info);
void RegisterChildClassInfo(DlgChildClassInfo& info);

// The first registered node kind of that type id, or null; remembered for
// the next lookup of the id.
Ptr<DlgNodeClassInfo> GetNodeClassInfo(int typeId);
// The first registered node kind of that display name, or null.
Ptr<DlgNodeClassInfo> FindNodeClassInfo(Symbol name);
// The first registered child kind of that type id, or null.
Ptr<DlgChildClassInfo> GetChildClassInfo(int childTypeId);
// One null record pointer for callers that answer a reference.
const Ptr<DlgNodeClassInfo>& GetEmptyNodeClassInfo();

// Empty the arrays (the records stay as they are). Clearing the nodes also
// forgets the remembered lookups, so nothing is found once cleared.
void ClearNodeRegistry();
void ClearChildRegistry();

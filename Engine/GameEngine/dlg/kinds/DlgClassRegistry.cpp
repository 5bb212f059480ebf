/*
 * Keeps the lists of registered node and child kinds and answers lookups by type id or name with a
 * linear search in registration order. Node lookups by id also go through a map of earlier
 * answers, which has to be emptied together with the node list.
 */
#include "dlg/kinds/DlgClassRegistry.h"

#include "containers/Map.h"

namespace {

// A function-local static is built on first use, so the list exists whenever the first
// registration comes.
DCArray<Ptr<DlgNodeClassInfo>>& NodeRegistry()
{
    static DCArray<Ptr<DlgNodeClassInfo>> sRegistry;
    return sRegistry;
}

DCArray<Ptr<DlgChildClassInfo>>& ChildRegistry()
{
    static DCArray<Ptr<DlgChildClassInfo>> sRegistry;
    return sRegistry;
}

Map<int, Ptr<DlgNodeClassInfo>>& NodeLookups()
{
    static Map<int, Ptr<DlgNodeClassInfo>> sLookups;
    return sLookups;
}

} // namespace

const DCArray<Ptr<DlgNodeClassInfo>>& GetNodeRegistry()
{
    return NodeRegistry();
}

const DCArray<Ptr<DlgChildClassInfo>>& GetChildRegistry()
{
    return ChildRegistry();
}

void RegisterNodeClassInfo(DlgNodeClassInfo& info)
{
    // Duplicates are not refused. If two records share type id 5, both are listed but a lookup of
    // 5 gives the one added first.
    NodeRegistry().Add(Ptr<DlgNodeClassInfo>(&info));
}

void RegisterChildClassInfo(DlgChildClassInfo& info)
{
    ChildRegistry().Add(Ptr<DlgChildClassInfo>(&info));
}

Ptr<DlgNodeClassInfo> GetNodeClassInfo(int typeId)
{
    Map<int, Ptr<DlgNodeClassInfo>>& lookups = NodeLookups();
    if (auto found = lookups.find(typeId); found != lookups.end())
        return found->second;
    for (const Ptr<DlgNodeClassInfo>& info : NodeRegistry()) {
        if (info && info->mTypeId == typeId) {
            // Only hits are remembered. An id that was not found is searched for again, so a kind
            // registered later can still be found.
            lookups[typeId] = info;
            return info;
        }
    }
    return Ptr<DlgNodeClassInfo>();
}

Ptr<DlgNodeClassInfo> FindNodeClassInfo(Symbol name)
{
    for (const Ptr<DlgNodeClassInfo>& info : NodeRegistry())
        if (info && info->mName == name)
            return info;
    return Ptr<DlgNodeClassInfo>();
}

Ptr<DlgChildClassInfo> GetChildClassInfo(int childTypeId)
{
    for (const Ptr<DlgChildClassInfo>& info : ChildRegistry())
        if (info && info->mTypeId == childTypeId)
            return info;
    return Ptr<DlgChildClassInfo>();
}

const Ptr<DlgNodeClassInfo>& GetEmptyNodeClassInfo()
{
    // Static because callers get a reference, which must outlive the call.
    static const Ptr<DlgNodeClassInfo> sEmpty;
    return sEmpty;
}

void ClearNodeRegistry()
{
    NodeRegistry().Clear();
    // Without this, ids looked up earlier would still be answered from the map after the list is
    // empty.
    NodeLookups().clear();
}

void ClearChildRegistry()
{
    ChildRegistry().Clear();
}

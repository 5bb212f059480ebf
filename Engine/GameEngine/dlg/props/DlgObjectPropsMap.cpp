/*
 * Holds an ordered list of groups, each pairing a category with a property set, and works out
 * which sets a node or child inherits from by its type. Groups are made and deleted through their
 * meta class description, and new ones take their ids from the map's own generator. A copy or a
 * read brings in groups that already have ids, so both must then move the generator past them, or
 * a later AddGroupDefinition could repeat one. A read first empties the map, and a stream failure
 * leaves it empty.
 */
#include "dlg/props/DlgObjectPropsMap.h"

#include <limits>

#include "core/console/ConsoleBase.h"
#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgNode.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

using GroupDefinition = DlgObjectPropsMap::GroupDefinition;

GroupDefinition* NewGroup()
{
    return static_cast<GroupDefinition*>(GetMetaClassDescription<GroupDefinition>()->New());
}

void DeleteGroup(GroupDefinition* group)
{
    GetMetaClassDescription<GroupDefinition>()->Delete(group);
}

} // namespace

MetaClassDescription* GroupDefinition::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<GroupDefinition>();
}

MetaOpResult GroupDefinition::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                      MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* group = static_cast<GroupDefinition*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!group || !stream)
        return eMetaOp_Fail;
    MetaOpResult result = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
    // Version 1 numbered the categories from 1.
    if (stream->IsReading() && group->mVer == 1) {
        // The limit is tested before the addition because signed overflow is undefined. The
        // highest category that passes is 2147483647 - 999 = 2147482648.
        if (group->mGroupCat > std::numeric_limits<int32_t>::max() - kVersion1Offset) {
            ConsolePrintf(0, nullptr,
                          "Dialog settings \"%s\" cannot be read: a version 1 group's category %d is out of range.\n",
                          stream->GetFileName().c_str(), group->mGroupCat);
            stream->SetFailed();
            return eMetaOp_Fail;
        }
        // A stored 1 becomes 1000 (eAllObjects), 2 becomes 1001 and 3 becomes 1002. Setting mVer
        // to 2 makes a later write store the raised value as the new form, so the next read does
        // not raise it again.
        group->mGroupCat += kVersion1Offset;
        group->mVer = 2;
    }
    return result;
}

MetaClassDescription* GroupDefinition::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[4];
    static const MetaMemberRow kRows[4] = {
        {"Baseclass_UID::Owner", 0, eMetaMember_BaseClass, &::GetMetaClassDescription<UID::Owner>},
        {"mGroupCat", MetaMemberOffset(&GroupDefinition::mGroupCat), 0x20, &::GetMetaClassDescription<int>},
        {"mVer", MetaMemberOffset(&GroupDefinition::mVer), 0x20, &::GetMetaClassDescription<int>},
        {"mhProps", MetaMemberOffset(&GroupDefinition::mhProps), 0x20, &::GetMetaClassDescription<Handle<PropertySet>>},
    };
    static MetaOperationDescription sSerialize;
    description->mLifecycle = &MetaLifecyclePolymorphic<GroupDefinition>::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &GroupDefinition::MetaOperation_Serialize);
    description->AddMembers(sMembers, kRows);
    return description;
}

DlgObjectPropsMap::~DlgObjectPropsMap()
{
    Clear();
}

MetaClassDescription* DlgObjectPropsMap::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgObjectPropsMap>();
}

Ptr<GroupDefinition> DlgObjectPropsMap::AddGroupDefinition()
{
    GroupDefinition* group = NewGroup();
    if (!group)
        return Ptr<GroupDefinition>();
    group->miUniqueID = NextUniqueID(true);
    mGroups.Add(Ptr<GroupDefinition>(group));
    return Ptr<GroupDefinition>(group);
}

Ptr<GroupDefinition> DlgObjectPropsMap::FindGroupDefinition(int id) const
{
    for (const Ptr<GroupDefinition>& group : mGroups) {
        if (group->miUniqueID == id)
            return group;
    }
    return Ptr<GroupDefinition>();
}

void DlgObjectPropsMap::RemoveGroupDefinition(int id)
{
    for (int i = 0; i < mGroups.GetSize(); ++i) {
        if (mGroups[i]->miUniqueID == id) {
            // The list only points at the group, so the group is deleted while the element can
            // still be reached. The generator is not moved back, so the id is not freed for reuse
            // here.
            DeleteGroup(mGroups[i].get());
            mGroups.RemoveElement(i);
            return;
        }
    }
}

void DlgObjectPropsMap::Clear()
{
    for (Ptr<GroupDefinition>& group : mGroups) {
        DeleteGroup(group.get());
        group = nullptr;
    }
    mGroups.Clear();
    // The generator may start over only because no group is left to clash with it.
    Reset();
}

void DlgObjectPropsMap::CopyFrom(const DlgObjectPropsMap& source)
{
    // This empties the target before the source is read, so the source must be another map; the
    // assignment operator checks for that.
    Clear();
    for (const Ptr<GroupDefinition>& from : source.mGroups) {
        Ptr<GroupDefinition> group = AddGroupDefinition();
        if (!group)
            continue;
        // The source's id replaces the one AddGroupDefinition just gave, so the generator has only
        // counted the groups. For source ids 2 and 7 it would hand out 3 next;
        // MoveGeneratorPastGroups takes it to 8.
        group->miUniqueID = from->miUniqueID;
        group->mVer = from->mVer;
        group->mGroupCat = from->mGroupCat;
        group->mhProps = from->mhProps;
    }
    MoveGeneratorPastGroups();
}

void DlgObjectPropsMap::MoveGeneratorPastGroups()
{
    for (const Ptr<GroupDefinition>& group : mGroups) {
        // Ids from kWrapAt up are passed over, so such an id does not push the generator to the
        // wrap point or beyond.
        if (group->miUniqueID >= miNextUniqueID && group->miUniqueID < kWrapAt)
            miNextUniqueID = group->miUniqueID + 1;
    }
}

bool DlgObjectPropsMap::CollectParents(int category, int typeId, DlgParentProps& out) const
{
    bool applied = false;
    for (const Ptr<GroupDefinition>& group : mGroups) {
        // A group's category can be all objects, all of one sort, or a single type id. For a node
        // whose type is 5, groups with 1000, 1001 or 5 apply, and one with 1002 does not.
        if (group->mGroupCat != eAllObjects && group->mGroupCat != category && group->mGroupCat != typeId)
            continue;
        // Set before the duplicate check, so true means that some group selected the object, not
        // that out grew.
        applied = true;
        bool listed = false;
        // The search covers what out held on entry as well, so a parent the caller had already
        // listed is not added twice.
        for (const Handle<PropertySet>& parent : out)
            listed = listed || parent == group->mhProps;
        if (!listed)
            out.Add(group->mhProps);
    }
    return applied;
}

bool DlgObjectPropsMap::CollectNodeParents(DlgNode* node, DlgParentProps& out) const
{
    return node && CollectParents(eAllNodes, node->GetType(), out);
}

bool DlgObjectPropsMap::CollectChildParents(DlgChild* child, DlgParentProps& out) const
{
    return child && CollectParents(eAllChildren, child->GetType(), out);
}

MetaOpResult DlgObjectPropsMap::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                        void* pUserData)
{
    auto* map = static_cast<DlgObjectPropsMap*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!map || !stream)
        return eMetaOp_Fail;
    MetaClassDescription* groupType = ::GetMetaClassDescription<GroupDefinition>();
    if (stream->IsWriting()) {
        uint32_t count = uint32_t(map->mGroups.GetSize());
        stream->WriteData(&count, sizeof(count));
        // A group that fails does not stop the later ones from being written, but the whole write
        // then reports failure.
        bool ok = true;
        for (Ptr<GroupDefinition>& group : map->mGroups)
            ok = PerformMetaOperation(group.get(), groupType, nullptr, eMetaOpSerialize, &::MetaOperation_Serialize,
                                      stream) != eMetaOp_Fail &&
                 ok;
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }
    map->Clear();
    uint32_t count = 0;
    // The count is held against the bytes left in the block before any group is made. It is
    // widened to 64 bits first: in 32 bits a count of 0x40000001 times 4 would wrap to 4 and pass.
    stream->ReadData(&count, sizeof(count));
    // A group takes at least its id's four bytes.
    if (stream->HasFailed() || int64_t(count) * 4 > stream->GetBytesLeftInBlock()) {
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    for (uint32_t i = 0; i < count; ++i) {
        GroupDefinition* group = NewGroup();
        if (!group)
            break;
        // The group joins the list before it is read, so that Clear also frees it when its own
        // read fails.
        map->mGroups.Add(Ptr<GroupDefinition>(group));
        if (PerformMetaOperation(group, groupType, nullptr, eMetaOpSerialize, &::MetaOperation_Serialize, stream) ==
                eMetaOp_Fail ||
            stream->HasFailed()) {
            map->Clear();
            stream->SetFailed();
            return eMetaOp_Fail;
        }
    }
    // The generator moves before missing ids are filled in. For groups read with ids 4, none and 6
    // it goes to 7, and the second group gets 7; the other way round, that group could be given an
    // id another one holds.
    map->MoveGeneratorPastGroups();
    for (Ptr<GroupDefinition>& group : map->mGroups) {
        if (group->miUniqueID == UID::InvalidID())
            group->miUniqueID = map->NextUniqueID(true);
    }
    return eMetaOp_Succeed;
}

MetaClassDescription* DlgObjectPropsMap::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaOperationDescription sSerialize;
    description->mLifecycle = &MetaLifecyclePolymorphic<DlgObjectPropsMap>::kTable;
    // No members are described, so the groups reach the stream through this operation, which
    // ignores the class description it is passed.
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize,
                                             &DlgObjectPropsMap::MetaOperation_Serialize);
    return description;
}

#pragma once

#include "containers/DCArray.h"
#include "core/object/UID.h"
#include "dlg/props/DlgObjectPropsOwner.h"
#include "meta/CoreTypeDescriptions.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class DlgNode;
class DlgChild;

// The groups of one property kind (user or production) in the settings: each
// selects objects by kind and names the set they inherit from. Owns its groups.
class DlgObjectPropsMap : public UID::Generator {
public:
    // mGroupCat values that select more than one kind.
    enum : int { eAllObjects = 1000, eAllNodes = 1001, eAllChildren = 1002 };
    // What a version-1 group's category is raised by as it is read.
    static constexpr int kVersion1Offset = 999;

    class GroupDefinition : public UID::Owner {
    public:
        MetaClassDescription* GetMetaClassDescription() const override;

        // The member-wise form; a version-1 group is upgraded as it is read
        // (a category the upgrade would carry past the int range fails the
        // read, with a line naming the file).
        static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                    MetaMemberDescription* pContextDescription, void* pUserData);
        static const char* GetMetaTypeName() { return "DlgObjectPropsMap::GroupDefinition"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

        int32_t mVer = 2;
        int32_t mGroupCat = eAllObjects;
        Handle<PropertySet> mhProps;
    };

    DlgObjectPropsMap() = default;
    DlgObjectPropsMap(const DlgObjectPropsMap& other) : UID::Generator() { CopyFrom(other); }
    DlgObjectPropsMap& operator=(const DlgObjectPropsMap& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    ~DlgObjectPropsMap() override;
    MetaClassDescription* GetMetaClassDescription() const override;

    // A group with the defaults and the next id, appended.
    Ptr<GroupDefinition> AddGroupDefinition();
    Ptr<GroupDefinition> FindGroupDefinition(int id) const;
    void RemoveGroupDefinition(int id);
    // No group; ids start at 1 again.
    void Clear();
    // The source's groups with their ids; groups added later get ids past them.
    void CopyFrom(const DlgObjectPropsMap& source);
    int GetNumGroups() const { return mGroups.GetSize(); }
    GroupDefinition* GetGroup(int index) const { return mGroups[index].get(); }

    // Append the sets of the groups that select the object, in group order,
    // each once; true when any group selected it.
    bool CollectNodeParents(DlgNode* node, DlgParentProps& out) const;
    bool CollectChildParents(DlgChild* child, DlgParentProps& out) const;

    // A count, then each group; a group read without an id gets the next one.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DlgObjectPropsMap"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DCArray<Ptr<GroupDefinition>> mGroups;

private:
    // Ids handed out from now on are past every group's id.
    void MoveGeneratorPastGroups();
    bool CollectParents(int category, int typeId, DlgParentProps& out) const;
};

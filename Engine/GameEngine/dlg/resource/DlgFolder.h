#pragma once

#include "dlg/graph/DlgChildSet.h"
#include "dlg/ids/DlgObjIDOwner.h"
#include "dlg/ids/TaskOwner.h"
#include "dlg/kinds/DlgNodeKind.h"

// An entry of a folder: its link names the first node of a top-level chain,
// which starts at that node (a folder child has no run-time instance).
class DlgFolderChild : public DlgChildKind<DlgFolderChild> {
public:
    static constexpr int kType = 105;
    // No node kind holds it (a folder does): the value standing for any kind.
    static constexpr int kOwnerKind = 19;
    static constexpr const char* kRegistryName = "Folder Child";
    static constexpr const char* kTextLabel = "Chain:";

    // None: a run of the chain starts at the node the link names.
    Ptr<DlgChildInstance> CreateInstance(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg, DlgNode* owner,
                                         const DlgObjID& childId) override;

    static const char* GetMetaTypeName() { return "DlgFolderChild"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// A named folder of chain heads. Its child set owns the entries; a copy
// copies them.
class DlgFolder : public DlgObjIDOwner, public DlgChildSet, public TaskOwner {
public:
    DlgFolder() = default;
    DlgFolder(const DlgFolder&) = default;
    DlgFolder& operator=(const DlgFolder&) = delete;

    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectAddress() override { return this; }
    MetaClassDescription* GetChildMetaClassDescription() const override;

    static const char* GetMetaTypeName() { return "DlgFolder"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Symbol mName{uint64_t(0)};
};

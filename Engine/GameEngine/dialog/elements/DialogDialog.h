#pragma once

#include "containers/DArray.h"
#include "dialog/elements/DialogBranch.h"
#include "dialog/elements/DialogElementKind.h"

// A dialog: its name and its branches by id.
class DialogDialog : public DialogElementKind<DialogDialog> {
public:
    static constexpr const char* kDefaultProps = "Default_Dialog_Dialog.prop";

    explicit DialogDialog(DialogResource* owner = nullptr) : DialogElementKind(owner, eDialog) {}

    static constexpr const char* kStartBranchName = "START";

    // ---- branches (null or -1 when there is no such one) ----
    Ptr<DialogBranch> GetBranch(int index) const;
    int GetNumBranches() const { return mBranches.GetSize(); }
    bool ContainsBranchID(int id) const;
    int IndexOfBranch(const Ptr<DialogBranch>& branch) const;
    // The first of that name, ignoring case.
    Ptr<DialogBranch> FindBranch(const String& name) const;
    // The branch named "start" in any case.
    Ptr<DialogBranch> GetStartBranch() const { return FindBranch("start"); }
    // A new branch of the resource at the end, named "branch N" for the
    // first N no branch of this dialog has; null without a resource.
    Ptr<DialogBranch> AddBranch();
    // The first branch of a dialog made for editing: "START".
    Ptr<DialogBranch> AddStartBranch();
    // A copy of a branch of any resource, under its name or, while this
    // dialog has that name, the name followed by 1, 2, ...
    Ptr<DialogBranch> CopyBranchIn(const Ptr<DialogBranch>& source);
    // The branch leaves the list and the resource; false when absent.
    bool RemoveBranch(const Ptr<DialogBranch>& branch);
    void RemoveBranchAt(int index);
    bool RemoveLastBranch();
    // One place towards the front (earlier) or the back; false when absent
    // or at that end.
    bool MoveBranch(const Ptr<DialogBranch>& branch, bool earlier);
    // The base followed by the first n from 1 that names no branch of this
    // dialog, ignoring case.
    String UniqueBranchName(const String& base) const;

    // ---- the element ----
    String GetName(bool) override { return mName; }
    void CollectLanguageResourceIDs(DCArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLanguageResourceRefs(Map<int, int>& counts, bool skipOwn, bool recurse) override;
    void RefreshStyleGuides(void* reference, int value, bool refresh) override;
    // Own references over the inherited ones, passed to every branch.
    void ApplyStyleOverrides(const Map<String, StyleGuideRef>& inherited) override;
    bool HasUIDs() override;
    // True (moved or not) when the branch is this dialog's.
    bool MoveChild(int id, bool earlier) override;
    // Removes each branch from the resource, the last first.
    void RemoveChildren() override;
    void SetParentLinks() override;
    // The base part and the name, and new copies of the source's branches.
    void CopyFrom(const DialogDialog& source);

    static const char* GetMetaTypeName() { return "DialogDialog"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    DArray<int> mBranches;
};

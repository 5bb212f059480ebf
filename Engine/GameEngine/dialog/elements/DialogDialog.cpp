/*
 * Keeps a dialog's ordered list of branch ids in step with the branches its resource holds. The
 * list carries order and membership while the resource holds the branches, so adding, copying and
 * removing touch both, and lookups turn an index into an id and then into a branch. Names are
 * compared without case, and new names are settled before the new branch joins the list. The walks
 * over languages, styles and UIDs pass over ids that resolve to nothing and hand the work to each
 * branch.
 */
#include "dialog/elements/DialogDialog.h"

#include "dialog/elements/DialogCollectTyped.h"
#include "dialog/elements/DialogElementDescribe.h"
#include "dialog/resource/DialogIdList.h"
#include "dialog/resource/DialogResource.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"

MetaClassDescription* DialogDialog::DescribeMetaClass(MetaClassDescription* description)
{
    // The member and operation records are static because they have to outlive this call. A new
    // stored field needs a row in kRows and a larger size for both arrays.
    static MetaMemberDescription sMembers[3];
    static const MetaMemberRow kRows[3] = {
        DialogBaseRow<DialogDialog>(),
        {"mName", DlgMemberOffset(&DialogDialog::mName), 0, &::GetMetaClassDescription<String>},
        {"mBranches", DlgMemberOffset(&DialogDialog::mBranches), 0, &::GetMetaClassDescription<DArray<int>>},
    };
    static MetaOperationDescription sOperations[2];
    // With true, false a dialog can be made through its description, but copy construction through
    // it does nothing; copying goes through CopyFrom.
    description->mLifecycle = &DialogElementLifecycle<DialogDialog, true, false>::kTable;
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpCollectTyped, &dialog_collect::CollectDialog);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpFour, &dialog_collect::Four);
    description->AddMembers(sMembers, kRows);
    return description;
}

bool DialogDialog::ContainsBranchID(int id) const
{
    return dialog_ids::Contains(mBranches, id);
}

void DialogDialog::RemoveChildren()
{
    DialogResource* owner = GetOwner();
    // The id leaves the list before the resource drops the branch, so the list no longer names a
    // branch that is going away. Without an owner the list is still emptied.
    for (int id = 0; dialog_ids::PopLast(mBranches, id);) {
        if (owner)
            owner->RemoveResBranch(id);
    }
}

void DialogDialog::SetParentLinks()
{
    DialogResource* owner = GetOwner();
    if (!owner)
        return;
    for (int id : mBranches) {
        if (DialogBranch* branch = owner->GetResBranch(id).get()) {
            // The link is a copy of mUID as it is now, so a later change of mUID calls for another
            // pass.
            branch->mParentUID = mUID;
            branch->SetParentLinks();
        }
    }
}

void DialogDialog::CopyFrom(const DialogDialog& source)
{
    // Copying onto itself would otherwise delete the branches about to be copied.
    if (&source == this)
        return;
    RemoveChildren();
    DialogBase::CopyFrom(source);
    mName = source.mName;
    DialogResource* from = source.GetOwner();
    DialogResource* to = GetOwner();
    // Without a resource on both sides the name is copied and the dialog is left with no branches.
    if (!from || !to)
        return;
    for (int id : source.mBranches) {
        Ptr<DialogBranch> branch = from->GetResBranch(id);
        if (!branch)
            continue;
        Ptr<DialogBranch> copy;
        // The copy gets an id from the target resource; the source's ids are not reused. Source
        // ids that resolve to nothing were skipped above, so the new list can be shorter.
        mBranches.Add(to->NewBranch(branch, &copy));
        copy->mParentUID = mUID;
    }
}

Ptr<DialogBranch> DialogDialog::GetBranch(int index) const
{
    if (!GetOwner() || index < 0 || index >= mBranches.GetSize())
        return Ptr<DialogBranch>();
    return GetOwner()->GetResBranch(mBranches[index]);
}

int DialogDialog::IndexOfBranch(const Ptr<DialogBranch>& branch) const
{
    for (int i = 0; branch && i < mBranches.GetSize(); ++i) {
        // Branches are compared as objects, not by id, so a branch of another resource that
        // happens to share an id does not match.
        if (GetBranch(i).get() == branch.get())
            return i;
    }
    return -1;
}

Ptr<DialogBranch> DialogDialog::FindBranch(const String& name) const
{
    for (int i = 0; i < mBranches.GetSize(); ++i) {
        Ptr<DialogBranch> branch = GetBranch(i);
        if (branch && branch->mName.IsEqualNoCase(name))
            return branch;
    }
    return Ptr<DialogBranch>();
}

// With "branch 1" and "Branch 3" present, the base "branch " tries 1, which is taken, and returns
// "branch 2"; a gap is filled before the numbering grows. Without an owner no branch can be found,
// so the result ends in 1.
String DialogDialog::UniqueBranchName(const String& base) const
{
    for (int n = 1;; ++n) {
        String candidate = base + String::Format("%d", n);
        if (!FindBranch(candidate))
            return candidate;
    }
}

Ptr<DialogBranch> DialogDialog::AddBranch()
{
    DialogResource* owner = GetOwner();
    if (!owner)
        return Ptr<DialogBranch>();
    // The name is chosen before the new branch is in the list, so the search meets only the
    // earlier branches.
    const String name = UniqueBranchName("branch ");
    Ptr<DialogBranch> branch;
    mBranches.Add(owner->NewBranch(Ptr<DialogBranch>(), &branch));
    branch->mName = name;
    branch->mParentUID = mUID;
    return branch;
}

Ptr<DialogBranch> DialogDialog::AddStartBranch()
{
    Ptr<DialogBranch> branch = AddBranch();
    if (branch)
        branch->mName = kStartBranchName;
    return branch;
}

Ptr<DialogBranch> DialogDialog::CopyBranchIn(const Ptr<DialogBranch>& source)
{
    if (!source)
        return Ptr<DialogBranch>();
    String name = source->mName;
    // With "Intro" and "intro1" present, a copy of "Intro" tries Intro, then Intro1, and settles
    // on Intro2. The number is always put on the source's name, so suffixes do not pile up.
    for (int n = 1; FindBranch(name); ++n)
        name = source->mName + String::Format("%d", n);
    Ptr<DialogBranch> branch = AddBranch();
    if (!branch)
        return branch;
    branch->CopyFrom(*source);
    // Set after the copy, so the chosen name stands whatever CopyFrom wrote.
    branch->mName = name;
    return branch;
}

bool DialogDialog::RemoveBranch(const Ptr<DialogBranch>& branch)
{
    const int index = IndexOfBranch(branch);
    if (index < 0)
        return false;
    RemoveBranchAt(index);
    return true;
}

void DialogDialog::RemoveBranchAt(int index)
{
    int id = 0;
    // The resource is asked to remove only an id that was really taken from the list.
    if (dialog_ids::TakeAt(mBranches, index, id) && GetOwner())
        GetOwner()->RemoveResBranch(id);
}

bool DialogDialog::RemoveLastBranch()
{
    if (mBranches.GetSize() == 0)
        return false;
    RemoveBranchAt(mBranches.GetSize() - 1);
    return true;
}

bool DialogDialog::MoveBranch(const Ptr<DialogBranch>& branch, bool earlier)
{
    // A null or foreign branch arrives at MoveAt as index -1, which it has to refuse.
    return dialog_ids::MoveAt(mBranches, IndexOfBranch(branch), earlier);
}

void DialogDialog::CollectLanguageResourceIDs(DCArray<int>& ids, bool skipOwn, bool recurse)
{
    // A dialog adds no text ids of its own, so without recurse this does nothing; skipOwn only
    // matters to the branches.
    for (int i = 0; recurse && i < mBranches.GetSize(); ++i) {
        if (Ptr<DialogBranch> branch = GetBranch(i))
            branch->CollectLanguageResourceIDs(ids, skipOwn, recurse);
    }
}

void DialogDialog::CountLanguageResourceRefs(Map<int, int>& counts, bool skipOwn, bool recurse)
{
    for (int i = 0; recurse && i < mBranches.GetSize(); ++i) {
        if (Ptr<DialogBranch> branch = GetBranch(i))
            branch->CountLanguageResourceRefs(counts, skipOwn, recurse);
    }
}

void DialogDialog::RefreshStyleGuides(void* reference, int value, bool refresh)
{
    DialogBase::RefreshStyleGuides(reference, value, refresh);
    for (int i = 0; i < mBranches.GetSize(); ++i) {
        // Branches are given false whatever this call received; the refresh flag reaches just the
        // dialog's base part.
        if (Ptr<DialogBranch> branch = GetBranch(i))
            branch->RefreshStyleGuides(reference, value, false);
    }
}

void DialogDialog::ApplyStyleOverrides(const Map<String, StyleGuideRef>& inherited)
{
    // The merged map lives only for this call; branches receive it by reference and must copy what
    // they want to keep.
    Map<String, StyleGuideRef> map;
    UpdateActorStyleOverrides(inherited, map);
    for (int i = 0; i < mBranches.GetSize(); ++i) {
        if (Ptr<DialogBranch> branch = GetBranch(i))
            branch->ApplyStyleOverrides(map);
    }
}

bool DialogDialog::HasUIDs()
{
    if (mUID == 0)
        return false;
    for (int i = 0; i < mBranches.GetSize(); ++i) {
        Ptr<DialogBranch> branch = GetBranch(i);
        // An id that resolves to no branch does not count as a missing UID.
        if (branch && !branch->HasUIDs())
            return false;
    }
    return true;
}

bool DialogDialog::MoveChild(int id, bool earlier)
{
    if (!ContainsBranchID(id) || !GetOwner())
        return false;
    // The id becomes a branch, and MoveBranch finds its index again; its result is dropped because
    // a branch already at the end still counts as handled.
    MoveBranch(GetOwner()->GetResBranch(id), earlier);
    return true;
}

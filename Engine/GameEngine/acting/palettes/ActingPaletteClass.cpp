/*
 * Manages the palettes and groups of a class, two arrays of owned objects tied together by ids.
 * Each palette names its group by id, and the class's own generator numbers both kinds. A lookup
 * by id goes through IndexOfId, whose -1 for no match becomes null in the range-checked getters.
 * Removing a group first deletes or moves its palettes. Copy construction and assignment duplicate
 * the objects directly, while CopyTo builds them with the target's Add methods and then puts the
 * source's ids back.
 */
#include "acting/palettes/ActingPaletteClass.h"

#include <algorithm>

#include "acting/ActingConsole.h"
#include "acting/idles/MoodIdleChains.h"
#include "core/console/ConsoleBase.h"
#include "propertyset/PropertySet.h"

namespace {

// The arrays hold pointers that count nothing: the class deletes.
template <class T>
void DeleteAll(DCArray<Ptr<T>>& objects)
{
    for (Ptr<T>& object : objects)
        delete object.get();
    objects.Clear();
}

// Gives the first match when ids repeat, and -1 when there is none.
template <class T>
int IndexOfId(const DCArray<Ptr<T>>& objects, int id)
{
    for (int i = 0; i < objects.GetSize(); ++i)
        if (objects[i]->miUniqueID == id)
            return i;
    return -1;
}

// Appends and hands the object back, or deletes it when the array cannot grow.
template <class T>
T* Append(DCArray<Ptr<T>>& objects, T* object)
{
    if (objects.Add(Ptr<T>(object)))
        return object;
    delete object;
    return nullptr;
}

} // namespace

ActingPaletteClass::ActingPaletteClass()
{
    // Draws the first id from the new generator and stores it as the default group, replacing the
    // initial -1.
    CreateDefaultGroup();
}

// Copying the generator along with the contents keeps ids handed out later from repeating those of
// the copied objects. The two arrays are filled in the body, because copied pointers would be
// deleted twice.
ActingPaletteClass::ActingPaletteClass(const ActingPaletteClass& other)
    : UID::Generator(other), UID::Owner(other), ActingOverridablePropOwner(other), mName(other.mName),
      mAlternateNames(other.mAlternateNames), mDefaultPaletteGroupID(other.mDefaultPaletteGroupID),
      mFlags(other.mFlags), mInstantChange(other.mInstantChange)
{
    CopyContentsFrom(other);
}

ActingPaletteClass& ActingPaletteClass::operator=(const ActingPaletteClass& other)
{
    // Self-assignment would otherwise clear the very palettes and groups it is about to copy.
    if (this == &other)
        return *this;
    UID::Generator::operator=(other);
    UID::Owner::operator=(other);
    ActingOverridablePropOwner::operator=(other);
    mName = other.mName;
    mAlternateNames = other.mAlternateNames;
    mDefaultPaletteGroupID = other.mDefaultPaletteGroupID;
    mFlags = other.mFlags;
    mInstantChange = other.mInstantChange;
    ClearPalettes();
    ClearPaletteGroups();
    CopyContentsFrom(other);
    return *this;
}

ActingPaletteClass::~ActingPaletteClass()
{
    // Goes first, while the palettes and groups still exist; statuses left behind would outlive
    // the class.
    MoodIdleChains::DeleteStatusesOf(*this);
    ClearPalettes();
    ClearPaletteGroups();
}

// Copies of every group and palette; a palette that inherited from the
// source class inherits from this one.
void ActingPaletteClass::CopyContentsFrom(const ActingPaletteClass& other)
{
    // Stops at the first group that cannot be added; the palettes are still copied after that.
    for (const Ptr<ActingPaletteGroup>& group : other.mPaletteGroupPtrs)
        if (!Append(mPaletteGroupPtrs, new ActingPaletteGroup(*group)))
            break;
    for (const Ptr<ActingPalette>& palette : other.mPalettePtrs) {
        ActingPalette* copy = Append(mPalettePtrs, new ActingPalette(*palette));
        if (!copy)
            break;
        AdoptCopy(*copy, *palette, other);
    }
}

ActingPaletteGroup* ActingPaletteClass::GetDefaultPaletteGroup() const
{
    if (ActingPaletteGroup* group = FindPaletteGroupByUID(mDefaultPaletteGroupID))
        return group;
    // Reached when no group has the default id. The result is null only for a class without
    // groups.
    return GetPaletteGroup(0);
}

ActingPaletteGroup* ActingPaletteClass::FindPaletteGroup(const String& name) const
{
    for (const Ptr<ActingPaletteGroup>& group : mPaletteGroupPtrs)
        if (group->mName.IsEqualNoCase(name))
            return group.get();
    return nullptr;
}

ActingPaletteGroup* ActingPaletteClass::FindPaletteGroupByUID(int id) const
{
    return GetPaletteGroup(IndexOfId(mPaletteGroupPtrs, id));
}

ActingPalette* ActingPaletteClass::FindPaletteByUID(int id) const
{
    return GetPalette(IndexOfId(mPalettePtrs, id));
}

ActingPalette* ActingPaletteClass::GetPalette(int index) const
{
    return index >= 0 && index < mPalettePtrs.GetSize() ? mPalettePtrs[index].get() : nullptr;
}

ActingPaletteGroup* ActingPaletteClass::GetPaletteGroup(int index) const
{
    return index >= 0 && index < mPaletteGroupPtrs.GetSize() ? mPaletteGroupPtrs[index].get() : nullptr;
}

// The pointers in `out` are borrowed: they dangle once the class removes or clears those palettes.
void ActingPaletteClass::GetPalettesOfGroup(DCArray<Ptr<ActingPalette>>& out, int groupId) const
{
    out.Clear();
    for (const Ptr<ActingPalette>& palette : mPalettePtrs)
        if (palette->mGroupMembershipUID == groupId)
            out.Add(palette);
}

bool ActingPaletteClass::AnyResourceLoaded() const
{
    return std::any_of(mPalettePtrs.begin(), mPalettePtrs.end(),
                       [](const Ptr<ActingPalette>& palette) { return palette->AnyResourceLoaded(); });
}

ActingPalette* ActingPaletteClass::AddPalette()
{
    // The id is drawn only after the palette is in the array, so a failed add uses none up.
    ActingPalette* palette = Append(mPalettePtrs, new ActingPalette);
    if (!palette)
        return nullptr;
    palette->mGroupMembershipUID = mDefaultPaletteGroupID;
    palette->miUniqueID = NextUniqueID(true);
    palette->SetParent(GetOverridesHandle());
    return palette;
}

void ActingPaletteClass::RemovePalette(int id)
{
    const int index = IndexOfId(mPalettePtrs, id);
    if (index < 0)
        return;
    ActingPalette* palette = mPalettePtrs[index].get();
    // The pointer leaves the array before the delete, so the array never holds a destroyed
    // palette.
    mPalettePtrs.RemoveElement(index);
    delete palette;
}

void ActingPaletteClass::ClearPalettes()
{
    DeleteAll(mPalettePtrs);
}

ActingPaletteGroup* ActingPaletteClass::AddPaletteGroup(const String& name)
{
    auto* group = new ActingPaletteGroup;
    group->miUniqueID = NextUniqueID(true);
    group->mWeight = 1.0f;
    group->mName = name;
    // Runs only for an empty name. With "New Group 1" and "new group 2" present, the result is
    // "New Group 3". A given name is taken as it is, even if another group has it.
    for (int n = 1; group->mName.empty(); ++n) {
        const String candidate = String::Format("New Group %d", n);
        if (!FindPaletteGroup(candidate))
            group->mName = candidate;
    }
    return Append(mPaletteGroupPtrs, group);
}

ActingPaletteGroup* ActingPaletteClass::CreateDefaultGroup()
{
    ActingPaletteGroup* group = AddPaletteGroup("Default");
    // If the group could not be added, the earlier default id stays.
    if (group)
        mDefaultPaletteGroupID = group->miUniqueID;
    return group;
}

void ActingPaletteClass::RemovePaletteGroup(int id, bool deletePalettes)
{
    // Uses the effective default, so the first group is protected when mDefaultPaletteGroupID
    // matches no group.
    ActingPaletteGroup* fallback = GetDefaultPaletteGroup();
    if (fallback && fallback->miUniqueID == id) {
        if (ConsoleBase* console = ActingConsole())
            *console << "Warning: Removing the default Acting Palette Group is not permitted\n";
        return;
    }
    // Checked before the palettes are touched, so an unknown id leaves them unchanged.
    const int index = IndexOfId(mPaletteGroupPtrs, id);
    if (index < 0)
        return;
    // Goes backwards because removing element i shifts the ones after it.
    for (int i = mPalettePtrs.GetSize() - 1; i >= 0; --i) {
        ActingPalette* palette = mPalettePtrs[i].get();
        if (palette->mGroupMembershipUID != id)
            continue;
        if (deletePalettes) {
            mPalettePtrs.RemoveElement(i);
            delete palette;
        } else {
            palette->mGroupMembershipUID = fallback ? fallback->miUniqueID : UID::InvalidID();
        }
    }
    // By now no palette names this group, so deleting it leaves no stale membership behind.
    ActingPaletteGroup* group = mPaletteGroupPtrs[index].get();
    mPaletteGroupPtrs.RemoveElement(index);
    delete group;
}

// Leaves the palettes and mDefaultPaletteGroupID as they are; both may still hold ids of deleted
// groups until the caller refills or resets them.
void ActingPaletteClass::ClearPaletteGroups()
{
    DeleteAll(mPaletteGroupPtrs);
}

// The target keeps its own mFlags and mInstantChange.
void ActingPaletteClass::CopyTo(ActingPaletteClass& target, UID::Generator& ids,
                                const Handle<PropertySet>& parent) const
{
    if (this == &target)
        return;
    // Done first because the palettes added below inherit from the target's override set.
    CopyOverridesTo(target, parent);
    target.ClearPaletteGroups();
    // AddPaletteGroup gives a new id and weight 1; the assignment then replaces them with the
    // source group's values, so the group ids stored in the palettes still match.
    for (const Ptr<ActingPaletteGroup>& group : mPaletteGroupPtrs)
        if (ActingPaletteGroup* copy = target.AddPaletteGroup(group->mName))
            *copy = *group;
    target.mDefaultPaletteGroupID = mDefaultPaletteGroupID;
    target.mAlternateNames = mAlternateNames;
    target.mName = mName;
    target.ClearPalettes();
    for (const Ptr<ActingPalette>& palette : mPalettePtrs) {
        ActingPalette* copy = target.AddPalette();
        if (!copy)
            break;
        // This call gives the copy an id from `ids`, which the next line replaces with the
        // source's. Copying two palettes therefore draws three ids: two that are dropped and one
        // for the target.
        palette->CopyTo(*copy, ids, target.GetOverridesHandle());
        copy->miUniqueID = palette->miUniqueID;
    }
    // Adding the palettes moved the target's generator on; the copy's ids are
    // the source's, and so is its next id.
    target.miNextUniqueID = miNextUniqueID;
    // The target's own id comes from the caller's generator; the target's generator numbers only
    // what is inside it.
    target.miUniqueID = ids.NextUniqueID(true);
}

void ActingPaletteClass::LinkPalettes()
{
    // Needed after a load, as stored override sets carry no parents and the palettes would not
    // inherit the class's values.
    LinkBelow(mPalettePtrs);
}

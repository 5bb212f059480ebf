/*
 * Keeps the resources a palette owns and picks one of them at random. The array's pointers do not
 * own, so whatever leaves the array is deleted here, and copying a palette means making new
 * resources. Picking takes two steps: PickResourceIndex chooses an index without recording it, and
 * MarkResourceUsed then stores the used flag and last index that the next pick reads. Copy
 * construction and assignment carry the UID base over, while CopyTo draws a fresh id from the
 * caller's generator.
 */
#include "acting/palettes/ActingPalette.h"

#include <algorithm>
#include <vector>

#include "core/math/RandomNumbers.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"

namespace {

// The preference pairs of the first-action delay, by palette phase.
struct DelayKeys {
    const char* mMin;
    const char* mMax;
};
// The row is the phase minus one, so the order must follow EnumActiveDuring: eListening (3) reads
// row 2.
constexpr DelayKeys kDelayKeys[3] = {
    {"Default min delay for first always gesture", "Default max delay for first always gesture"},
    {"Default min delay for first talking gesture", "Default max delay for first talking gesture"},
    {"Default min delay for first listening gesture", "Default max delay for first listening gesture"},
};

float PreferenceOrZero(PropertySet& prefs, const char* key)
{
    float value = 0.0f;
    return prefs.GetKeyValue<float>(Symbol(key), value, 1) ? value : 0.0f;
}

} // namespace

ActingPalette::ActingPalette()
{
    // Matches the initial phase in mActiveDuring, which is also eTalking.
    SetDefaultFirstActionDelay(EnumActiveDuring::eTalking);
}

// The resource array is left out of the initializers on purpose: copying its pointers would make
// two palettes delete the same resources.
ActingPalette::ActingPalette(const ActingPalette& other)
    : ActingOverridablePropOwner(other), UID::Owner(other), mName(other.mName), mActiveDuring(other.mActiveDuring),
      mTimeBetweenActions(other.mTimeBetweenActions), mFirstActionDelayRange(other.mFirstActionDelayRange),
      mSpilloutBufPreRange(other.mSpilloutBufPreRange), mSpilloutBufPostRange(other.mSpilloutBufPostRange),
      mGroupMembershipUID(other.mGroupMembershipUID), mFlags(other.mFlags),
      mFirstActionEndRel(other.mFirstActionEndRel), mOverrunAllowed(other.mOverrunAllowed),
      mDisableAct(other.mDisableAct), mJunket(other.mJunket), mLastPickedIndex(other.mLastPickedIndex)
{
    CopyResourcesFrom(other);
}

ActingPalette& ActingPalette::operator=(const ActingPalette& other)
{
    // Without this check, self-assignment would delete the resources before they could be copied.
    if (this == &other)
        return *this;
    ActingOverridablePropOwner::operator=(other);
    UID::Owner::operator=(other);
    mName = other.mName;
    mActiveDuring = other.mActiveDuring;
    mTimeBetweenActions = other.mTimeBetweenActions;
    mFirstActionDelayRange = other.mFirstActionDelayRange;
    mSpilloutBufPreRange = other.mSpilloutBufPreRange;
    mSpilloutBufPostRange = other.mSpilloutBufPostRange;
    mGroupMembershipUID = other.mGroupMembershipUID;
    mFlags = other.mFlags;
    mFirstActionEndRel = other.mFirstActionEndRel;
    mOverrunAllowed = other.mOverrunAllowed;
    mDisableAct = other.mDisableAct;
    mJunket = other.mJunket;
    mLastPickedIndex = other.mLastPickedIndex;
    ClearResources();
    CopyResourcesFrom(other);
    return *this;
}

ActingPalette::~ActingPalette()
{
    ClearResources();
}

// Each resource is copied once, so each is deleted once; a copy whose source
// inherited from the source palette inherits from this one.
void ActingPalette::CopyResourcesFrom(const ActingPalette& other)
{
    for (const Ptr<ActingResource>& resource : other.mResourcePtrs) {
        auto* copy = new ActingResource(*resource);
        // When the array cannot grow, copying stops and the palette keeps the resources copied so
        // far.
        if (!mResourcePtrs.Add(Ptr<ActingResource>(copy))) {
            delete copy;
            return;
        }
        AdoptCopy(*copy, *resource, other);
    }
}

void ActingPalette::ClearResources()
{
    // The pointers dangle after this loop until Clear drops them, so nothing may read the array in
    // between.
    for (Ptr<ActingResource>& resource : mResourcePtrs)
        delete resource.get();
    mResourcePtrs.Clear();
    mLastPickedIndex = -1;
}

ActingResource* ActingPalette::AddResource(const String& name)
{
    auto* resource = new ActingResource(GetOverridesHandle());
    resource->mResource.SetName(name);
    if (!mResourcePtrs.Add(Ptr<ActingResource>(resource))) {
        delete resource;
        return nullptr;
    }
    return resource;
}

ActingResource* ActingPalette::GetResource(int index) const
{
    // Callers rely on the null for a bad index: RemoveResourceAt and MarkResourceUsed do no range
    // check of their own.
    return index >= 0 && index < mResourcePtrs.GetSize() ? mResourcePtrs[index].get() : nullptr;
}

ActingResource* ActingPalette::FindResource(const String& name) const
{
    for (const Ptr<ActingResource>& resource : mResourcePtrs)
        if (resource->GetResourceName().IsEqualNoCase(name))
            return resource.get();
    return nullptr;
}

void ActingPalette::RemoveResourcesNamed(const String& name)
{
    // Compared against a copy: `name` may be a removed resource's own name.
    const String removed = name;
    // Runs backwards because a removal shifts the later elements down; a forward loop would skip
    // the one after each match.
    for (int i = mResourcePtrs.GetSize() - 1; i >= 0; --i)
        if (mResourcePtrs[i]->GetResourceName().IsEqualNoCase(removed))
            RemoveResourceAt(i);
}

// With 4 as the last picked index, removing 2 turns it into 3, removing 4 resets it to -1, and
// removing 6 leaves it alone.
void ActingPalette::RemoveResourceAt(int index)
{
    ActingResource* resource = GetResource(index);
    if (!resource)
        return;
    mResourcePtrs.RemoveElement(index);
    delete resource;
    // The index picked last moves with the resources after it.
    if (mLastPickedIndex == index)
        mLastPickedIndex = -1;
    else if (mLastPickedIndex > index)
        --mLastPickedIndex;
}

void ActingPalette::RenameResources(const String& oldName, const String& newName)
{
    // The old name is compared before any resource is renamed.
    const String from = oldName;
    for (Ptr<ActingResource>& resource : mResourcePtrs)
        if (resource->GetResourceName().IsEqualNoCase(from))
            resource->mResource.SetName(newName);
}

bool ActingPalette::AnyResourceLoaded() const
{
    // Calls Load on the resources in order and stops at the first that returns true, so later ones
    // are not reached. An empty palette gives false.
    return std::any_of(mResourcePtrs.begin(), mResourcePtrs.end(),
                       [](const Ptr<ActingResource>& resource) { return resource->mResource.Load(); });
}

void ActingPalette::SetDefaultFirstActionDelay(int kind)
{
    PropertySet* prefs = GameEngine::GetPrefsHandle().GetObject();
    if (!prefs)
        return;
    // Keeps kind - 1 inside the three rows of kDelayKeys.
    if (kind < EnumActiveDuring::eAlways || kind > EnumActiveDuring::eListening) {
        mFirstActionDelayRange = TRange<float>();
        return;
    }
    const DelayKeys& keys = kDelayKeys[kind - 1];
    mFirstActionDelayRange.min = PreferenceOrZero(*prefs, keys.mMin);
    mFirstActionDelayRange.max = PreferenceOrZero(*prefs, keys.mMax);
}

int ActingPalette::PickResourceIndex()
{
    const int count = mResourcePtrs.GetSize();
    if (count == 0)
        return -1;
    std::vector<int> candidates;
    // The first pass looks for unused resources. If there are none, the round is over: the flags
    // are cleared and the second pass sees them all, so candidates is never empty after the loop.
    for (int pass = 0; pass < 2; ++pass) {
        candidates.clear();
        for (int i = 0; i < count; ++i)
            if (!mResourcePtrs[i]->IsUsed())
                candidates.push_back(i);
        // All resources being unused means a new round, the one time the last pick could come
        // straight back. With three resources and last index 2, the candidates become 0 and 1. A
        // single resource is kept, or nothing would be left.
        if (int(candidates.size()) == count && count > 1)
            std::erase(candidates, mLastPickedIndex);
        if (!candidates.empty())
            break;
        ClearUsedResources();
    }
    const int n = int(candidates.size());
    const int r = RandomNumbers::Draw();
    // Scales the draw to 0..n-1: with n = 3, a draw of half kMax gives 1. A draw equal to kMax
    // would give n, hence the min. The product is formed in double so that it cannot overflow an
    // int.
    const int position = std::min(n - 1, int(double(n) * double(r) / double(RandomNumbers::kMax)));
    return candidates[size_t(position)];
}

// An index out of range, such as the -1 of an empty palette, changes nothing.
void ActingPalette::MarkResourceUsed(int index)
{
    if (ActingResource* resource = GetResource(index)) {
        resource->SetUsed(true);
        mLastPickedIndex = index;
    }
}

// Leaves mLastPickedIndex alone, which lets PickResourceIndex avoid a repeat across two rounds.
void ActingPalette::ClearUsedResources()
{
    for (Ptr<ActingResource>& resource : mResourcePtrs)
        resource->SetUsed(false);
}

void ActingPalette::CopyTo(ActingPalette& target, UID::Generator& ids, const Handle<PropertySet>& parent) const
{
    if (this == &target)
        return;
    // Comes before the resources are added, since they are linked to the target's override set.
    CopyOverridesTo(target, parent);
    target.miUniqueID = ids.NextUniqueID(true);
    target.mName = mName;
    target.mTimeBetweenActions = mTimeBetweenActions;
    target.mFirstActionDelayRange = mFirstActionDelayRange;
    target.mSpilloutBufPreRange = mSpilloutBufPreRange;
    target.mSpilloutBufPostRange = mSpilloutBufPostRange;
    target.mFirstActionEndRel = mFirstActionEndRel;
    target.mActiveDuring = mActiveDuring;
    target.mGroupMembershipUID = mGroupMembershipUID;
    target.ClearResources();
    // Must follow ClearResources, which resets the index to -1.
    target.mLastPickedIndex = mLastPickedIndex;
    // AddResource makes the target the owner before the contents are filled in; a resource that
    // cannot be added is skipped.
    for (const Ptr<ActingResource>& resource : mResourcePtrs)
        if (ActingResource* copy = target.AddResource(resource->GetResourceName()))
            resource->CopyTo(*copy, target.GetOverridesHandle());
}

void ActingPalette::LinkResources()
{
    // Override sets are stored without their parents, so the links have to be made again after a
    // load.
    LinkBelow(mResourcePtrs);
}

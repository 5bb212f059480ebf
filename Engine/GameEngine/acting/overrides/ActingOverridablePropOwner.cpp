/*
 * Gives one style guide level its own property set, created on demand and linked to the set of the
 * level above. Getters search from the own set up through its parents, while plain setters write
 * to the own set. The parent handle is remembered apart from the set, so it can be given before a
 * set exists and is applied by LinkParent once there is one. Copying moves keys and parent links
 * separately, since a copy's place in the chain may differ from its source's.
 */
#include "acting/overrides/ActingOverridablePropOwner.h"

#include <vector>

#include "acting/overrides/ActingOverrideKeys.h"
#include "propertyset/PropertySet.h"

using namespace ActingOverrideKeys;

ActingOverridablePropOwner::ActingOverridablePropOwner(const Handle<PropertySet>& parent) : mhParent(parent) {}

ActingOverridablePropOwner::ActingOverridablePropOwner(const ActingOverridablePropOwner& other)
    : mSerializationFlags(other.mSerializationFlags), mhParent(other.mhParent)
{
    // The parent handle is already copied, so EnsureOverrides links the new set before the keys
    // come in. A source without a set leaves this owner without one too.
    if (other.mpOverrides)
        EnsureOverrides().ImportKeysFrom(*other.mpOverrides, false, false, Handle<PropertySet>());
}

ActingOverridablePropOwner& ActingOverridablePropOwner::operator=(const ActingOverridablePropOwner& other)
{
    if (this != &other)
        other.CopyOverridesTo(*this, Handle<PropertySet>());
    return *this;
}

ActingOverridablePropOwner::~ActingOverridablePropOwner()
{
    DestroyOverrides();
}

void ActingOverridablePropOwner::DestroyOverrides()
{
    if (!mpOverrides)
        return;
    PropertySet* set = mpOverrides;
    // The member is cleared before the delete, so the owner never points at a set that is being
    // destroyed.
    mpOverrides = nullptr;
    GetMetaClassDescription<PropertySet>()->Delete(set);
}

// A parent that is the set itself or already above it would make a cycle.
void ActingOverridablePropOwner::LinkParent()
{
    // Does nothing until there is both a set and a named parent, which lets EnsureOverrides and
    // SetParent come in either order.
    if (mpOverrides && mhParent.GetHandleObjectInfo() && !mpOverrides->IsMyParent(mhParent, true))
        mpOverrides->AddParent(mhParent, false);
}

PropertySet& ActingOverridablePropOwner::EnsureOverrides()
{
    if (!mpOverrides) {
        // The pointer must be stored before LinkParent runs, because that tests it.
        mpOverrides = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        LinkParent();
    }
    return *mpOverrides;
}

Handle<PropertySet> ActingOverridablePropOwner::GetOverridesHandle()
{
    return EnsureOverrides().GetHandle();
}

void ActingOverridablePropOwner::SetParent(const Handle<PropertySet>& parent)
{
    // Old links go first, since LinkParent only adds. Without a set the new parent is just
    // remembered until one is made.
    if (mpOverrides)
        mpOverrides->UnlinkFromParents();
    mhParent = parent;
    LinkParent();
}

void ActingOverridablePropOwner::AdoptCopy(ActingOverridablePropOwner& copy, const ActingOverridablePropOwner& original,
                                           const ActingOverridablePropOwner& originalAbove)
{
    // The null test matters: without it, an original with no parent would match a level above that
    // has no set, null against null, and be linked here by mistake.
    if (originalAbove.mpOverrides && original.mhParent.GetObject() == originalAbove.mpOverrides)
        copy.SetParent(GetOverridesHandle());
}

void ActingOverridablePropOwner::DeclareKeys()
{
    PropertySet& set = EnsureOverrides();
    set.CreateKey(kPriority, GetMetaClassDescription<int>());
    set.CreateKey(kFadeTime, GetMetaClassDescription<float>());
    set.CreateKey(kPreDelay, GetMetaClassDescription<float>());
    set.CreateKey(kPostDelay, GetMetaClassDescription<float>());
    set.CreateKey(kScaleRange, GetMetaClassDescription<TRange<float>>());
    set.CreateKey(kContributionRange, GetMetaClassDescription<TRange<float>>());
    set.CreateKey(kBlending, GetMetaClassDescription<EnumeTangentModes>());
    set.CreateKey(kResourceGroups, GetMetaClassDescription<ResourceGroups>());
}

void ActingOverridablePropOwner::CopyOverridesTo(ActingOverridablePropOwner& target,
                                                 const Handle<PropertySet>& parent) const
{
    // The parent the target ends with: the given one when it is there,
    // else what the target is linked to now.
    std::vector<Handle<PropertySet>> parents;
    // Gathered before anything is unlinked, as the steps below erase the target's links. A given
    // parent that does not load falls through to the target's present ones.
    if (parent.GetHandleObjectInfo() && parent.GetObject())
        parents.push_back(parent);
    else if (target.mpOverrides)
        parents.assign(target.mpOverrides->GetParentList().begin(), target.mpOverrides->GetParentList().end());
    else if (target.mhParent.GetHandleObjectInfo())
        parents.push_back(target.mhParent);

    if (mpOverrides) {
        PropertySet& set = target.EnsureOverrides();
        // Both are the same set when the target is this owner; clearing it would then lose the
        // keys about to be copied, so only the links change.
        if (&set != mpOverrides) {
            // Keys and parents go; the levels below stay linked to the set.
            set.UnlinkFromParents();
            set.ClearKeys(true);
            set.ImportKeysFrom(*mpOverrides, false, false, Handle<PropertySet>());
        }
        // Whichever way the keys got here, the set now has no parent, and the end of the method
        // alone decides on a new one.
        set.UnlinkFromParents();
    } else if (target.mpOverrides != mpOverrides) {
        target.DestroyOverrides();
    }

    // Cleared so that no old parent survives when none is chosen: with one gathered it is linked
    // again, with two the target ends up with none.
    target.mhParent.Clear();
    if (parents.size() == 1)
        target.SetParent(parents.front());
}

template <class T>
T ActingOverridablePropOwner::Read(Symbol key, const T& fallback)
{
    // Even a read makes the own set, because the search through the parents starts from it.
    T value = fallback;
    // A key of another type reads as unset.
    if (!EnsureOverrides().GetKeyValue<T>(key, value, 1))
        return fallback;
    return value;
}

template <class T>
void ActingOverridablePropOwner::Write(Symbol key, const T& value)
{
    PropertySet& set = EnsureOverrides();
    // The key is made on the own set, so a value inherited from above is hidden for this level but
    // not changed.
    set.SetKeyValueInternal(set.CreateKeyInfo(key), &set, &value, GetMetaClassDescription<T>());
}

template <class T>
T& ActingOverridablePropOwner::StoredValue(Symbol key)
{
    PropertySet& set = EnsureOverrides();
    if (T* found = set.GetKeyValuePtr<T>(key, true))
        return *found;
    // Callers get a reference, so a default is stored first and then fetched from the own set
    // alone.
    Write(key, T());
    if (T* made = set.GetKeyValuePtr<T>(key, false))
        return *made;
    // Only a refused allocation gets here; the caller still needs a value.
    static T sFallback;
    // Reset at each use, so what one caller wrote through the reference does not reach the next.
    // It is shared by all keys of the same type.
    sFallback = T();
    return sFallback;
}

int ActingOverridablePropOwner::GetPriority()
{
    return Read<int>(kPriority, kUnsetPriority);
}

float ActingOverridablePropOwner::GetFadeTime()
{
    return Read<float>(kFadeTime, kDefaultFadeTime);
}

float ActingOverridablePropOwner::GetPreDelay()
{
    return Read<float>(kPreDelay, kUnsetDelay);
}

float ActingOverridablePropOwner::GetPostDelay()
{
    return Read<float>(kPostDelay, kUnsetDelay);
}

EnumeTangentModes ActingOverridablePropOwner::GetBlending()
{
    EnumeTangentModes fallback;
    // The default is a raw value and has to be wrapped in the enum type that the key holds.
    fallback.mVal = kDefaultBlending;
    return Read<EnumeTangentModes>(kBlending, fallback);
}

void ActingOverridablePropOwner::SetPriority(int priority)
{
    Write(kPriority, priority);
}

void ActingOverridablePropOwner::SetFadeTime(float seconds)
{
    Write(kFadeTime, seconds);
}

void ActingOverridablePropOwner::SetPreDelay(float seconds)
{
    Write(kPreDelay, seconds);
}

void ActingOverridablePropOwner::SetPostDelay(float seconds)
{
    Write(kPostDelay, seconds);
}

void ActingOverridablePropOwner::SetBlending(const EnumeTangentModes& mode)
{
    Write(kBlending, mode);
}

TRange<float>& ActingOverridablePropOwner::GetScaleRange()
{
    // Asking is enough to create the key when the chain lacks it; from then on this level has its
    // own range.
    return StoredValue<TRange<float>>(kScaleRange);
}

TRange<float>& ActingOverridablePropOwner::GetContributionRange()
{
    return StoredValue<TRange<float>>(kContributionRange);
}

ResourceGroups& ActingOverridablePropOwner::GetResourceGroups()
{
    return StoredValue<ResourceGroups>(kResourceGroups);
}

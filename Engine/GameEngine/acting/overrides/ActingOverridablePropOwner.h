#pragma once

#include <cstdint>

#include "acting/overrides/ResourceGroups.h"
#include "animvalues/keyframes/EnumeTangentModes.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"
#include "meta/TRange.h"
#include "resource/Handle.h"

class MetaStream;
class PropertySet;

// The acting parameters one level of a style guide overrides (guide, palette
// class, palette, acting resource). The owner keeps its own override set,
// made on first use, whose parent is the set of the level above, so a level
// reads every key it does not set from the levels above it. The owner owns its
// set; the parent is only named. Main thread only.
class ActingOverridablePropOwner {
public:
    // Bit 0 of mSerializationFlags: no override keys, so no set is stored.
    static constexpr uint32_t kNoOverrides = 0x1;
    // Stored before the flags; streams written before it existed hold the
    // set alone.
    static constexpr uint32_t kStoredFormMarker = 0xBEEFF00D;

    ActingOverridablePropOwner() = default;
    explicit ActingOverridablePropOwner(const Handle<PropertySet>& parent);
    // Names the same parent and holds a set of its own with the source's keys.
    ActingOverridablePropOwner(const ActingOverridablePropOwner& other);
    // The source's keys in place of this owner's; a single parent of this
    // owner's set is kept, more than one are dropped.
    ActingOverridablePropOwner& operator=(const ActingOverridablePropOwner& other);
    virtual ~ActingOverridablePropOwner();

    // The own set, or null while nothing has needed one.
    PropertySet* GetOverrides() const { return mpOverrides; }
    // The own set, made (and linked to the parent) when there is none.
    PropertySet& EnsureOverrides();
    // A handle to the own set, made when there is none: what the level below
    // takes as its parent.
    Handle<PropertySet> GetOverridesHandle();
    const Handle<PropertySet>& GetParent() const { return mhParent; }
    // Relinks the own set, when there is one, to the new parent alone.
    void SetParent(const Handle<PropertySet>& parent);
    // The eight keys, made on the own set with their value types (a new
    // style guide holds them all).
    void DeclareKeys();
    // Links every owner the pointers of `below` name to this owner's set (made
    // when there are any).
    template <class Pointers>
    void LinkBelow(Pointers& below)
    {
        if (below.IsEmpty())
            return;
        const Handle<PropertySet> set = GetOverridesHandle();
        for (auto& owner : below)
            owner->SetParent(set);
    }
    // A copy of `original`, an owner below `originalAbove`, goes below this
    // owner when the original inherited from `originalAbove`; else it keeps
    // the original's parent.
    void AdoptCopy(ActingOverridablePropOwner& copy, const ActingOverridablePropOwner& original,
                   const ActingOverridablePropOwner& originalAbove);
    // Puts this owner's keys (none when it has no set) into the target's set
    // and links that set to `parent` when it is there or loads; otherwise the
    // target keeps its single parent, and loses several.
    void CopyOverridesTo(ActingOverridablePropOwner& target, const Handle<PropertySet>& parent) const;

    // The value the chain gives, else the default of ActingOverrideKeys.
    int GetPriority();
    float GetFadeTime();
    float GetPreDelay();
    float GetPostDelay();
    EnumeTangentModes GetBlending();
    // Always into the own set.
    void SetPriority(int priority);
    void SetFadeTime(float seconds);
    void SetPreDelay(float seconds);
    void SetPostDelay(float seconds);
    void SetBlending(const EnumeTangentModes& mode);
    // The stored value where the chain has the key (writing through it changes
    // that level), else a new key on the own set.
    TRange<float>& GetScaleRange();
    TRange<float>& GetContributionRange();
    ResourceGroups& GetResourceGroups();

    // Serialize (20): the marker, the framed flags and, unless bit 0 is set,
    // the set without its parents. A read that finds no marker takes the older
    // form (the set alone). A set that cannot be read fails the stream with one
    // line and leaves the owner without one.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    static const char* GetMetaTypeName() { return "ActingOverridablePropOwner"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Flags mSerializationFlags;

private:
    template <class T>
    T Read(Symbol key, const T& fallback);
    template <class T>
    void Write(Symbol key, const T& value);
    template <class T>
    T& StoredValue(Symbol key);
    void LinkParent();
    void DestroyOverrides();
    // Reads the set stored at the stream's position; false leaves no set.
    bool ReadOverrides(MetaStream& stream);
    bool WriteOverrides(MetaStream& stream);

    PropertySet* mpOverrides = nullptr;
    Handle<PropertySet> mhParent;
};

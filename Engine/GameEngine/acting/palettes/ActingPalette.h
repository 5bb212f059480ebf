#pragma once

#include <cstdint>

#include "acting/overrides/ActingOverridablePropOwner.h"
#include "acting/palettes/ActingResource.h"
#include "containers/DCArray.h"
#include "core/object/UID.h"
#include "core/text/String.h"
#include "meta/EnumBase.h"
#include "meta/Flags.h"
#include "meta/TRange.h"
#include "resource/Ptr.h"

// One set of gestures (acting resources) for one phase of a line, with its
// timing ranges; it belongs to one group of its palette class, by id. The
// palette owns its resources: the array's pointers count nothing, so the
// palette deletes them, and a copy holds copies of them. Main thread only.
class ActingPalette : public ActingOverridablePropOwner, public UID::Owner {
public:
    // The phase of a line the palette is for.
    struct EnumActiveDuring : EnumBase {
        enum { eAlways = 1, eTalking = 2, eListening = 3 };
        int mVal = eTalking;

        static constexpr const char* kEnumMessageName = "EnumActiveDuring";
        static const char* GetMetaTypeName() { return "ActingPalette::EnumActiveDuring"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };
    // What the first action's delay is measured from.
    struct EnumEndRelativeTo : EnumBase {
        enum { eBeginning = 1, eEnd = 2, eTransition = 3 };
        int mVal = eBeginning;

        static constexpr const char* kEnumMessageName = "EnumEndRelativeTo";
        static const char* GetMetaTypeName() { return "ActingPalette::EnumEndRelativeTo"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Bit 0 of mFlags: written by this version.
    static constexpr uint32_t kCurrentVersion = 0x1;

    // The first-action delay comes from the talking pair of the preferences.
    ActingPalette();
    // Copies of the resources, linked to this palette's set when the source's
    // were linked to the source's.
    ActingPalette(const ActingPalette& other);
    ActingPalette& operator=(const ActingPalette& other);
    ~ActingPalette() override;

    // A new resource for the name (a chore for a ".chore" name, else an
    // animation), linked to this palette's set; null when the array cannot grow.
    ActingResource* AddResource(const String& name);
    // First resource whose name equals `name` ignoring case.
    ActingResource* FindResource(const String& name) const;
    bool HasResource(const String& name) const { return FindResource(name) != nullptr; }
    void RemoveResourcesNamed(const String& name);
    // Destroys the resource at the index; nothing for an index out of range.
    void RemoveResourceAt(int index);
    void RenameResources(const String& oldName, const String& newName);
    void ClearResources();
    int GetResourceCount() const { return mResourcePtrs.GetSize(); }
    ActingResource* GetResource(int index) const;
    bool AnyResourceLoaded() const;
    // Kind 1 always, 2 talking, 3 listening: that pair of preferences (0 for a
    // missing key); any other kind {0, 0}. Nothing changes without preferences.
    void SetDefaultFirstActionDelay(int kind);

    // A random resource index that is not the one picked last while the
    // palette has two or more, preferring those not used this round; -1 for a
    // palette without resources. Draws from RandomNumbers.
    int PickResourceIndex();
    void MarkResourceUsed(int index);
    void ClearUsedResources();
    int GetLastPickedIndex() const { return mLastPickedIndex; }

    // The overrides into the target (linked to `parent`), a fresh id from
    // `ids`, the timing, phase and group, and copies of the resources; the
    // target's flags, overrun, disable and junket stay.
    void CopyTo(ActingPalette& target, UID::Generator& ids, const Handle<PropertySet>& parent) const;
    // Links every resource's set to this palette's.
    void LinkResources();

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription* pClassDescription,
                                                             MetaMemberDescription* pContextDescription,
                                                             void* pUserData);

    static const char* GetMetaTypeName() { return "ActingPalette"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName = "please enter palette name";
    EnumActiveDuring mActiveDuring;
    TRange<float> mTimeBetweenActions{2.0f, 10.0f};
    TRange<float> mFirstActionDelayRange;
    TRange<float> mSpilloutBufPreRange;
    TRange<float> mSpilloutBufPostRange;
    DCArray<Ptr<ActingResource>> mResourcePtrs;
    // -1 until a class adds it.
    int32_t mGroupMembershipUID = -1;
    Flags mFlags;
    EnumEndRelativeTo mFirstActionEndRel;
    int32_t mOverrunAllowed = 1;
    int32_t mDisableAct = 0;
    // Kept as read; the engine gives it no meaning.
    int32_t mJunket = 0;

private:
    void CopyResourcesFrom(const ActingPalette& other);

    // Not stored.
    int mLastPickedIndex = -1;
};

// The descriptions of the palette types, members in stored order. The
// palette and resource arrays are not stored as members: each type's
// Serialize writes them after the members. Offsets of the bases and members
// are measured on one object of each type.
#include <iterator>

#include "acting/MemberOffsets.h"
#include "acting/palettes/ActingPaletteClass.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"

// Names and values are parallel arrays: entry i of one belongs to entry i of the other. The count
// handed over comes from the names, so a new name needs its value at the same position.
MetaClassDescription* ActingPalette::EnumActiveDuring::DescribeMetaClass(MetaClassDescription* d)
{
    static constexpr const char* kNames[] = {"always", "talking", "listening"};
    static constexpr int32_t kValues[] = {eAlways, eTalking, eListening};
    // Static because the description goes on using these entries after the function returns; a
    // local array would be gone by then.
    static MetaEnumDescription sNames[std::size(kNames)];
    EnumWrapperDescriber<EnumActiveDuring>::Describe(d, sNames, kNames, kValues, int(std::size(kNames)));
    return d;
}

// The type of a palette's mFirstActionEndRel. It is built from paired arrays like the enum above,
// and the two must be extended together.
MetaClassDescription* ActingPalette::EnumEndRelativeTo::DescribeMetaClass(MetaClassDescription* d)
{
    static constexpr const char* kNames[] = {"beginning", "end", "transition"};
    static constexpr int32_t kValues[] = {eBeginning, eEnd, eTransition};
    static MetaEnumDescription sNames[std::size(kNames)];
    EnumWrapperDescriber<EnumEndRelativeTo>::Describe(d, sNames, kNames, kValues, int(std::size(kNames)));
    return d;
}

// The values start at 1, so a position in the arrays is not the value: "transitionLinear" is at
// index 0 but stands for 1, and "transitionUnused" at index 2 stands for 3.
MetaClassDescription* ActingPaletteGroup::EnumIdleTransition::DescribeMetaClass(MetaClassDescription* d)
{
    static constexpr const char* kNames[] = {"transitionLinear", "transitionEaseInOut", "transitionUnused"};
    static constexpr int32_t kValues[] = {eTransitionLinear, eTransitionEaseInOut, eTransitionUnused};
    static MetaEnumDescription sNames[std::size(kNames)];
    EnumWrapperDescriber<EnumIdleTransition>::Describe(d, sNames, kNames, kValues, int(std::size(kNames)));
    return d;
}

// A group holds no array of owned objects, so it installs no operations of its own and its members
// are all there is to store.
MetaClassDescription* ActingPaletteGroup::DescribeMetaClass(MetaClassDescription* d)
{
    // A default object used only to measure offsets, destroyed on return. As it is const and has
    // no initialiser, the language requires every plain member of the group to have a default
    // value in the class; adding a float without one makes this line ill-formed.
    const ActingPaletteGroup g;
    using AOC = AnimOrChore;
    // Each row gives a name, an offset, flags and the function that returns the member's type
    // description. The row order is the stored order and differs from the class, which declares
    // the five slot names together, then the animations, then the offsets; here each slot's name,
    // animation and offset stand side by side. Sorting the rows to match the class would change
    // the file layout.
    const MetaMemberRow members[] = {
        {"Baseclass_UID::Owner", BaseOffsetIn<ActingPaletteGroup, UID::Owner>(g), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Owner>},
        {"mName", OffsetIn(g, g.mName), 0, &::GetMetaClassDescription<String>},
        {"mIdle", OffsetIn(g, g.mIdle), 0, &::GetMetaClassDescription<AOC>},
        {"mTalkingIdle", OffsetIn(g, g.mTalkingIdle), 0, &::GetMetaClassDescription<AOC>},
        {"mMumbleMouth", OffsetIn(g, g.mMumbleMouth), 0, &::GetMetaClassDescription<AOC>},
        {"mWeight", OffsetIn(g, g.mWeight), 0, &::GetMetaClassDescription<float>},
        {"mTransitionIn", OffsetIn(g, g.mTransitionIn), 0, &::GetMetaClassDescription<AOC>},
        {"mTransitionOut", OffsetIn(g, g.mTransitionOut), 0, &::GetMetaClassDescription<AOC>},
        {"mIdleTransitionTimeOverride", OffsetIn(g, g.mIdleTransitionTimeOverride), 0,
         &::GetMetaClassDescription<float>},
        {"mIdleTransitionKind", OffsetIn(g, g.mIdleTransitionKind), 0, &::GetMetaClassDescription<EnumIdleTransition>},
        {"mTransition1", OffsetIn(g, g.mTransition1), 0, &::GetMetaClassDescription<String>},
        {"mTransitionIn1", OffsetIn(g, g.mTransitionIn1), 0, &::GetMetaClassDescription<AOC>},
        {"mCenterOffset1", OffsetIn(g, g.mCenterOffset1), 0, &::GetMetaClassDescription<float>},
        {"mTransition2", OffsetIn(g, g.mTransition2), 0, &::GetMetaClassDescription<String>},
        {"mTransitionIn2", OffsetIn(g, g.mTransitionIn2), 0, &::GetMetaClassDescription<AOC>},
        {"mCenterOffset2", OffsetIn(g, g.mCenterOffset2), 0, &::GetMetaClassDescription<float>},
        {"mTransition3", OffsetIn(g, g.mTransition3), 0, &::GetMetaClassDescription<String>},
        {"mTransitionIn3", OffsetIn(g, g.mTransitionIn3), 0, &::GetMetaClassDescription<AOC>},
        {"mCenterOffset3", OffsetIn(g, g.mCenterOffset3), 0, &::GetMetaClassDescription<float>},
        {"mTransition4", OffsetIn(g, g.mTransition4), 0, &::GetMetaClassDescription<String>},
        {"mTransitionIn4", OffsetIn(g, g.mTransitionIn4), 0, &::GetMetaClassDescription<AOC>},
        {"mCenterOffset4", OffsetIn(g, g.mCenterOffset4), 0, &::GetMetaClassDescription<float>},
        {"mTransition5", OffsetIn(g, g.mTransition5), 0, &::GetMetaClassDescription<String>},
        {"mTransitionIn5", OffsetIn(g, g.mTransitionIn5), 0, &::GetMetaClassDescription<AOC>},
        {"mCenterOffset5", OffsetIn(g, g.mCenterOffset5), 0, &::GetMetaClassDescription<float>},
    };
    // Sized from the rows, so adding a row needs no second edit. The rows are local and end with
    // this call, which is why the lasting entries live in this static array.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<ActingPaletteGroup>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// Describes a palette and replaces two of its operations, since its resources are owned through an
// array that the member list alone does not store.
MetaClassDescription* ActingPalette::DescribeMetaClass(MetaClassDescription* d)
{
    const ActingPalette p;
    // Both bases come first, each with its own measured offset, since two bases cannot both be
    // assumed to start at offset 0. mResourcePtrs is listed but marked as not serialized; its
    // resources follow the last member, mJunket, in the stream. mGroupMembershipUID is stored as a
    // bare id, which the palette class checks against its groups once those are read.
    const MetaMemberRow members[] = {
        {"Baseclass_ActingOverridablePropOwner", BaseOffsetIn<ActingPalette, ActingOverridablePropOwner>(p),
         eMetaMember_BaseClass, &::GetMetaClassDescription<ActingOverridablePropOwner>},
        {"Baseclass_UID::Owner", BaseOffsetIn<ActingPalette, UID::Owner>(p), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Owner>},
        {"mName", OffsetIn(p, p.mName), 0, &::GetMetaClassDescription<String>},
        {"mActiveDuring", OffsetIn(p, p.mActiveDuring), 0, &::GetMetaClassDescription<EnumActiveDuring>},
        {"mTimeBetweenActions", OffsetIn(p, p.mTimeBetweenActions), 0, &::GetMetaClassDescription<TRange<float>>},
        {"mFirstActionDelayRange", OffsetIn(p, p.mFirstActionDelayRange), 0, &::GetMetaClassDescription<TRange<float>>},
        {"mSpilloutBufPreRange", OffsetIn(p, p.mSpilloutBufPreRange), 0, &::GetMetaClassDescription<TRange<float>>},
        {"mSpilloutBufPostRange", OffsetIn(p, p.mSpilloutBufPostRange), 0, &::GetMetaClassDescription<TRange<float>>},
        {"mResourcePtrs", OffsetIn(p, p.mResourcePtrs), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<DCArray<Ptr<ActingResource>>>},
        {"mGroupMembershipUID", OffsetIn(p, p.mGroupMembershipUID), 0, &::GetMetaClassDescription<int>},
        {"mFlags", OffsetIn(p, p.mFlags), 0, &::GetMetaClassDescription<Flags>},
        {"mFirstActionEndRel", OffsetIn(p, p.mFirstActionEndRel), 0, &::GetMetaClassDescription<EnumEndRelativeTo>},
        {"mOverrunAllowed", OffsetIn(p, p.mOverrunAllowed), 0, &::GetMetaClassDescription<int>},
        {"mDisableAct", OffsetIn(p, p.mDisableAct), 0, &::GetMetaClassDescription<int>},
        {"mJunket", OffsetIn(p, p.mJunket), 0, &::GetMetaClassDescription<int>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // One static entry for each installed operation, kept for as long as the description that
    // refers to them.
    static MetaOperationDescription sSerialize, sLoadDependents;
    d->mLifecycle = &MetaLifecycle<ActingPalette>::kTable;
    // Inside a member function the unqualified name finds the palette's own
    // MetaOperation_Serialize, not the global one. That function calls the global one, with its
    // "::", for the members and then handles the resources itself.
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
    // The palette's own version walks mResourcePtrs and loads each resource's animation or chore.
    d->InstallSpecializedOperation(&sLoadDependents, eMetaOpLoadDependentResources,
                                   &MetaOperation_LoadDependentResources);
    d->AddMembers(sMembers, members);
    return d;
}

// Describes the palette class, which both hands out ids as a UID::Generator and has an id as a
// UID::Owner, so both bases are stored.
MetaClassDescription* ActingPaletteClass::DescribeMetaClass(MetaClassDescription* d)
{
    const ActingPaletteClass c;
    // The two pointer arrays stand in the middle of the table but are marked as not serialized;
    // their contents come after mInstantChange, palettes before groups. The members are therefore
    // read before any group exists, so mDefaultPaletteGroupID can only be checked once the groups
    // are in.
    const MetaMemberRow members[] = {
        {"Baseclass_UID::Generator", BaseOffsetIn<ActingPaletteClass, UID::Generator>(c), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Generator>},
        {"Baseclass_UID::Owner", BaseOffsetIn<ActingPaletteClass, UID::Owner>(c), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Owner>},
        {"Baseclass_ActingOverridablePropOwner", BaseOffsetIn<ActingPaletteClass, ActingOverridablePropOwner>(c),
         eMetaMember_BaseClass, &::GetMetaClassDescription<ActingOverridablePropOwner>},
        {"mName", OffsetIn(c, c.mName), 0, &::GetMetaClassDescription<String>},
        {"mPalettePtrs", OffsetIn(c, c.mPalettePtrs), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<DCArray<Ptr<ActingPalette>>>},
        {"mPaletteGroupPtrs", OffsetIn(c, c.mPaletteGroupPtrs), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<DCArray<Ptr<ActingPaletteGroup>>>},
        {"mAlternateNames", OffsetIn(c, c.mAlternateNames), 0, &::GetMetaClassDescription<DCArray<String>>},
        {"mDefaultPaletteGroupID", OffsetIn(c, c.mDefaultPaletteGroupID), 0, &::GetMetaClassDescription<int>},
        {"mFlags", OffsetIn(c, c.mFlags), 0, &::GetMetaClassDescription<Flags>},
        {"mInstantChange", OffsetIn(c, c.mInstantChange), 0, &::GetMetaClassDescription<bool>},
    };
    // As with the other types, the static entries outlast the call while the measured rows do not.
    static MetaMemberDescription sMembers[std::size(members)];
    static MetaOperationDescription sSerialize, sLoadDependents;
    d->mLifecycle = &MetaLifecycle<ActingPaletteClass>::kTable;
    // This is again the class's own operation. Without it only the members would be stored, and
    // the palettes and groups would be missing from the file.
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
    // Reaches the animations of the groups and, through each palette's own operation, those of the
    // resources.
    d->InstallSpecializedOperation(&sLoadDependents, eMetaOpLoadDependentResources,
                                   &MetaOperation_LoadDependentResources);
    d->AddMembers(sMembers, members);
    return d;
}

// The descriptions of the style guide, its reference and the two maps,
// members in stored order. A guide's classes are not a stored member: its
// Serialize writes them after the members.
#include <iterator>

#include "acting/guides/StyleGuideRef.h"
#include "acting/maps/ActorAgentMapper.h"
#include "acting/maps/StyleGuideMapper.h"
#include "acting/MemberOffsets.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"

namespace {

// Ignores its arguments and reports success; StyleGuideRef installs it where an operation needs no
// work.
MetaOpResult Succeed(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

// Fills in the description passed by the caller and returns it. Offsets are measured on a live
// object because the type has two base classes, whose positions are taken from the instance rather
// than written down as numbers.
MetaClassDescription* StyleGuide::DescribeMetaClass(MetaClassDescription* d)
{
    // The usual constructor would declare the override keys and read the preferences, which needs
    // more of the engine than a layout does.
    const StyleGuide g{LayoutProbe{}};
    // The rows name the getters of the member types without calling them. Their order is the
    // stored order, so moving a row changes the file format. mPaletteClassPtrs is listed but
    // flagged as not serialized, while the two older-form members carry no such flag and keep
    // their place.
    const MetaMemberRow members[] = {
        {"Baseclass_UID::Generator", BaseOffsetIn<StyleGuide, UID::Generator>(g), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Generator>},
        {"Baseclass_ActingOverridablePropOwner", BaseOffsetIn<StyleGuide, ActingOverridablePropOwner>(g),
         eMetaMember_BaseClass, &::GetMetaClassDescription<ActingOverridablePropOwner>},
        {"mDefPaletteClassID", OffsetIn(g, g.mDefPaletteClassID), 0, &::GetMetaClassDescription<int>},
        {"mbGeneratesLookAts", OffsetIn(g, g.mbGeneratesLookAts), 0, &::GetMetaClassDescription<bool>},
        {"mPaletteClassPtrs", OffsetIn(g, g.mPaletteClassPtrs), eMetaMember_NotSerialized,
         &::GetMetaClassDescription<DCArray<Ptr<ActingPaletteClass>>>},
        {"mFlags", OffsetIn(g, g.mFlags), 0, &::GetMetaClassDescription<Flags>},
        {"mPaletteClasses", OffsetIn(g, g.mPaletteClasses), 0, &::GetMetaClassDescription<DCArray<ActingPaletteClass>>},
        {"mDefPaletteClassIndex", OffsetIn(g, g.mDefPaletteClassIndex), 0, &::GetMetaClassDescription<int>},
    };
    // Static, since the description outlives this call while the rows do not. The size follows the
    // rows, so a new row needs no change here.
    static MetaMemberDescription sMembers[std::size(members)];
    // One element for each operation installed below; installing another means enlarging the array
    // first.
    static MetaOperationDescription sOperations[3];
    d->mExtension = "style";
    d->mLifecycle = &MetaLifecycle<StyleGuide>::kTable;
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpLoadDependentResources,
                                   &MetaOperation_LoadDependentResources);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpThirtySeven, &MetaOperation_CollectResourceNames);
    d->AddMembers(sMembers, members);
    return d;
}

// Works as for StyleGuide, but a plain default-built reference serves for measuring. No extension
// is set, unlike for the three other types here.
MetaClassDescription* StyleGuideRef::DescribeMetaClass(MetaClassDescription* d)
{
    const StyleGuideRef r;
    const MetaMemberRow members[] = {
        {"mhStyleGuide", OffsetIn(r, r.mhStyleGuide), 0, &::GetMetaClassDescription<Handle<StyleGuide>>},
        {"mPaletteClassUID", OffsetIn(r, r.mPaletteClassUID), 0, &::GetMetaClassDescription<int>},
        {"mPaletteClassGroupUID", OffsetIn(r, r.mPaletteClassGroupUID), 0, &::GetMetaClassDescription<int>},
        {"mOverridden", OffsetIn(r, r.mOverridden), 0, &::GetMetaClassDescription<bool>},
        {"mPaletteClassIndex", OffsetIn(r, r.mPaletteClassIndex), 0, &::GetMetaClassDescription<int>},
        {"mPalettesUsed", OffsetIn(r, r.mPalettesUsed), 0, &::GetMetaClassDescription<DArray<bool>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    static MetaOperationDescription sOperations[2];
    d->mLifecycle = &MetaLifecycle<StyleGuideRef>::kTable;
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    // Operation four is answered with plain success, so it does nothing to a reference.
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpFour, &Succeed);
    d->AddMembers(sMembers, members);
    return d;
}

// The map and the set of action actors are both stored as ordinary members. The only operation
// installed is the one that sets the object's name, so a single static entry is enough and reading
// and writing are not specialized here.
MetaClassDescription* ActorAgentMapper::DescribeMetaClass(MetaClassDescription* d)
{
    const ActorAgentMapper m;
    const MetaMemberRow members[] = {
        {"mActorAgentMap", OffsetIn(m, m.mActorAgentMap), 0, &::GetMetaClassDescription<PropertySet>},
        {"mActionActors", OffsetIn(m, m.mActionActors), 0, &::GetMetaClassDescription<Set<String>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    static MetaOperationDescription sSetName;
    d->mExtension = "aam";
    d->mLifecycle = &MetaLifecycle<ActorAgentMapper>::kTable;
    d->InstallSpecializedOperation(&sSetName, eMetaOpSetObjectName, &MetaOperation_SetObjectName);
    d->AddMembers(sMembers, members);
    return d;
}

// The simplest of the four: one stored member and no specialized operation, so there is no static
// operation array to keep in step.
MetaClassDescription* StyleGuideMapper::DescribeMetaClass(MetaClassDescription* d)
{
    const StyleGuideMapper m;
    const MetaMemberRow members[] = {
        {"mStyleGuideMap", OffsetIn(m, m.mStyleGuideMap), 0, &::GetMetaClassDescription<GuideMap>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mExtension = "sgm";
    d->mLifecycle = &MetaLifecycle<StyleGuideMapper>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

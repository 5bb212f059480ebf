/*
 * Copies a palette's resource and describes it for storage as its overrides followed by its
 * animation or chore.
 */
#include "acting/palettes/ActingResource.h"

#include "meta/MetaLifecycle.h"

void ActingResource::CopyTo(ActingResource& target, const Handle<PropertySet>& parent) const
{
    CopyOverridesTo(target, parent);
    // mRuntimeFlags is left alone, so the target keeps its own used mark.
    target.mResource = mResource;
}

MetaClassDescription* ActingResource::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sBase, sResource;
    d->mLifecycle = &MetaLifecycle<ActingResource>::kTable;
    // Offset 0 relies on this being the only base class.
    d->AddMember(&sBase, "Baseclass_ActingOverridablePropOwner", 0, eMetaMember_BaseClass,
                 &GetMetaClassDescription<ActingOverridablePropOwner>);
    d->AddMember(&sResource, "mResource", MetaMemberOffset(&ActingResource::mResource), 0,
                 &GetMetaClassDescription<AnimOrChore>);
    return d;
}

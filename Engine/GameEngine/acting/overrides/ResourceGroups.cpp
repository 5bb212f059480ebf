/*
 * Registers the map of resource-group numbers with the meta system as the one described member, by
 * name, offset and type.
 */
#include "acting/overrides/ResourceGroups.h"

#include "meta/ContainerDescriptions.h"
#include "meta/MetaLifecycle.h"

MetaClassDescription* ResourceGroups::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sGroups;
    d->mLifecycle = &MetaLifecycle<ResourceGroups>::kTable;
    d->AddMember(&sGroups, "mGroups", MetaMemberOffset(&ResourceGroups::mGroups), 0,
                 &GetMetaClassDescription<Map<String, float>>);
    return d;
}

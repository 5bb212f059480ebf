/*
 * Describes the id set to the meta system as a single member, its array of eight 32-bit words,
 * located by byte offset in the class.
 */
#include "render/effects/parameters/Z6EffectParameters.h"

#include <cstddef>

#include "meta/ContainerDescriptions.h"
#include "meta/MetaLifecycle.h"

MetaClassDescription* Z6EffectParameters::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sParameters;
    d->mLifecycle = &MetaLifecycle<Z6EffectParameters>::kTable;
    d->AddMember(&sParameters, "mParameters", offsetof(Z6EffectParameters, mParameters), 0,
                 &GetMetaClassDescription<SArray<ULong32, kWordCount>>);
    return d;
}

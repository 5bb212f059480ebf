/*
 * Fills in StringFilter's description with its lifecycle table and one static member record; the
 * member's type is given as the getter for Set<String>, not as a built description.
 */
#include "registration/filters/StringFilter.h"

#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"

MetaClassDescription* StringFilter::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sFilterStrings;
    d->mLifecycle = &MetaLifecycle<StringFilter>::kTable;
    d->AddMember(&sFilterStrings, "mFilterStrings", MetaMemberOffset(&StringFilter::mFilterStrings), 0,
                 &GetMetaClassDescription<Set<String>>);
    return d;
}

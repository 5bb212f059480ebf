/*
 * Gives the AsyncFileResult description its lifecycle table, with no members or operations.
 */
#include "meta/AsyncFileResultDescription.h"

#include "meta/MetaLifecycle.h"

void MetaClassDescriber<AsyncFileResult>::Describe(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<AsyncFileResult>::kTable;
}

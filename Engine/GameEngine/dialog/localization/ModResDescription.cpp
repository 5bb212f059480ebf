/*
 * Gives the cached line's description its lifecycle table, and registers no members.
 */
#include "dialog/localization/ModResDescription.h"

#include "meta/MetaLifecycle.h"

void MetaClassDescriber<LanguageResourceProxy::ModRes>::Describe(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<LanguageResourceProxy::ModRes>::kTable;
}

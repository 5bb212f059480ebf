/*
 * Points the caller's description of a pending run at its lifecycle table.
 */
#include "dialog/run/DialogManager.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"

MetaClassDescription* DialogManager::Pending::DescribeMetaClass(MetaClassDescription* d)
{
    d->mLifecycle = &MetaLifecycle<Pending>::kTable;
    return d;
}

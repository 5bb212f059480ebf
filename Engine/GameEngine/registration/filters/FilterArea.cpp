/*
 * Fills in FilterArea's description with its lifecycle table and one member record, static because
 * the description links to it after the return.
 */
#include "registration/filters/FilterArea.h"

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"

MetaClassDescription* FilterArea::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sText;
    d->mLifecycle = &MetaLifecycle<FilterArea>::kTable;
    d->AddMember(&sText, "mText", MetaMemberOffset(&FilterArea::mText), 0, &GetMetaClassDescription<String>);
    return d;
}

#include "render/states/Z6SamplerStateBlock.h"

MetaClassDescription* Z6SamplerStateBlock::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sData;
    static_assert(sizeof(ULong32) == sizeof(uint32_t));
    d->mLifecycle = &MetaLifecycle<Z6SamplerStateBlock>::kTable;
    // The word is a plain uint32_t; "unsigned long" is its stored type (same bytes).
    d->AddMember(&sData, "mData", MetaMemberOffset(&Z6SamplerStateBlock::mData), 0, &GetMetaClassDescription<ULong32>);
    return d;
}

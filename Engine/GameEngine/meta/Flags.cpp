/*
 * Builds the description of a 32-bit set of bits, reflecting its unsigned word as an int member.
 */
#include "meta/Flags.h"

#include <cstddef>

MetaClassDescription* Flags::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sFlags;
    d->mFlags |= eMetaClass_NoSizeBlock;
    d->mLifecycle = &MetaLifecycle<Flags>::kTable;
    d->AddMember(&sFlags, "mFlags", offsetof(Flags, mFlags), 0, &GetMetaClassDescription<int>);
    return d;
}

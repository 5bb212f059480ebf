/*
 * Applies the shared packed-curve base to the three-component vector layout; the class itself
 * supplies only its type name, its description and its lifecycle table.
 */
#pragma once

#include "animvalues/packed/PackedKeyCurve.h"
#include "animvalues/packed/PackedValueLayouts.h"
#include "meta/MathTypeDescriptions.h"

// The bit-packed form of a vector curve (positions, scales).
class CompressedVector3Keys2 : public PackedKeyCurve<PackedVector3Layout> {
public:
    MetaClassDescription* GetMetaClassDescription() override
    {
        return ::GetMetaClassDescription<CompressedVector3Keys2>();
    }

    static const char* GetMetaTypeName() { return "CompressedVector3Keys2"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // Static storage keeps the record alive after DescribeBase has been given its address.
        static MetaMemberDescription sBase;
        return DescribeBase(d, &AnimatedValueLifecycle<CompressedVector3Keys2>::kTable, &sBase);
    }
};

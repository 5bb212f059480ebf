/*
 * Ties the shared packed-curve base to the rotation layout and adds only what has to name the
 * concrete class: its type name, description and lifecycle table.
 */
#pragma once

#include "animvalues/packed/PackedKeyCurve.h"
#include "animvalues/packed/PackedValueLayouts.h"
#include "meta/MathTypeDescriptions.h"

// The bit-packed form of a rotation curve.
class CompressedQuaternionKeys2 : public PackedKeyCurve<PackedQuaternionLayout> {
public:
    MetaClassDescription* GetMetaClassDescription() override
    {
        return ::GetMetaClassDescription<CompressedQuaternionKeys2>();
    }

    static const char* GetMetaTypeName() { return "CompressedQuaternionKeys2"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // Static, so the record outlives the call that hands out its address.
        static MetaMemberDescription sBase;
        return DescribeBase(d, &AnimatedValueLifecycle<CompressedQuaternionKeys2>::kTable, &sBase);
    }
};

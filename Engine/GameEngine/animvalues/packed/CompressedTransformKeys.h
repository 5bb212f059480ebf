/*
 * Picks the combined rotation and position layout for the shared packed-curve base, and supplies
 * the type name, description and lifecycle table that depend on the concrete class.
 */
#pragma once

#include "animvalues/packed/PackedKeyCurve.h"
#include "animvalues/packed/PackedValueLayouts.h"
#include "meta/MathTypeDescriptions.h"

// The bit-packed form of a transform curve, rotation and position together.
class CompressedTransformKeys : public PackedKeyCurve<PackedTransformLayout> {
public:
    MetaClassDescription* GetMetaClassDescription() override
    {
        return ::GetMetaClassDescription<CompressedTransformKeys>();
    }

    static const char* GetMetaTypeName() { return "CompressedTransformKeys"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // One record for this class, static because its address is passed on.
        static MetaMemberDescription sBase;
        return DescribeBase(d, &AnimatedValueLifecycle<CompressedTransformKeys>::kTable, &sBase);
    }
};

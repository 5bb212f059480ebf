/*
 * Supplies the vertex-key template with its two normal decoders and gives the resulting class its
 * name and description.
 */
#pragma once

#include "animvalues/packed/CompressedVertexKeys.h"
#include "animvalues/packed/VertexKeyDecoding.h"

// Bit-packed vertex normal animation: the vertex mixers sample it.
class CompressedVertexNormalKeys : public CompressedVertexKeys<Z6NormalSampleData> {
public:
    // The first decoder builds normals from running angles, using the bits alone; the next one
    // adds deltas to the previous key's normals, so a later key needs the one before it.
    CompressedVertexNormalKeys()
        : CompressedVertexKeys(&VertexKeyDecoding::FirstNormalKey, &VertexKeyDecoding::NextNormalKey)
    {
    }
    CompressedVertexNormalKeys(const CompressedVertexNormalKeys&) = default;

    MetaClassDescription* GetMetaClassDescription() override
    {
        return ::GetMetaClassDescription<CompressedVertexNormalKeys>();
    }

    static const char* GetMetaTypeName() { return "CompressedVertexNormalKeys"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sBase;
        return DescribeBase(d, &AnimatedValueLifecycle<CompressedVertexNormalKeys>::kTable, &sBase);
    }
};

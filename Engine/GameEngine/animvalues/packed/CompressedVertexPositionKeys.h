/*
 * Pairs the vertex-key template with the decoders for positions and describes the class to the
 * meta system under its own name.
 */
#pragma once

#include "animvalues/packed/CompressedVertexKeys.h"
#include "animvalues/packed/VertexKeyDecoding.h"

// Bit-packed vertex position animation: the vertex mixers sample it.
class CompressedVertexPositionKeys : public CompressedVertexKeys<Z6PositionSampleData> {
public:
    // The first decoder needs just the bits and the output record, while the next one also reads
    // the previous key's vertices; both refuse vertices smaller than 12 bytes.
    CompressedVertexPositionKeys()
        : CompressedVertexKeys(&VertexKeyDecoding::FirstPositionKey, &VertexKeyDecoding::NextPositionKey)
    {
    }
    CompressedVertexPositionKeys(const CompressedVertexPositionKeys&) = default;

    MetaClassDescription* GetMetaClassDescription() override
    {
        return ::GetMetaClassDescription<CompressedVertexPositionKeys>();
    }

    static const char* GetMetaTypeName() { return "CompressedVertexPositionKeys"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sBase;
        return DescribeBase(d, &AnimatedValueLifecycle<CompressedVertexPositionKeys>::kTable, &sBase);
    }
};

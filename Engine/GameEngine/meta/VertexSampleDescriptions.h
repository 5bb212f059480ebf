#pragma once

#include "core/math/Z6VertexBufferSample.h"
#include "core/math/Z6VertexSampleDataBase.h"
#include "core/memory/IZ6Allocator.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaStream.h"

// Descriptions of the vertex samples that animate mesh vertices, which live
// below the reflection system. Include this header wherever they are asked for.

VELMORA_META_TYPE_NAME(Z6PositionSampleData, "Z6PositionSampleData");
VELMORA_META_TYPE_NAME(Z6NormalSampleData, "Z6NormalSampleData");
VELMORA_META_TYPE_NAME(Z6HeapAllocator, "Z6HeapAllocator");

// The shared record: members "mNumVerts" and "mVertSize", and a Serialize
// that moves the vertex bytes after them. Never created through reflection.
VELMORA_META_DESCRIBED_ELSEWHERE(Z6VertexSampleDataBase, "Z6VertexSampleDataBase");

template <class S, class A>
struct MetaTypeName<Z6VertexBufferSample<S, A>> {
    static const char* Get()
    {
        static const char* const name = MetaTemplateTypeName<S, A>("Z6VertexBufferSample");
        return name;
    }
};

namespace VertexSampleDescription {

// Serialize of a sample: the sample is given private data (an empty block
// when it has none), then that record is serialized through its description.
MetaOpResult SerializeSample(Z6VertexSampleDataBase* data, MetaStream* stream);
// Equivalence of two samples' data: both without data, or the same vertex
// count, size and bytes.
bool Equivalent(const Z6VertexSampleDataBase* a, const Z6VertexSampleDataBase* b);
// The description shared by both sample kinds: no members, Serialize and
// Equivalence (records, two for each kind).
void Describe(MetaClassDescription* description, const MetaLifecycleTable* lifecycle, MetaOperation serialize,
              MetaOperation equivalence, MetaOperationDescription* records);

} // namespace VertexSampleDescription

template <class S, class A>
struct MetaClassDescriber<Z6VertexBufferSample<S, A>> {
    using Sample = Z6VertexBufferSample<S, A>;

    static MetaOpResult Serialize(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
    {
        auto* sample = static_cast<Sample*>(object);
        if (!sample)
            return eMetaOp_Fail;
        return VertexSampleDescription::SerializeSample(sample->MakeWritable(), static_cast<MetaStream*>(userData));
    }

    static MetaOpResult Equivalence(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
    {
        auto* request = static_cast<EquivalenceRequest*>(userData);
        if (request && object && request->mpOther)
            request->mbEqual = VertexSampleDescription::Equivalent(
                static_cast<const Sample*>(object)->GetData(), static_cast<const Sample*>(request->mpOther)->GetData());
        return eMetaOp_Succeed;
    }

    static void Describe(MetaClassDescription* description)
    {
        static MetaOperationDescription sRecords[2];
        VertexSampleDescription::Describe(description, &MetaLifecycle<Sample>::kTable, &Serialize, &Equivalence,
                                          sRecords);
    }
};

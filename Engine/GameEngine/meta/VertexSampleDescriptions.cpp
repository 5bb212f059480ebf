#include "meta/VertexSampleDescriptions.h"

#include <cstdint>

#include "core/console/ConsoleBase.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// Records are made only by samples.
void* NoRecord()
{
    return nullptr;
}
void NoDelete(void*) {}
void NoConstruct(void*) {}
void NoCopy(void*, const void*) {}
void NoDestroy(void*) {}

constexpr MetaLifecycleTable kRecordLifecycle = {&NoRecord, &NoDelete, &NoConstruct, &NoCopy, &NoDestroy, nullptr};

// The two members through the member-wise default, then the vertex bytes as
// one block. A read checks the sizes against the bytes left before it takes
// memory; on failure the record is left without vertices.
MetaOpResult SerializeRecord(void* object, MetaClassDescription* description, MetaMemberDescription* member,
                             void* userData)
{
    auto* record = static_cast<Z6VertexSampleDataBase*>(object);
    auto* stream = static_cast<MetaStream*>(userData);
    if (!record || !stream)
        return eMetaOp_Fail;
    if (stream->IsWriting()) {
        if (MetaOperation_Serialize(object, description, member, stream) == eMetaOp_Fail)
            return eMetaOp_Fail;
        const int64_t bytes = record->GetByteSize();
        if (bytes > 0 && record->GetData())
            stream->WriteData(record->GetData(), int(bytes));
        return eMetaOp_Succeed;
    }

    // The member-wise read lands in the record; the held bytes still match
    // the old sizes, so those stay until the new bytes are in hand.
    const int32_t oldCount = record->mNumVerts;
    const int32_t oldSize = record->mVertSize;
    const MetaOpResult members = MetaOperation_Serialize(object, description, member, stream);
    const int32_t count = record->mNumVerts;
    const int32_t size = record->mVertSize;
    record->mNumVerts = oldCount;
    record->mVertSize = oldSize;
    if (members == eMetaOp_Fail || stream->HasFailed())
        return eMetaOp_Fail;
    const int64_t bytes = int64_t(count) * size;
    if (size != Z6VertexSampleDataBase::kPointSize) {
        // Refused even without vertices: blocks made from this one keep its size.
        ConsolePrintf(0, nullptr, "Z6VertexSampleDataBase: vertices of %d bytes are refused (they are %d)\n", size,
                      Z6VertexSampleDataBase::kPointSize);
        stream->SetFailed();
        record->ReplaceData(0, oldSize);
        return eMetaOp_Fail;
    }
    if (count < 0 || bytes > stream->GetBytesRemaining() || bytes > INT32_MAX) {
        ConsolePrintf(0, nullptr,
                      "Z6VertexSampleDataBase: %d vertices of %d bytes cannot be read from the %lld bytes left\n",
                      count, size, static_cast<long long>(stream->GetBytesRemaining()));
        stream->SetFailed();
        record->ReplaceData(0, oldSize);
        return eMetaOp_Fail;
    }
    if (!record->ReplaceData(count, size)) {
        ConsolePrintf(0, nullptr, "Z6VertexSampleDataBase: no memory for %lld bytes of vertices\n",
                      static_cast<long long>(bytes));
        record->ReplaceData(0, size);
        return eMetaOp_Fail;
    }
    if (bytes > 0 && stream->ReadData(record->GetData(), int(bytes)) != int(bytes)) {
        record->ReplaceData(0, size);
        return eMetaOp_Fail;
    }
    return eMetaOp_Succeed;
}

} // namespace

void MetaClassDescriber<Z6VertexSampleDataBase>::Describe(MetaClassDescription* d)
{
    static MetaOperationDescription sSerialize;
    static MetaMemberDescription sNumVerts, sVertSize;
    // The record's layout is measured on a record of its own.
    Z6VertexSampleDataBase* probe = Z6VertexSampleDataBase::Create(&Z6NullAllocator::Instance());
    const auto* start = reinterpret_cast<const char*>(probe);
    const auto numVertsOffset = uint32_t(reinterpret_cast<const char*>(&probe->mNumVerts) - start);
    const auto vertSizeOffset = uint32_t(reinterpret_cast<const char*>(&probe->mVertSize) - start);
    probe->AdjustRefCount(0); // no references: back to its pool

    d->mLifecycle = &kRecordLifecycle;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &SerializeRecord);
    d->AddMember(&sNumVerts, "mNumVerts", numVertsOffset, 0, &GetMetaClassDescription<int>);
    d->AddMember(&sVertSize, "mVertSize", vertSizeOffset, 0, &GetMetaClassDescription<int>);
}

namespace VertexSampleDescription {

MetaOpResult SerializeSample(Z6VertexSampleDataBase* data, MetaStream* stream)
{
    if (!stream)
        return eMetaOp_Fail;
    if (!data) {
        ConsolePrintf(0, nullptr, "Z6VertexBufferSample: no memory for the sample's data\n");
        return eMetaOp_Fail;
    }
    return PerformMetaOperation(data, GetMetaClassDescription<Z6VertexSampleDataBase>(), nullptr, eMetaOpSerialize,
                                &::MetaOperation_Serialize, stream);
}

bool Equivalent(const Z6VertexSampleDataBase* a, const Z6VertexSampleDataBase* b)
{
    if (!a || !b)
        return a == b;
    return *a == *b;
}

void Describe(MetaClassDescription* d, const MetaLifecycleTable* lifecycle, MetaOperation serialize,
              MetaOperation equivalence, MetaOperationDescription* records)
{
    d->mLifecycle = lifecycle;
    d->InstallSpecializedOperation(&records[0], eMetaOpSerialize, serialize);
    d->InstallSpecializedOperation(&records[1], eMetaOpEquivalence, equivalence);
}

} // namespace VertexSampleDescription

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"

namespace velmora_test {

// Runs T's Serialize (its own, else the default member walk) on `object`.
template <class T>
MetaOpResult SerializeThroughDescription(T& object, MetaStream& stream)
{
    return PerformMetaOperation(&object, GetMetaClassDescription<T>(), nullptr, eMetaOpSerialize,
                                &MetaOperation_Serialize, &stream);
}

// What a write of `object` puts after the file header (not enciphered).
template <class T>
std::vector<uint8_t> PayloadOf(T& object)
{
    MetaStreamMemory out;
    EXPECT_EQ(SerializeThroughDescription(object, out), eMetaOp_Succeed);
    return out.GetBytes();
}

// Lists in `stream`'s header the types a write of `sample` lists, each with
// its layout fingerprint, so that a payload written after them reads as
// that type's file.
template <class T>
void AddVersionInfoOf(T& sample, MetaStream& stream)
{
    MetaStreamMemory types;
    SerializeThroughDescription(sample, types);
    for (const MetaVersionEntry& entry : types.GetVersionList())
        stream.AddVersionInfo(
            MetaClassDescription::GetSerializedVersionInfo(MetaClassDescription::FindBySymbol(entry.mTypeSymbol)));
}

} // namespace velmora_test

#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "containers/DArray.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "containers/Set.h"
#include "meta/ContainerElement.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStream.h"

// Bodies of the reflection operations the container templates declare.
//
// On the wire an array, map or set is a 4-byte element count followed by the
// elements (a map: key, then value), each in its type's own form; a fixed
// array is its N elements without a count. Reading appends to what the
// container holds. Counts come from files: a read never reserves far ahead of
// the bytes that actually arrived, and stops with failure when the stream runs
// dry, keeping the elements read completely before that.

namespace ContainerSerialization {

inline bool Failed(MetaOpResult result)
{
    return result == eMetaOp_Fail;
}

// An element type that reads nothing without saying so is bounded as one
// that says so: nothing else stops its count. True, with the stream failed
// and the refusal printed, once `done` elements have read no byte since
// `start` and the count is past the bound.
inline bool StopsReadingNothing(MetaClassDescription* container, MetaStream* stream, int32_t done, int32_t count,
                                int start)
{
    if (done != kMaxReserveAhead || count <= kMaxElementsWithoutBytes || stream->Tell() != start)
        return false;
    IsAbsurdCount(container, count, true);
    stream->SetFailed();
    return true;
}

// Reads into arrays (DCArray and DArray share the steps): first reservation
// bounded, then one new element per step, grown by the array's own rule.
template <class A, class T>
MetaOpResult ReadArray(A* array, MetaClassDescription* arrayType, MetaStream* stream, int32_t count,
                       T* (*addElement)(A*))
{
    MetaClassDescription* type = ContainerElementDescription<T>::Get();
    if (IsAbsurdCount(arrayType, count, WritesNoBytes(type))) {
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    // Every element that puts bytes on the wire takes at least one, so the
    // bytes left bound the first reservation too.
    int64_t ahead = std::min(count, kMaxReserveAhead);
    if (!WritesNoBytes(type))
        ahead = std::min<int64_t>(ahead, stream->GetBytesLeftInBlock());
    int64_t reserve = int64_t(array->mCapacity) + ahead;
    if (!array->SetCapacity(static_cast<int>(std::min<int64_t>(reserve, A::kMaxCapacity))))
        return eMetaOp_Fail;
    bool ok = true;
    const int32_t sizeBefore = array->mSize;
    const int startPosition = stream->Tell();
    for (int32_t i = 0; i < count; ++i) {
        if (StopsReadingNothing(arrayType, stream, i, count, startPosition)) {
            while (array->mSize > sizeBefore)
                array->mpStorage[--array->mSize].~T();
            return eMetaOp_Fail;
        }
        T* element = addElement(array);
        if (!element)
            return eMetaOp_Fail;
        if (Failed(SerializeElement(element, type, stream)))
            ok = false;
        if (stream->HasFailed()) {
            // The element that ran into the end is not kept.
            array->mSize -= 1;
            element->~T();
            ReportShortRead(arrayType, i, count);
            return eMetaOp_Fail;
        }
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

template <class T>
MetaOpResult WriteElements(T* elements, int32_t count, MetaStream* stream)
{
    MetaClassDescription* type = ContainerElementDescription<T>::Get();
    bool ok = true;
    for (int32_t i = 0; i < count; ++i)
        if (Failed(SerializeElement(&elements[i], type, stream)))
            ok = false;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

// Every element through its type's ObjectState, in index order.
template <class T>
MetaOpResult FoldElements(T* elements, int32_t count, void* accumulator)
{
    MetaClassDescription* type = ContainerElementDescription<T>::Get();
    bool ok = true;
    for (int32_t i = 0; i < count; ++i)
        if (Failed(PerformMetaOperation(&elements[i], type, nullptr, eMetaOpObjectState, &::MetaOperation_ObjectState,
                                        accumulator)))
            ok = false;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

// One value against another through its type's Equivalence.
template <class T>
bool Equivalent(const T& a, const T& b)
{
    EquivalenceRequest request;
    request.mbEqual = false;
    request.mpOther = &b;
    PerformMetaOperation(const_cast<T*>(&a), ContainerElementDescription<T>::Get(), nullptr, eMetaOpEquivalence,
                         &::MetaOperation_Equivalence, &request);
    return request.mbEqual;
}

// Count, then the elements; both growable arrays share it and differ only in
// how a read adds its next slot.
template <class Array, class T>
MetaOpResult SerializeArray(Array* array, MetaClassDescription* pClassDescription, MetaStream* stream,
                            T* (*addSlot)(Array*))
{
    int32_t count = array->mSize;
    if (!SerializeCount(stream, count, pClassDescription))
        return eMetaOp_Fail;
    if (count <= 0)
        return eMetaOp_Succeed;
    if (stream->IsWriting())
        return WriteElements(array->mpStorage, count, stream);
    return ReadArray<Array, T>(array, pClassDescription, stream, count, addSlot);
}

} // namespace ContainerSerialization

// ---- DCArray<T> ----------------------------------------------------------

template <class T>
MetaOpResult DCArray<T>::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                 MetaMemberDescription*, void* pUserData)
{
    return ContainerSerialization::SerializeArray<DCArray<T>, T>(static_cast<DCArray<T>*>(pObj), pClassDescription,
                                                                 static_cast<MetaStream*>(pUserData),
                                                                 [](DCArray<T>* a) { return a->AddDefault(4); });
}

template <class T>
MetaOpResult DCArray<T>::MetaOperation_ObjectState(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
{
    auto* array = static_cast<DCArray<T>*>(pObj);
    return ContainerSerialization::FoldElements(array->mpStorage, array->mSize, pUserData);
}

// Capacities play no part; two empty arrays are equivalent.
template <class T>
MetaOpResult DCArray<T>::MetaOperation_Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
{
    auto* array = static_cast<DCArray<T>*>(pObj);
    auto* request = static_cast<EquivalenceRequest*>(pUserData);
    auto* other = static_cast<const DCArray<T>*>(request->mpOther);
    request->mbEqual = false;
    if (!other || other->mSize != array->mSize)
        return eMetaOp_Succeed;
    for (int i = 0; i < array->mSize; ++i)
        if (!ContainerSerialization::Equivalent(array->mpStorage[i], other->mpStorage[i]))
            return eMetaOp_Succeed;
    request->mbEqual = true;
    return eMetaOp_Succeed;
}

// ---- DArray<T> -----------------------------------------------------------

template <class T>
MetaOpResult DArray<T>::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription*, void* pUserData)
{
    return ContainerSerialization::SerializeArray<DArray<T>, T>(static_cast<DArray<T>*>(pObj), pClassDescription,
                                                                static_cast<MetaStream*>(pUserData),
                                                                [](DArray<T>* a) { return a->AddSlot(); });
}

template <class T>
MetaOpResult DArray<T>::MetaOperation_ObjectState(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData)
{
    auto* array = static_cast<DArray<T>*>(pObj);
    return ContainerSerialization::FoldElements(array->mpStorage, array->mSize, pUserData);
}

// ---- SArray<T,N> ---------------------------------------------------------

template <class T, int N>
MetaOpResult SArray<T, N>::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
{
    auto* array = static_cast<SArray<T, N>*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    MetaClassDescription* type = ContainerElementDescription<T>::Get();
    bool ok = true;
    for (int i = 0; i < N; ++i)
        if (ContainerSerialization::Failed(ContainerSerialization::SerializeElement(&array->mData[i], type, stream)))
            ok = false;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

// ---- Map<K,V,Less> -------------------------------------------------------

// A key read twice keeps the value read last; keys already present stay.
template <class K, class V, class Less>
MetaOpResult Map<K, V, Less>::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                      MetaMemberDescription*, void* pUserData)
{
    namespace CS = ContainerSerialization;
    auto* map = static_cast<Map<K, V, Less>*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    MetaClassDescription* keyType = ContainerElementDescription<K>::Get();
    MetaClassDescription* valueType = ContainerElementDescription<V>::Get();
    int32_t count = static_cast<int32_t>(map->size());
    if (!CS::SerializeCount(stream, count, pClassDescription))
        return eMetaOp_Fail;
    if (count <= 0)
        return eMetaOp_Succeed;
    bool ok = true;
    if (stream->IsWriting()) {
        for (auto& [key, value] : *map) {
            if (CS::Failed(CS::SerializeElement(const_cast<K*>(&key), keyType, stream)))
                ok = false;
            if (CS::Failed(CS::SerializeElement(&value, valueType, stream)))
                ok = false;
        }
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }
    if (CS::IsAbsurdCount(pClassDescription, count, CS::WritesNoBytes(keyType) && CS::WritesNoBytes(valueType))) {
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    // What a read that turns out to read nothing added, taken out again.
    std::vector<typename Map<K, V, Less>::iterator> added;
    const int startPosition = stream->Tell();
    for (int32_t i = 0; i < count; ++i) {
        if (CS::StopsReadingNothing(pClassDescription, stream, i, count, startPosition)) {
            for (auto entry : added)
                map->erase(entry);
            return eMetaOp_Fail;
        }
        K key{};
        if (CS::Failed(CS::SerializeElement(&key, keyType, stream)))
            ok = false;
        if (stream->HasFailed()) {
            CS::ReportShortRead(pClassDescription, i, count);
            return eMetaOp_Fail;
        }
        auto [entry, isNew] = map->try_emplace(key);
        if (CS::Failed(CS::SerializeElement(&entry->second, valueType, stream)))
            ok = false;
        if (stream->HasFailed()) {
            if (isNew)
                map->erase(entry);
            CS::ReportShortRead(pClassDescription, i, count);
            return eMetaOp_Fail;
        }
        if (isNew && i < CS::kMaxReserveAhead && count > CS::kMaxElementsWithoutBytes)
            added.push_back(entry);
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

template <class K, class V, class Less>
MetaOpResult Map<K, V, Less>::MetaOperation_ObjectState(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                        void* pUserData)
{
    namespace CS = ContainerSerialization;
    auto* map = static_cast<Map<K, V, Less>*>(pObj);
    bool ok = true;
    for (auto& [key, value] : *map) {
        if (CS::Failed(CS::FoldElements(const_cast<K*>(&key), 1, pUserData)))
            ok = false;
        if (CS::Failed(CS::FoldElements(&value, 1, pUserData)))
            ok = false;
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

template <class K, class V, class Less>
MetaOpResult Map<K, V, Less>::MetaOperation_Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                        void* pUserData)
{
    auto* map = static_cast<Map<K, V, Less>*>(pObj);
    auto* request = static_cast<EquivalenceRequest*>(pUserData);
    auto* other = static_cast<const Map<K, V, Less>*>(request->mpOther);
    request->mbEqual = false;
    if (!other || other->size() != map->size())
        return eMetaOp_Succeed;
    auto theirs = other->begin();
    for (auto ours = map->begin(); ours != map->end(); ++ours, ++theirs) {
        if (!ContainerSerialization::Equivalent(ours->first, theirs->first) ||
            !ContainerSerialization::Equivalent(ours->second, theirs->second))
            return eMetaOp_Succeed;
    }
    request->mbEqual = true;
    return eMetaOp_Succeed;
}

// ---- Set<T,Less> ---------------------------------------------------------

// An element read twice, or already present, is kept once.
template <class T, class Less>
MetaOpResult Set<T, Less>::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                   MetaMemberDescription*, void* pUserData)
{
    namespace CS = ContainerSerialization;
    auto* set = static_cast<Set<T, Less>*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    MetaClassDescription* type = ContainerElementDescription<T>::Get();
    int32_t count = static_cast<int32_t>(set->size());
    if (!CS::SerializeCount(stream, count, pClassDescription))
        return eMetaOp_Fail;
    if (count <= 0)
        return eMetaOp_Succeed;
    bool ok = true;
    if (stream->IsWriting()) {
        for (const T& element : *set)
            if (CS::Failed(CS::SerializeElement(const_cast<T*>(&element), type, stream)))
                ok = false;
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }
    if (CS::IsAbsurdCount(pClassDescription, count, CS::WritesNoBytes(type))) {
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    // What a read that turns out to read nothing added, taken out again.
    std::vector<typename Set<T, Less>::iterator> added;
    const int startPosition = stream->Tell();
    for (int32_t i = 0; i < count; ++i) {
        if (CS::StopsReadingNothing(pClassDescription, stream, i, count, startPosition)) {
            for (auto entry : added)
                set->erase(entry);
            return eMetaOp_Fail;
        }
        T element{};
        if (CS::Failed(CS::SerializeElement(&element, type, stream)))
            ok = false;
        if (stream->HasFailed()) {
            CS::ReportShortRead(pClassDescription, i, count);
            return eMetaOp_Fail;
        }
        auto [entry, isNew] = set->insert(element);
        if (isNew && i < CS::kMaxReserveAhead && count > CS::kMaxElementsWithoutBytes)
            added.push_back(entry);
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

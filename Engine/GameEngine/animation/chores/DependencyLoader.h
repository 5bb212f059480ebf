#pragma once

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"

// The names of the resources an object depends on, kept as an optional list
// object of type DCArray<String> (or one derived from it). Reading a list
// enters every name into the resource cache, so the resources can be found
// by name before anyone asks for them. Only the form with one list exists.
template <int N>
class DependencyLoader;

template <>
class DependencyLoader<1> {
public:
    DependencyLoader() = default;
    DependencyLoader(const DependencyLoader&) = delete;
    DependencyLoader& operator=(const DependencyLoader&) = delete;
    ~DependencyLoader() { Clear(); }

    // Null when there is no list.
    DCArray<String>* GetList() const { return mpList; }
    // The list, made empty on first use; null when no memory is left.
    DCArray<String>* GetOrCreateList();
    void Clear();

    // Serialize (20): '0', or '1', the list type's Symbol and the list. A
    // read whose type is unknown (or no DCArray<String>) cannot go past the
    // list: it fails the stream and answers 0, keeping no list.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    static const char* GetMetaTypeName() { return "DependencyLoader<1>"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    // The list object as made (its own description's object), and the
    // DCArray<String> part of it.
    void* mpObject = nullptr;
    MetaClassDescription* mpObjectDescription = nullptr;
    DCArray<String>* mpList = nullptr;
};

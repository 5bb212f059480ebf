#pragma once

#include <cstdint>
#include <type_traits>

#include "core/text/DebugString.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/Long32.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaTypeName.h"

// GetMetaClassDescription<T>() is the one getter of a type's description: the
// first call builds it (name and Symbol, size, then T::DescribeMetaClass),
// later calls cost one flag test. Not thread-safe on first use: the start-up
// registration builds the common types on the main thread.
//
// A class describes itself with
//     static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
// which or-s in class flags and sets the extension, the lifecycle table, the
// operations (InstallSpecializedOperation) and the members (AddMember), all
// from static records. Types whose class cannot carry the function (core
// types) specialize MetaClassDescriber in meta/ instead.

// Class flags assigned before Initialize (scalars 6, String 4).
template <class T>
struct MetaClassPresetFlags {
    static constexpr uint32_t kFlags = 0;
};

template <class T>
struct MetaClassDescriber {
    static void Describe(MetaClassDescription* description) { T::DescribeMetaClass(description); }
};

// For a type below the reflection system: its name here, its Describe in a
// .cpp of meta/.
#define VELMORA_META_DESCRIBED_ELSEWHERE(TYPE, NAME) \
    VELMORA_META_TYPE_NAME(TYPE, NAME); \
    template <> \
    struct MetaClassDescriber<TYPE> { \
        static void Describe(MetaClassDescription* description); \
    }

// Raw pointer types get nothing beyond name and size.
template <class T>
struct MetaClassDescriber<T*> {
    static void Describe(MetaClassDescription*) {}
};

// Zero-filled static storage; all-zero is the unbuilt state. Only
// GetMetaClassDescription builds it.
template <class T>
class MetaClassDescriptionStorage {
public:
    static MetaClassDescription* Get() { return &sDescription; }

private:
    static inline constinit MetaClassDescription sDescription{};
};

template <class T>
MetaClassDescription* GetMetaClassDescription()
{
    MetaClassDescription* description = MetaClassDescriptionStorage<T>::Get();
    if (description->mFlags & eMetaClass_Initialized) [[likely]]
        return description;
    if constexpr (MetaClassPresetFlags<T>::kFlags != 0)
        description->mFlags = MetaClassPresetFlags<T>::kFlags;
    // The built mark is set here, before the rest: a request made while the
    // description is being filled gets the partly filled description.
    description->Initialize(MetaTypeName<T>::Get());
    description->mSize = static_cast<uint32_t>(sizeof(T));
    MetaClassDescriber<T>::Describe(description);
    return description;
}

// Scalars and String: flags preset by the getter, lifecycle table (plain
// values for the numbers, a record for String), nothing else; their
// operations are installed by the scalar registrations.
template <class T>
struct MetaScalarDescriber {
    static void Describe(MetaClassDescription* description)
    {
        description->mLifecycle = MetaLifecyclePlainOrRecord<T>();
    }
};

#define VELMORA_META_SCALAR(TYPE, FLAGS) \
    template <> \
    struct MetaClassPresetFlags<TYPE> { \
        static constexpr uint32_t kFlags = FLAGS; \
    }; \
    template <> \
    struct MetaClassDescriber<TYPE> : MetaScalarDescriber<TYPE> { \
    }

VELMORA_META_SCALAR(bool, 6);
VELMORA_META_SCALAR(char, 6);
VELMORA_META_SCALAR(unsigned char, 6);
VELMORA_META_SCALAR(short, 6);
VELMORA_META_SCALAR(unsigned short, 6);
VELMORA_META_SCALAR(int, 6);
VELMORA_META_SCALAR(unsigned int, 6);
VELMORA_META_SCALAR(Long32, 6);
VELMORA_META_SCALAR(ULong32, 6);
VELMORA_META_SCALAR(int64_t, 6);
VELMORA_META_SCALAR(uint64_t, 6);
VELMORA_META_SCALAR(float, 6);
VELMORA_META_SCALAR(double, 6);
VELMORA_META_SCALAR(String, 4);

#undef VELMORA_META_SCALAR

// Core types described from meta/ (their classes live below the reflection system).
template <>
struct MetaClassDescriber<DebugString> {
    static void Describe(MetaClassDescription* description);
};

template <>
struct MetaClassDescriber<Symbol> {
    static void Describe(MetaClassDescription* description);
};

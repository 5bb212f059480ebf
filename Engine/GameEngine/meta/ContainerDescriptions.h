/*
 * Builds type names and fills in reflection descriptions for the container templates. Each
 * Describe attaches a lifecycle table and installs operations, most of them static functions of
 * the container itself. DCArray, Map and Set go through DescribeContainer, which flags them as
 * containers and records where their ContainerInterface part lies, so code written against that
 * interface can work on them. DArray and SArray skip that step. The member and operation records
 * are static, one set for each instantiation, because the descriptions are handed pointers to
 * them.
 */
#pragma once

#include <charconv>
#include <cstdint>

#include "containers/ContainerInterface.h"
#include "containers/DArray.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "containers/Set.h"
#include "meta/ContainerElement.h"
#include "meta/ContainerOperations.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStream.h"
#include "meta/MetaTypeName.h"

// Type descriptions and reflection operations of the container templates.
// Include this header wherever a container type's description is requested.

// ---- names ---------------------------------------------------------------

template <>
struct MetaTypeName<ContainerInterface> {
    static const char* Get() { return "ContainerInterface"; }
};

template <class T>
struct MetaTypeName<DCArray<T>> {
    static const char* Get()
    {
        // Composed on the first call for each T; later calls return the same pointer.
        static const char* const name = MetaTemplateTypeName<T>("DCArray");
        return name;
    }
};

template <class T>
struct MetaTypeName<DArray<T>> {
    static const char* Get()
    {
        static const char* const name = MetaTemplateTypeName<T>("DArray");
        return name;
    }
};

template <class T, int N>
struct MetaTypeName<SArray<T, N>> {
    static const char* Get()
    {
        static const char* const name = [] {
            // An int needs at most 11 characters, sign included. to_chars adds no terminator, so
            // the range passed to it holds back one byte for the zero written at the returned end:
            // N = 12 gives '1', '2', '\0'.
            char count[16];
            *std::to_chars(count, count + sizeof(count) - 1, N).ptr = '\0';
            return MetaComposeTemplateTypeName("SArray", {MetaTypeName<T>::Get(), count});
        }();
        return name;
    }
};

template <class K, class V, class Less>
struct MetaTypeName<Map<K, V, Less>> {
    static const char* Get()
    {
        // Less is passed along with the key and value types, so the ordering takes part in the
        // name as well.
        static const char* const name = MetaTemplateTypeName<K, V, Less>("Map");
        return name;
    }
};

template <class T, class Less>
struct MetaTypeName<Set<T, Less>> {
    static const char* Get()
    {
        static const char* const name = MetaTemplateTypeName<T, Less>("Set");
        return name;
    }
};

// ---- descriptions --------------------------------------------------------

template <>
struct MetaClassDescriber<ContainerInterface> {
    // Declared here so that every user sees this specialization before asking for the description;
    // the body lives with the interface's operations.
    static void Describe(MetaClassDescription* description);
};

namespace ContainerDescription {

// Offset of a data member inside an object of class C; an empty container is
// built to measure it, since the classes are not standard-layout.
template <class C, class M>
uint32_t OffsetOf(M C::*member)
{
    // C needs a default constructor. The offset is the member's address less the object's: a
    // member at 1008 in a probe at 1000 gives 8.
    C probe;
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                 reinterpret_cast<const char*>(&probe));
}

template <class C>
uint32_t InterfaceOffset()
{
    // A real object is needed because casting a null pointer to a base leaves it null, which would
    // give 0 for any layout. The cast moves the address to the interface part, so a base placed 8
    // bytes in yields 8.
    C probe;
    return static_cast<uint32_t>(reinterpret_cast<const char*>(static_cast<ContainerInterface*>(&probe)) -
                                 reinterpret_cast<const char*>(&probe));
}

// Every array shares these two, called with the interface's description.
MetaOpResult ArrayFromString(void* pObj, MetaClassDescription* pClassDescription,
                             MetaMemberDescription* pContextDescription, void* pUserData);
MetaOpResult ArrayToString(void* pObj, MetaClassDescription* pClassDescription,
                           MetaMemberDescription* pContextDescription, void* pUserData);

// The flag, the lifecycle and the base member of every container description.
template <class C>
void DescribeContainer(MetaClassDescription* description, MetaMemberDescription* baseMember)
{
    // Or-ed in, so flags already set on the description stay.
    description->mFlags |= eMetaClass_Container;
    description->mLifecycle = &MetaLifecycle<C>::kTable;
    // The offset leads from the container's address to its interface part, which is the address
    // the interface's operations expect. baseMember must have static lifetime; callers pass the
    // first of their sMembers.
    description->AddMember(baseMember, "Baseclass_ContainerInterface", InterfaceOffset<C>(), eMetaMember_BaseClass,
                           &GetMetaClassDescription<ContainerInterface>);
}

} // namespace ContainerDescription

template <class T>
struct MetaClassDescriber<DCArray<T>> {
    // Slot 0 is the base class, 1 and 2 the size and capacity. The array lengths here must match
    // the slots Describe uses, so adding a member or operation means enlarging them.
    static inline MetaMemberDescription sMembers[3];
    static inline MetaOperationDescription sOperations[5];

    static void Describe(MetaClassDescription* description)
    {
        using A = DCArray<T>;
        // The hooks let code below reflection reach T's description and text.
        InstallContainerTypeHooks<T>();
        ContainerDescription::DescribeContainer<A>(description, &sMembers[0]);
        description->AddMember(&sMembers[1], "mSize", ContainerDescription::OffsetOf(&A::mSize), 0,
                               &GetMetaClassDescription<int>);
        description->AddMember(&sMembers[2], "mCapacity", ContainerDescription::OffsetOf(&A::mCapacity), 0,
                               &GetMetaClassDescription<int>);
        description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &A::MetaOperation_Serialize);
        description->InstallSpecializedOperation(&sOperations[1], eMetaOpObjectState, &A::MetaOperation_ObjectState);
        description->InstallSpecializedOperation(&sOperations[2], eMetaOpEquivalence, &A::MetaOperation_Equivalence);
        // These two aren't members of A. They pass the object address on unchanged to the
        // interface's versions: FromString empties an unkeyed container and adds nothing, and
        // ToString succeeds without producing text.
        description->InstallSpecializedOperation(&sOperations[3], eMetaOpFromString,
                                                 &ContainerDescription::ArrayFromString);
        description->InstallSpecializedOperation(&sOperations[4], eMetaOpToString,
                                                 &ContainerDescription::ArrayToString);
    }
};

template <class K, class V, class Less>
struct MetaClassDescriber<Map<K, V, Less>> {
    // Just the base class is recorded as a member: unlike DCArray, a map describes no size or
    // capacity.
    static inline MetaMemberDescription sMembers[1];
    static inline MetaOperationDescription sOperations[3];

    static void Describe(MetaClassDescription* description)
    {
        using M = Map<K, V, Less>;
        // Hooks belong to a single type, so key and value each need their own call; when K and V
        // are the same, the call is simply repeated.
        InstallContainerTypeHooks<K>();
        InstallContainerTypeHooks<V>();
        ContainerDescription::DescribeContainer<M>(description, &sMembers[0]);
        description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &M::MetaOperation_Serialize);
        description->InstallSpecializedOperation(&sOperations[1], eMetaOpObjectState, &M::MetaOperation_ObjectState);
        // Replaces the default comparison for maps, which Set keeps. No text operations are
        // installed here.
        description->InstallSpecializedOperation(&sOperations[2], eMetaOpEquivalence, &M::MetaOperation_Equivalence);
    }
};

// Sets install Serialize alone: their state is folded through the base
// member, and Equivalence stays the byte comparison of the set objects.
template <class T, class Less>
struct MetaClassDescriber<Set<T, Less>> {
    static inline MetaMemberDescription sMembers[1];
    static inline MetaOperationDescription sOperations[1];

    static void Describe(MetaClassDescription* description)
    {
        using S = Set<T, Less>;
        InstallContainerTypeHooks<T>();
        ContainerDescription::DescribeContainer<S>(description, &sMembers[0]);
        description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &S::MetaOperation_Serialize);
    }
};

// Fixed arrays are no containers to reflection: no flag, no members.
template <class T, int N>
struct MetaClassDescriber<SArray<T, N>> {
    // N is part of the type, so SArray<int, 3> and SArray<int, 4> have separate records.
    static inline MetaOperationDescription sOperations[1];

    static void Describe(MetaClassDescription* description)
    {
        // The lifecycle is picked by a helper from the whole array type, where the other
        // containers name their table directly.
        description->mLifecycle = MetaLifecyclePlainOrRecord<SArray<T, N>>();
        description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize,
                                                 &SArray<T, N>::MetaOperation_Serialize);
    }
};

template <class T>
struct MetaClassDescriber<DArray<T>> {
    // With no base class member, size and capacity take slots 0 and 1 here, not 1 and 2 as in
    // DCArray.
    static inline MetaMemberDescription sMembers[2];
    static inline MetaOperationDescription sOperations[2];

    static void Describe(MetaClassDescription* description)
    {
        using A = DArray<T>;
        // Set directly because DescribeContainer is not used: a DArray gets neither the container
        // flag nor an interface offset, and no element hooks are installed for T.
        description->mLifecycle = &MetaLifecycle<A>::kTable;
        description->AddMember(&sMembers[0], "mSize", ContainerDescription::OffsetOf(&A::mSize), 0,
                               &GetMetaClassDescription<int>);
        description->AddMember(&sMembers[1], "mCapacity", ContainerDescription::OffsetOf(&A::mCapacity), 0,
                               &GetMetaClassDescription<int>);
        description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &A::MetaOperation_Serialize);
        // ObjectState has to be the array's own, as there is no interface member here through
        // which the elements could be folded.
        description->InstallSpecializedOperation(&sOperations[1], eMetaOpObjectState, &A::MetaOperation_ObjectState);
    }
};

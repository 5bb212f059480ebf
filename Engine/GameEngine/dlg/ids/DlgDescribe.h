#pragma once

#include <cstddef>
#include <cstdint>

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"

// The byte offset of base B inside D, for the "Baseclass_" members of the
// dialog classes (several bases, so the part can sit past the start).
template <class D, class B>
uint32_t DlgBaseOffset()
{
    alignas(D) static char probe[sizeof(D)];
    D* derived = reinterpret_cast<D*>(probe);
    return uint32_t(reinterpret_cast<char*>(static_cast<B*>(derived)) - probe);
}

// The byte offset of a data member of a class that cannot be made alone
// (abstract), measured on raw storage without constructing anything.
template <class C, class M>
uint32_t DlgMemberOffset(M C::*member)
{
    alignas(C) static char probe[sizeof(C)];
    C* object = reinterpret_cast<C*>(probe);
    return uint32_t(reinterpret_cast<char*>(&(object->*member)) - probe);
}

// The lifecycle of an abstract dialog base reached through pointers (a
// condition, a node, a child): never made alone, deleted through its virtual
// destructor, its dynamic class from its own virtuals.
template <class T>
struct DlgAbstractLifecycle {
    static void GetDynamicClassDescription(void** object, MetaClassDescription** description)
    {
        if (!object || !*object)
            return;
        T* typed = static_cast<T*>(*object);
        *description = typed->GetMetaClassDescription();
        *object = typed->GetObjectAddress();
    }
    static constexpr MetaLifecycleTable kTable = {
        &MetaLifecycleAbstract<T>::New,     &MetaLifecycleAbstract<T>::Delete, nullptr, nullptr,
        &MetaLifecycleAbstract<T>::Destroy, &GetDynamicClassDescription};
};

// One named value of an int enumeration member.
struct DlgEnumValue {
    const char* mName;
    int32_t mValue;
};

// Appends an int member with named values (flag 0x40), each in its static
// record of `records`. Registered in the order given, so listed last first.
template <size_t N>
MetaMemberDescription* AddDlgEnumMember(MetaClassDescription* description, MetaMemberDescription* member,
                                        const char* name, uint32_t offset, MetaEnumDescription (&records)[N],
                                        const DlgEnumValue (&values)[N])
{
    MetaMemberDescription* added =
        description->AddMember(member, name, offset, eMetaMember_EnumValues, &::GetMetaClassDescription<int>);
    for (size_t i = 0; i < N; ++i)
        added->AddEnumValue(&records[i], values[i].mName, values[i].mValue);
    return added;
}

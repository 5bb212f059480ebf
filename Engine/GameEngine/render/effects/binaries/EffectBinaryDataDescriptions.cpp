// The descriptions of the compiled effect variants and their records. Their
// member names, types and order are the stored form (they enter each type's
// fingerprint); the variants' own Serialize writes the same bytes.
#include <iterator>
#include <new>

#include "containers/DArray.h"
#include "containers/DCArray.h"
#include "meta/BinaryBuffer.h"
#include "meta/ContainerDescriptions.h"
#include "meta/Long32.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/binaries/Z6EffectBinaryDataGlsl.h"

namespace {

// mVariance is described below as ULong32. The sizes must agree, or access through the description
// would cover a different number of bytes than a 32-bit value has.
static_assert(sizeof(ULong32) == sizeof(uint32_t));

// Where the Base part of a Derived lies within it.
template <class Derived, class Base>
uint32_t BaseOffset()
{
    // offsetof cannot name a base class, so a real object is built and the cast shows how far the
    // base pointer moves. A base placed 8 bytes in gives 8; one at the start gives 0. Derived must
    // be default constructible for this.
    const Derived probe;
    return uint32_t(reinterpret_cast<const char*>(static_cast<const Base*>(&probe)) -
                    reinterpret_cast<const char*>(&probe));
}

// The two base kinds are never made through their descriptions; a base
// pointer still leads to the object's own class.
template <class T>
struct BaseVariantLifecycle {
    // The first five entries come from the abstract lifecycle and the last from the polymorphic
    // one, which is what finds the object's own class from a base pointer.
    static constexpr MetaLifecycleTable kTable = {
        &MetaLifecycleAbstract<T>::New,       &MetaLifecycleAbstract<T>::Delete,
        &MetaLifecycleAbstract<T>::Construct, &MetaLifecycleAbstract<T>::CopyConstruct,
        &MetaLifecycleAbstract<T>::Destroy,   &MetaLifecyclePolymorphic<T>::GetDynamicClassDescription};
};

// A sampler state made through its description holds the engine's default
// block in both blocks.
struct SamplerStateLifecycle {
    using SamplerState = Z6EffectBinaryDataCg::SamplerState;
    // A failed allocation is passed on as null, with no constructor run. The memory comes from
    // Heap::Alloc, not from a new expression, and goes back through the plain delete entry in the
    // table below.
    static void* New()
    {
        void* memory = Heap::Alloc(sizeof(SamplerState));
        return memory ? new (memory) SamplerState(SamplerState::MakeArrayElementDefault()) : nullptr;
    }
    // Builds in memory the caller already owns, so nothing is allocated, and a null address is
    // ignored. It starts from the same default element as New, so both ways of making a sampler
    // state agree.
    static void Construct(void* address)
    {
        if (address)
            new (address) SamplerState(SamplerState::MakeArrayElementDefault());
    }

    // Making and constructing differ from the plain lifecycle; copying and destroying do not. The
    // last entry is null because no lookup of a dynamic class is offered for this record.
    static constexpr MetaLifecycleTable kTable = {&New,
                                                  &MetaLifecyclePlainDelete,
                                                  &Construct,
                                                  &MetaLifecyclePlain<SamplerState>::CopyConstruct,
                                                  &MetaLifecyclePlain<SamplerState>::Destroy,
                                                  nullptr};
};

// Shared by the two concrete variants, which describe no members of their own: their stored
// content is that of the Cg base. What differs is the lifecycle table passed in and the base
// offset worked out for T.
template <class T>
MetaClassDescription* DescribeVariantKind(MetaClassDescription* d, const MetaLifecycleTable* lifecycle)
{
    // A static in a template exists once per T, so the two variants do not share one member
    // description.
    static MetaMemberDescription sBase;
    d->mLifecycle = lifecycle;
    d->AddMember(&sBase, "Baseclass_Z6EffectBinaryDataCg", BaseOffset<T, Z6EffectBinaryDataCg>(), eMetaMember_BaseClass,
                 &GetMetaClassDescription<Z6EffectBinaryDataCg>);
    return d;
}

} // namespace

// The leading :: picks the global template. Without it the name would find this member function
// itself, which is no template.
MetaClassDescription* Z6EffectBinaryData::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<Z6EffectBinaryData>();
}

MetaClassDescription* Z6EffectBinaryDataCg::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<Z6EffectBinaryDataCg>();
}

MetaClassDescription* Z6EffectBinaryDataHlsl_D3D::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<Z6EffectBinaryDataHlsl_D3D>();
}

MetaClassDescription* Z6EffectBinaryDataGlsl::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<Z6EffectBinaryDataGlsl>();
}

// Fills in the description it is given and returns the same pointer. The lifecycle is set first
// and the members are added next, a pattern the other descriptions here follow.
MetaClassDescription* Z6EffectBinaryData::DescribeMetaClass(MetaClassDescription* d)
{
    // The rows are a local table read during this call, while the member descriptions made from
    // them are static and outlive it. Their array takes its size from the rows, so a new row needs
    // no second count to be changed.
    const MetaMemberRow members[] = {
        {"mPlatform", MetaMemberOffset(&Z6EffectBinaryData::mPlatform), 0, &::GetMetaClassDescription<int>},
        {"mVariance", MetaMemberOffset(&Z6EffectBinaryData::mVariance), 0, &::GetMetaClassDescription<ULong32>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &BaseVariantLifecycle<Z6EffectBinaryData>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* Z6EffectBinaryDataCg::DescribeMetaClass(MetaClassDescription* d)
{
    // The base row comes first, so mPlatform and mVariance precede the passes in the stored order.
    // Its offset comes from BaseOffset because a member pointer cannot name a base, and its flag
    // tells it from an ordinary member.
    const MetaMemberRow members[] = {
        {"Baseclass_Z6EffectBinaryData", BaseOffset<Z6EffectBinaryDataCg, Z6EffectBinaryData>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<Z6EffectBinaryData>},
        {"mPasses", MetaMemberOffset(&Z6EffectBinaryDataCg::mPasses), 0, &::GetMetaClassDescription<DCArray<Pass>>},
        {"mSamplerState", MetaMemberOffset(&Z6EffectBinaryDataCg::mSamplerState), 0,
         &::GetMetaClassDescription<DCArray<SamplerState>>},
        {"mParameters", MetaMemberOffset(&Z6EffectBinaryDataCg::mParameters), 0,
         &::GetMetaClassDescription<Z6EffectParameters>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // This kind is a base as well, so it gets the table with the abstract entries. The variants
    // derived from it bring tables that can make objects.
    d->mLifecycle = &BaseVariantLifecycle<Z6EffectBinaryDataCg>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* Z6EffectBinaryDataHlsl_D3D::DescribeMetaClass(MetaClassDescription* d)
{
    // The polymorphic table is used whole here, unlike in the base kinds, so this variant can be
    // made through its description.
    return DescribeVariantKind<Z6EffectBinaryDataHlsl_D3D>(
        d, &MetaLifecyclePolymorphic<Z6EffectBinaryDataHlsl_D3D>::kTable);
}

MetaClassDescription* Z6EffectBinaryDataGlsl::DescribeMetaClass(MetaClassDescription* d)
{
    // Differs from the HLSL description in the type alone; both lead to the same Cg base members.
    return DescribeVariantKind<Z6EffectBinaryDataGlsl>(d, &MetaLifecyclePolymorphic<Z6EffectBinaryDataGlsl>::kTable);
}

MetaClassDescription* Z6EffectBinaryDataCg::Pass::DescribeMetaClass(MetaClassDescription* d)
{
    // Row order is the stored order, not a matter of layout: moving a row changes the fingerprint
    // even though the offsets stay right. Neighbours of one type, such as mStateBlock and
    // mStateMask, need care, since the compiler accepts their offsets exchanged.
    const MetaMemberRow members[] = {
        {"mVertexProgram", MetaMemberOffset(&Pass::mVertexProgram), 0, &::GetMetaClassDescription<BinaryBuffer>},
        {"mFragmentProgram", MetaMemberOffset(&Pass::mFragmentProgram), 0, &::GetMetaClassDescription<BinaryBuffer>},
        {"mVertexDecl", MetaMemberOffset(&Pass::mVertexDecl), 0, &::GetMetaClassDescription<Z6VertexDeclaration>},
        {"mVertexParameters", MetaMemberOffset(&Pass::mVertexParameters), 0,
         &::GetMetaClassDescription<DCArray<ParameterLocation>>},
        {"mFragmentParameters", MetaMemberOffset(&Pass::mFragmentParameters), 0,
         &::GetMetaClassDescription<DCArray<ParameterLocation>>},
        {"mFragmentParameterOffsets", MetaMemberOffset(&Pass::mFragmentParameterOffsets), 0,
         &::GetMetaClassDescription<DCArray<ParameterOffsets>>},
        {"mStateBlock", MetaMemberOffset(&Pass::mStateBlock), 0, &::GetMetaClassDescription<Z6RenderStateBlock>},
        {"mStateMask", MetaMemberOffset(&Pass::mStateMask), 0, &::GetMetaClassDescription<Z6RenderStateBlock>},
        {"mParameters", MetaMemberOffset(&Pass::mParameters), 0, &::GetMetaClassDescription<Z6EffectParameters>},
        {"mFragmentOffsets", MetaMemberOffset(&Pass::mFragmentOffsets), 0,
         &::GetMetaClassDescription<DArray<unsigned int>>},
        {"mNeededInterface", MetaMemberOffset(&Pass::mNeededInterface), 0, &::GetMetaClassDescription<unsigned int>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // A pass holds program buffers and arrays and takes the general lifecycle table, where the
    // small records below take the plain one.
    d->mLifecycle = &MetaLifecycle<Pass>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* Z6EffectBinaryDataCg::ParameterLocation::DescribeMetaClass(MetaClassDescription* d)
{
    // Both rows are int, so a name paired with the wrong offset would still compile and exchange
    // the two values.
    const MetaMemberRow members[] = {
        {"mParameter", MetaMemberOffset(&ParameterLocation::mParameter), 0, &::GetMetaClassDescription<int>},
        {"mLocation", MetaMemberOffset(&ParameterLocation::mLocation), 0, &::GetMetaClassDescription<int>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecyclePlain<ParameterLocation>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* Z6EffectBinaryDataCg::ParameterOffsets::DescribeMetaClass(MetaClassDescription* d)
{
    // Four int rows of equal size: nothing but the name and offset in a row ties a stored value to
    // its member, so the two must be changed together.
    const MetaMemberRow members[] = {
        {"mParameter", MetaMemberOffset(&ParameterOffsets::mParameter), 0, &::GetMetaClassDescription<int>},
        {"mArrayIndex", MetaMemberOffset(&ParameterOffsets::mArrayIndex), 0, &::GetMetaClassDescription<int>},
        {"mOffsetCount", MetaMemberOffset(&ParameterOffsets::mOffsetCount), 0, &::GetMetaClassDescription<int>},
        {"mFirstOffset", MetaMemberOffset(&ParameterOffsets::mFirstOffset), 0, &::GetMetaClassDescription<int>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecyclePlain<ParameterOffsets>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* Z6EffectBinaryDataCg::SamplerState::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mParameter", MetaMemberOffset(&SamplerState::mParameter), 0, &::GetMetaClassDescription<int>},
        {"mStateBlock", MetaMemberOffset(&SamplerState::mStateBlock), 0,
         &::GetMetaClassDescription<Z6SamplerStateBlock>},
        {"mStateMask", MetaMemberOffset(&SamplerState::mStateMask), 0, &::GetMetaClassDescription<Z6SamplerStateBlock>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // The plain table would leave out the engine's default blocks, so this record uses its own New
    // and Construct.
    d->mLifecycle = &SamplerStateLifecycle::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* Z6VertexDeclaration::DescribeMetaClass(MetaClassDescription* d)
{
    // One member needs no row table, so its description is a single static. It has to be static
    // because the class description refers to it after this call.
    static MetaMemberDescription sStreamFlags;
    d->mLifecycle = &MetaLifecyclePlain<Z6VertexDeclaration>::kTable;
    // mStreamFlags is the one member described, so anything else the declaration holds stays out
    // of the stored form and its fingerprint.
    d->AddMember(&sStreamFlags, "mStreamFlags", MetaMemberOffset(&Z6VertexDeclaration::mStreamFlags), 0,
                 &GetMetaClassDescription<unsigned int>);
    return d;
}

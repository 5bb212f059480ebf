// The walk boxes and their records as reflection sees them, members in stored
// order. The records have no operations of their own: each is stored by the
// default member-wise serialization.
#include <cstring>
#include <iterator>

#include "meta/ContainerDescriptions.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "navigation/walkboxes/WalkBoxes.h"

namespace {

// The quads' member carries this flag; nothing gives it a meaning.
constexpr uint32_t kQuadsMemberFlag = 0x20;

} // namespace

// Fills the description it is handed and returns the same pointer, as do the other describers
// here. mEdgeFlags, which the path search tests for a neighbour, has no row, so member-wise
// storage passes it over.
MetaClassDescription* WalkBoxes::Edge::DescribeMetaClass(MetaClassDescription* d)
{
    // The leading flag word is not a member.
    const MetaMemberRow members[] = {
        {"mV1", MetaMemberOffset(&Edge::mV1), 0, &GetMetaClassDescription<int>},
        {"mV2", MetaMemberOffset(&Edge::mV2), 0, &GetMetaClassDescription<int>},
        {"mEdgeDest", MetaMemberOffset(&Edge::mEdgeDest), 0, &GetMetaClassDescription<int>},
        {"mEdgeDestEdge", MetaMemberOffset(&Edge::mEdgeDestEdge), 0, &GetMetaClassDescription<int>},
        {"mEdgeDir", MetaMemberOffset(&Edge::mEdgeDir), 0, &GetMetaClassDescription<int>},
        {"mMaxRadius", MetaMemberOffset(&Edge::mMaxRadius), 0, &GetMetaClassDescription<float>},
    };
    // Static, so the member descriptions outlive the call, while the rows are a local table.
    // Sizing by std::size(members) gives one slot per row, six here, and stays right when a row is
    // added.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecyclePlain<Edge>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// The three-element arrays run in step: edge k goes from mVerts[k] to mVerts[(k + 1) % 3] and
// mEdgeInfo[k] belongs to it, so their elements must keep their order.
MetaClassDescription* WalkBoxes::Tri::DescribeMetaClass(MetaClassDescription* d)
{
    // mFlags is one member, bits and all: eTriDisabled and the search's own eTriClosed both sit in
    // it. mNormal is an index into mNormals, and a value out of range means the triangle has no
    // normal.
    const MetaMemberRow members[] = {
        {"mFlags", MetaMemberOffset(&Tri::mFlags), 0, &GetMetaClassDescription<Flags>},
        {"mNormal", MetaMemberOffset(&Tri::mNormal), 0, &GetMetaClassDescription<int>},
        {"mQuadBuddy", MetaMemberOffset(&Tri::mQuadBuddy), 0, &GetMetaClassDescription<int>},
        {"mMaxRadius", MetaMemberOffset(&Tri::mMaxRadius), 0, &GetMetaClassDescription<float>},
        {"mVerts", MetaMemberOffset(&Tri::mVerts), 0, &GetMetaClassDescription<SArray<int32_t, 3>>},
        {"mEdgeInfo", MetaMemberOffset(&Tri::mEdgeInfo), 0, &GetMetaClassDescription<SArray<Edge, 3>>},
        {"mVertOffsets", MetaMemberOffset(&Tri::mVertOffsets), 0, &GetMetaClassDescription<SArray<int32_t, 3>>},
        {"mVertScales", MetaMemberOffset(&Tri::mVertScales), 0, &GetMetaClassDescription<SArray<float, 3>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecyclePlain<Tri>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// Triangles refer to vertices by index in WalkBoxes::mVerts, so a record's place in that array
// identifies it.
MetaClassDescription* WalkBoxes::Vert::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mFlags", MetaMemberOffset(&Vert::mFlags), 0, &GetMetaClassDescription<Flags>},
        {"mPos", MetaMemberOffset(&Vert::mPos), 0, &GetMetaClassDescription<Vector3>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecyclePlain<Vert>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

namespace {

// Made through its description a quad holds four zero words, as the other
// four-word records do; the engine's own quads start with no vertices (-1).
void* NewZeroQuad()
{
    // A failed allocation is passed on as null, since memset on null is undefined.
    void* memory = Heap::Alloc(sizeof(WalkBoxes::Quad));
    if (memory)
        std::memset(memory, 0, sizeof(WalkBoxes::Quad));
    return memory;
}

void ConstructZeroQuad(void* address)
{
    if (address)
        std::memset(address, 0, sizeof(WalkBoxes::Quad));
}

// The slots are positional. Only creation and in-place construction are the quad's own; copying
// and destruction come from the plain lifecycle. Memory from NewZeroQuad is released through
// MetaLifecyclePlainDelete, so the two must agree on the heap.
constexpr MetaLifecycleTable kZeroQuadLifecycle = {&NewZeroQuad,
                                                   &MetaLifecyclePlainDelete,
                                                   &ConstructZeroQuad,
                                                   &MetaLifecyclePlain<WalkBoxes::Quad>::CopyConstruct,
                                                   &MetaLifecyclePlain<WalkBoxes::Quad>::Destroy,
                                                   nullptr};

} // namespace

MetaClassDescription* WalkBoxes::Quad::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sVerts;
    d->mLifecycle = &kZeroQuadLifecycle;
    d->AddMember(&sVerts, "mVerts", MetaMemberOffset(&Quad::mVerts), 0, &GetMetaClassDescription<SArray<int32_t, 4>>);
    return d;
}

MetaClassDescription* WalkBoxes::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mName", MetaMemberOffset(&WalkBoxes::mName), 0, &GetMetaClassDescription<String>},
        {"mTris", MetaMemberOffset(&WalkBoxes::mTris), 0, &GetMetaClassDescription<DCArray<Tri>>},
        {"mVerts", MetaMemberOffset(&WalkBoxes::mVerts), 0, &GetMetaClassDescription<DCArray<Vert>>},
        {"mNormals", MetaMemberOffset(&WalkBoxes::mNormals), 0, &GetMetaClassDescription<DCArray<Vector3>>},
        {"mQuads", MetaMemberOffset(&WalkBoxes::mQuads), kQuadsMemberFlag, &GetMetaClassDescription<DCArray<Quad>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // Each installed operation gets a static slot of its own; a third operation needs this array
    // enlarged, since nothing ties its size to the calls below.
    static MetaOperationDescription sOperations[2];
    d->mExtension = "wbox";
    // The object holds a String and arrays, so it takes MetaLifecycle rather than the
    // MetaLifecyclePlain of the records.
    d->mLifecycle = &MetaLifecycle<WalkBoxes>::kTable;
    d->AddMembers(sMembers, members);
    // Unlike the records, the whole object is serialized through its own function.
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpSetObjectName, &MetaOperation_SetObjectName);
    return d;
}

/*
 * Checks the meta descriptions of the walk box types by working through the descriptions
 * themselves. One test creates and copies objects with the lifecycle functions and compares the
 * results with known defaults and sources. The other walks the member lists and checks type names,
 * flags and registered operations. The expected names are written out by hand, in order, so a
 * member added, renamed or moved in a description has to be changed here too.
 */
#include <cstring>
#include <string>
#include <vector>

#include "meta/ContainerDescriptions.h"
#include "meta/MetaOperationId.h"
#include "resource/Handle.h"
#include "WalkBoxesTestSupport.h"

namespace walkboxes_test {
namespace {

// Follows the mNext links from mFirstMember, so the names keep the order of the list; a
// description without members gives an empty vector.
std::vector<std::string> MemberNames(MetaClassDescription* d)
{
    std::vector<std::string> names;
    for (MetaMemberDescription* m = d->mFirstMember; m; m = m->mNext)
        names.push_back(m->mName);
    return names;
}

// New, Construct and CopyConstruct through the description.
template <class T, class Check>
void ExpectDescribedCopies(const T& source, Check check)
{
    MetaClassDescription* d = GetMetaClassDescription<T>();
    T* made = static_cast<T*>(d->mLifecycle->New());
    check(*made);
    alignas(T) unsigned char place[sizeof(T)];
    // With every byte set to 0xCD first, a field that Construct leaves unwritten shows up as
    // garbage instead of passing as a lucky zero.
    std::memset(place, 0xCD, sizeof(place));
    d->mLifecycle->Construct(place);
    check(*reinterpret_cast<T*>(place));
    // This builds over a live object without a Destroy before it, which suits only records that
    // own no memory. The memcmp after it compares every byte, so T must have no padding either.
    d->mLifecycle->CopyConstruct(made, &source);
    EXPECT_EQ(std::memcmp(made, &source, sizeof(T)), 0);
    d->mLifecycle->Delete(made);
}

TEST_F(WalkBoxesTest, RecordsStartDefinedAndCopyWhole)
{
    ExpectDescribedCopies(WalkBoxes::Vert{Flags(5), Vector3(1, 2, 3)}, [](const WalkBoxes::Vert& v) {
        EXPECT_EQ(v.mFlags.mFlags, 0u);
        EXPECT_EQ(v.mPos, Vector3(0, 0, 0));
    });
    const auto defaultEdge = [](const WalkBoxes::Edge& e) {
        EXPECT_EQ(e.mEdgeFlags, 0u);
        EXPECT_EQ(e.mEdgeDest, -1);
        EXPECT_EQ(e.mEdgeDestEdge, -1);
        EXPECT_EQ(e.mEdgeDir, -1);
        EXPECT_EQ(e.mMaxRadius, 0.0f);
    };
    ExpectDescribedCopies(WalkBoxes::Edge{2, 1, 2, 3, 1, 7, 0.5f}, defaultEdge);

    // Flags, normal, buddy, radius, offsets, scales and the last edge get values unlike their
    // defaults, so a copy that left a default in place would fail the memcmp.
    WalkBoxes::Tri full;
    full.mFlags.mFlags = 0x21;
    full.mNormal = 4;
    full.mQuadBuddy = 9;
    full.mMaxRadius = 3.0f;
    full.mVerts = {{1, 2, 3}};
    full.mEdgeInfo[2] = WalkBoxes::Edge{2, 3, 1, 0, 1, 5, 2.5f};
    full.mVertOffsets = {{6, 7, 8}};
    full.mVertScales = {{1.5f, 2.5f, 3.5f}};
    ExpectDescribedCopies(full, [&](const WalkBoxes::Tri& t) {
        EXPECT_EQ(t.mFlags.mFlags, 0u);
        EXPECT_EQ(t.mNormal, -1);
        EXPECT_EQ(t.mQuadBuddy, -1);
        EXPECT_EQ(t.mMaxRadius, 0.0f);
        for (const WalkBoxes::Edge& e : t.mEdgeInfo)
            defaultEdge(e);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t.mVertScales[k], 0.0f);
            EXPECT_EQ(t.mVertOffsets[k], 0);
        }
    });
    ExpectDescribedCopies(full.mEdgeInfo, [&](const SArray<WalkBoxes::Edge, 3>& a) {
        for (const WalkBoxes::Edge& e : a)
            defaultEdge(e);
    });

    // The walk boxes themselves: empty, and copied array by array.
    MetaClassDescription* d = GetMetaClassDescription<WalkBoxes>();
    auto* made = static_cast<WalkBoxes*>(d->mLifecycle->New());
    EXPECT_TRUE(made->mName.empty());
    EXPECT_EQ(made->mTris.GetSize() + made->mVerts.GetSize() + made->mNormals.GetSize() + made->mQuads.GetSize(), 0);
    WalkBoxes square;
    FromText(std::string("name s\n") + kSquare + "quad 0 1 3 2\n", square);
    // Walk boxes own a string and arrays, so the old object is ended before another is built in
    // the same storage. Delete later ends the copy and releases what New gave.
    d->mLifecycle->Destroy(made);
    d->mLifecycle->CopyConstruct(made, &square);
    EXPECT_EQ(made->mName, String("s"));
    EXPECT_EQ(made->mTris.GetSize(), 2);
    EXPECT_EQ(made->mNormals.GetSize(), square.mNormals.GetSize());
    EXPECT_EQ(made->mQuads.GetSize(), 1);
    // Reads a link inside a nested record, to show that the copy reaches below the array sizes.
    EXPECT_EQ(made->mTris[0].mEdgeInfo[2].mEdgeDest, 1);
    d->mLifecycle->Delete(made);
}

TEST_F(WalkBoxesTest, DescriptionsListTheStoredMembersInOrder)
{
    // Edge also has mEdgeFlags, which has no entry in its description and so is missing from this
    // list.
    EXPECT_EQ(MemberNames(GetMetaClassDescription<WalkBoxes::Edge>()),
              (std::vector<std::string>{"mV1", "mV2", "mEdgeDest", "mEdgeDestEdge", "mEdgeDir", "mMaxRadius"}));
    EXPECT_EQ(MemberNames(GetMetaClassDescription<WalkBoxes::Tri>()),
              (std::vector<std::string>{"mFlags", "mNormal", "mQuadBuddy", "mMaxRadius", "mVerts", "mEdgeInfo",
                                        "mVertOffsets", "mVertScales"}));
    EXPECT_EQ(MemberNames(GetMetaClassDescription<WalkBoxes::Vert>()), (std::vector<std::string>{"mFlags", "mPos"}));
    EXPECT_EQ(MemberNames(GetMetaClassDescription<WalkBoxes::Quad>()), (std::vector<std::string>{"mVerts"}));
    MetaClassDescription* boxes = GetMetaClassDescription<WalkBoxes>();
    EXPECT_EQ(MemberNames(boxes), (std::vector<std::string>{"mName", "mTris", "mVerts", "mNormals", "mQuads"}));
    EXPECT_STREQ(boxes->mExtension, "wbox");
    // Four steps from mName, over mTris, mVerts and mNormals, lead to mQuads.
    EXPECT_EQ(boxes->mFirstMember->mNext->mNext->mNext->mNext->mFlags & 0x20u, 0x20u);
    EXPECT_EQ(GetMetaClassDescription<DCArray<WalkBoxes::Tri>>()->GetTypeName(), String("DCArray<WalkBoxes::Tri>"));
    using Edges = SArray<WalkBoxes::Edge, 3>;
    EXPECT_EQ(GetMetaClassDescription<Edges>()->GetTypeName(), String("SArray<WalkBoxes::Edge,3>"));
    // The ".wbox" extension finds the type, and its handle can be mixed and
    // computed like every resource handle.
    MetaClassDescription* handle = GetMetaClassDescription<Handle<WalkBoxes>>();
    EXPECT_EQ(handle->GetTypeName(), String("Handle<WalkBoxes>"));
    EXPECT_NE(handle->mFlags & eMetaClass_Handle, 0u);
    EXPECT_NE(handle->GetOperation(eMetaOpCreateComputedValue), nullptr);
    EXPECT_NE(handle->GetOperation(eMetaOpCreateAnimationMixer), nullptr);
    EXPECT_EQ(boxes->GetOperation(eMetaOpSetObjectName) != nullptr, true);
    WalkBoxes named;
    String name("street.wbox");
    // The operation takes the object, its description, an unused null and a pointer to the name.
    // The name is kept whole, extension included.
    EXPECT_EQ(boxes->GetOperation(eMetaOpSetObjectName)(&named, boxes, nullptr, &name), eMetaOp_Succeed);
    EXPECT_EQ(named.mName, name);
}

} // namespace
} // namespace walkboxes_test

/*
 * Writes mesh records to memory through their class descriptions, checks the exact byte counts and
 * reads them back. The sizes pin the stored form: a changed field, count or block shows up as a
 * different total, even where writer and reader still agree with each other. Further tests compare
 * the reflected container names and operations with fixed lists, and run the blend mode's text and
 * integer conversions along with the console lines they print.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/mesh/BlendMode.h"
#include "renderobjects/tests/mesh/MeshTestSupport.h"
#include "support/ConsoleCapture.h"

namespace {

using mesh_test::MeshTest;
using velmora_test::ConsoleLine;

class D3DMeshRecordsTest : public MeshTest {
protected:
    // Serializes one record into a fresh memory stream. A failed operation is reported with
    // EXPECT, as ASSERT cannot be used in a function that returns a value, so the bytes gathered
    // so far still go back to the caller.
    template <class T>
    static std::vector<uint8_t> Write(T& record)
    {
        MetaStreamMemory out;
        EXPECT_NE(PerformMetaOperation(&record, GetMetaClassDescription<T>(), nullptr, eMetaOpSerialize,
                                       &::MetaOperation_Serialize, &out),
                  eMetaOp_Fail);
        return out.GetBytes();
    }
    // True only if the operation did not fail, the stream reports no failure and no byte is left
    // over. The last condition catches a reader that takes fewer bytes than the writer gave, which
    // would otherwise pass unnoticed.
    template <class T>
    static bool Read(T& record, const std::vector<uint8_t>& bytes)
    {
        MetaStreamMemory in(bytes.data(), bytes.size());
        return PerformMetaOperation(&record, GetMetaClassDescription<T>(), nullptr, eMetaOpSerialize,
                                    &::MetaOperation_Serialize, &in) != eMetaOp_Fail &&
               !in.HasFailed() && in.GetRemaining() == 0;
    }

    static std::vector<std::string> MemberNames(MetaClassDescription* d)
    {
        std::vector<std::string> names;
        for (MetaMemberDescription* m = d->mFirstMember; m; m = m->mNext)
            names.push_back(m->mName);
        return names;
    }
    static std::vector<int> OperationIds(MetaClassDescription* d)
    {
        std::vector<int> ids;
        for (MetaOperationDescription* op = d->mFirstOperation; op; op = op->mNext)
            ids.push_back(op->mId);
        // The linked list gives no order worth relying on, so the ids are sorted; the expected
        // lists must therefore be written in ascending id order.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(D3DMeshRecordsTest, SkeletonIndicesAreNeverStored)
{
    D3DMesh::BoneEntry bone;
    bone.mBoneName = Symbol("hip");
    bone.mTextureIndex = 4;
    bone.mSkeletonIndex = 9;
    const std::vector<uint8_t> boneBytes = Write(bone);
    // 16 bytes in all: 12 for the name and 4 for the texture index. A stored skeleton index would
    // add 4 more.
    EXPECT_EQ(boneBytes.size(), 12u + 4u); // a Symbol is its CRC and an empty debug string
    D3DMesh::BoneEntry boneRead;
    ASSERT_TRUE(Read(boneRead, boneBytes));
    EXPECT_EQ(boneRead.mBoneName, Symbol("hip"));
    EXPECT_EQ(boneRead.mTextureIndex, 4u);
    EXPECT_EQ(boneRead.mSkeletonIndex, 0u);
    // The skeleton index is still a described member; it is only left out of the stream.
    EXPECT_EQ(MemberNames(GetMetaClassDescription<D3DMesh::BoneEntry>()),
              (std::vector<std::string>{"mBoneName", "mTextureIndex", "mSkeletonIndex"}));

    D3DMesh::PaletteEntry entry;
    entry.mBoneName = Symbol("knee");
    entry.mSkeletonIndex = 3;
    const std::vector<uint8_t> entryBytes = Write(entry);
    EXPECT_EQ(entryBytes.size(), 12u);
    D3DMesh::PaletteEntry entryRead;
    // Neither the default nor the 3 that was written from, so a reset and a stored value would
    // both be noticed.
    entryRead.mSkeletonIndex = 5;
    ASSERT_TRUE(Read(entryRead, entryBytes));
    EXPECT_EQ(entryRead.mBoneName, Symbol("knee"));
    EXPECT_EQ(entryRead.mSkeletonIndex, 5) << "a read leaves what is not stored";
}

TEST_F(D3DMeshRecordsTest, ATextureReadGetsTheNameKeyWithoutItsExtension)
{
    // The base name symbol is not set here. After the read it has to be derived from the handle's
    // name, "rock.d3dtx" giving "rock".
    D3DMesh::Texture texture;
    texture.mName = Handle<Z6Texture>("rock.d3dtx");
    texture.mMaxObjAreaPerUVArea = 2.5f;
    texture.mbHasLightmap = true;
    const std::vector<uint8_t> bytes = Write(texture);
    // Handle block (size, name), box, sphere block, a float and two bools.
    EXPECT_EQ(bytes.size(), (4u + 4u + 10u) + 24u + 20u + 4u + 2u);
    D3DMesh::Texture read;
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_EQ(read.mBaseNameSymbol, Symbol("rock"));
    EXPECT_EQ(read.MakeKey("Alpha"), Symbol("rock - Alpha"));
    EXPECT_EQ(read.mMaxObjAreaPerUVArea, 2.5f);
    EXPECT_TRUE(read.mbHasLightmap);
    EXPECT_FALSE(read.mbHasNonLightmap);
    EXPECT_EQ(D3DMesh::Texture().mMaxObjAreaPerUVArea, -1.0f);

    // The keys of each kind carry their start values under that name.
    PropertySet diffuse;
    read.CreateProperties(diffuse, 0);
    BlendMode mode;
    ASSERT_TRUE(diffuse.GetKeyValue<BlendMode>(Symbol("rock - Alpha Mode"), mode, 1));
    EXPECT_EQ(mode.mVal, -1);
    // Reused for several keys; each expected value differs from the one before (0, then 1, -1 and
    // 1 again), so a lookup that left it alone would fail.
    float value = 0.0f;
    ASSERT_TRUE(diffuse.GetKeyValue<float>(Symbol("rock - Scale V"), value, 1));
    EXPECT_EQ(value, 1.0f);
    ASSERT_TRUE(diffuse.GetKeyValue<float>(Symbol("rock - Alpha Ref"), value, 1));
    EXPECT_EQ(value, -1.0f);
    Color colour;
    ASSERT_TRUE(diffuse.GetKeyValue<Color>(Symbol("rock - Light Color Diffuse"), colour, 1));
    EXPECT_EQ(colour, Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Begins with a name of its own, so the null record afterwards shows that the stored, empty
    // handle replaced it.
    Handle<Z6Texture> handle("other.d3dtx");
    ASSERT_TRUE(diffuse.GetKeyValue<Handle<Z6Texture>>(Symbol("rock - Texture"), handle, 1));
    EXPECT_EQ(handle.GetHandleObjectInfo(), nullptr);
    PropertySet bump;
    read.CreateProperties(bump, 2);
    ASSERT_TRUE(bump.GetKeyValue<float>(Symbol("rock - Bump Scale"), value, 1));
    EXPECT_EQ(value, 1.0f);
    // Kind 2 has its own short list of keys and gets none of the alpha settings of kind 0.
    EXPECT_FALSE(bump.ExistKey(Symbol("rock - Alpha"), false));
}

TEST_F(D3DMeshRecordsTest, RecordsStoreTheirContainersInTheirOwnForms)
{
    D3DMesh::SkinningEntry skin;
    skin.mNumVerts = 1;
    skin.mBoneIndex[2] = 7;
    // Three words, then a block of three 2-byte indices without a count.
    EXPECT_EQ(Write(skin).size(), 12u + 4u + 6u);

    D3DMesh::AnimatedVertexSubGroupEntry sub;
    sub.mName = Symbol("lip");
    sub.mResourceGroupMembership[Symbol("face")] = 0.5f;
    sub.mVertexIndices.Add(3);
    sub.mVertexIndices.Add(4);
    const std::vector<uint8_t> subBytes = Write(sub);
    // 60 bytes: the name takes 12; the map takes 24, being a block size, a count and one pair of a
    // 12-byte Symbol and a 4-byte float; the two indices take 16, being a block size, a count and
    // 4 bytes each; the remaining fields take 8.
    EXPECT_EQ(subBytes.size(), 12u + (4u + 4u + 16u) + (4u + 4u + 8u) + 8u);
    D3DMesh::AnimatedVertexSubGroupEntry subRead;
    ASSERT_TRUE(Read(subRead, subBytes));
    EXPECT_EQ(subRead.mVertexIndices.GetSize(), 2);
    EXPECT_EQ(subRead.mVertexIndices[1], 4);
    // Never set above, so it makes the round trip with its default.
    EXPECT_EQ(subRead.mVertexOffset, -1);

    D3DMesh::AnimatedVertexGroupEntry group;
    group.mName = Symbol("mouth");
    group.mSubEntries[Symbol("lip")] = sub;
    const std::vector<uint8_t> groupBytes = Write(group);
    // The nested record takes the same 60 bytes as when written alone. With its 12-byte key and
    // the block's two words the map is 80 bytes, and the whole group 12 + 80 + 4 = 96.
    EXPECT_EQ(groupBytes.size(), 12u + (4u + 4u + 12u + subBytes.size()) + 4u);
    D3DMesh::AnimatedVertexGroupEntry groupRead;
    ASSERT_TRUE(Read(groupRead, groupBytes));
    ASSERT_EQ(groupRead.mSubEntries.size(), 1u);
    EXPECT_EQ(groupRead.mSubEntries[Symbol("lip")].mResourceGroupMembership[Symbol("face")], 0.5f);

    // An empty map or array is a count of 0 and nothing else.
    D3DMesh::VertexAnimation animation;
    // 28 bytes: the name, one empty container of a block size and a count, and 8 bytes of other
    // fields.
    EXPECT_EQ(Write(animation).size(), 12u + (4u + 4u) + 8u);
}

TEST_F(D3DMeshRecordsTest, TheMeshContainersAreReflectedWithTheirOperations)
{
    struct Case {
        MetaClassDescription* mDescription;
        const char* mName;
        std::vector<int> mOperations;
    };
    // Listed in ascending id order to match what OperationIds returns.
    const std::vector<int> array = {eMetaOpEquivalence, eMetaOpFromString, eMetaOpObjectState, eMetaOpSerialize,
                                    eMetaOpToString};
    // Maps have no text conversions, unlike the dynamic arrays above.
    const std::vector<int> map = {eMetaOpEquivalence, eMetaOpObjectState, eMetaOpSerialize};
    // Names are compared as whole strings: a map's includes its comparator, and uint16_t appears
    // as "unsigned short". The DArray and SArray rows carry their own shorter operation lists.
    const Case cases[] = {
        {GetMetaClassDescription<DCArray<D3DMesh::TriangleSet>>(), "DCArray<D3DMesh::TriangleSet>", array},
        {GetMetaClassDescription<DCArray<D3DMesh::Texture>>(), "DCArray<D3DMesh::Texture>", array},
        {GetMetaClassDescription<DCArray<D3DMesh::VertexAnimation>>(), "DCArray<D3DMesh::VertexAnimation>", array},
        {GetMetaClassDescription<DCArray<DCArray<D3DMesh::PaletteEntry>>>(), "DCArray<DCArray<D3DMesh::PaletteEntry>>",
         array},
        {GetMetaClassDescription<DCArray<D3DMesh::PaletteEntry>>(), "DCArray<D3DMesh::PaletteEntry>", array},
        {GetMetaClassDescription<DCArray<D3DMesh::SkinningEntry>>(), "DCArray<D3DMesh::SkinningEntry>", array},
        {GetMetaClassDescription<DCArray<D3DMesh::BoneEntry>>(), "DCArray<D3DMesh::BoneEntry>", array},
        {GetMetaClassDescription<DCArray<D3DMesh::AnimatedVertexEntry>>(), "DCArray<D3DMesh::AnimatedVertexEntry>",
         array},
        {GetMetaClassDescription<DCArray<uint16_t>>(), "DCArray<unsigned short>", array},
        {GetMetaClassDescription<Map<Symbol, D3DMesh::AnimatedVertexGroupEntry>>(),
         "Map<Symbol,D3DMesh::AnimatedVertexGroupEntry,less<Symbol>>", map},
        {GetMetaClassDescription<Map<Symbol, D3DMesh::AnimatedVertexSubGroupEntry>>(),
         "Map<Symbol,D3DMesh::AnimatedVertexSubGroupEntry,less<Symbol>>", map},
        {GetMetaClassDescription<Map<Symbol, float>>(), "Map<Symbol,float,less<Symbol>>", map},
        {GetMetaClassDescription<DArray<int>>(), "DArray<int>", {eMetaOpObjectState, eMetaOpSerialize}},
        {GetMetaClassDescription<SArray<uint16_t, 3>>(), "SArray<unsigned short,3>", {eMetaOpSerialize}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        EXPECT_STREQ(c.mDescription->mTypeName, c.mName);
        // Compares the full list, so an operation too many fails just as a missing one does.
        EXPECT_EQ(OperationIds(c.mDescription), c.mOperations);
    }
}

TEST(BlendModeTest, TextConversionsAndTheirLines)
{
    velmora_test::ConsoleCapture capture;
    // The user data depends on the operation: a String to read from or write into for the text
    // conversions, a ConvertFromInfo for the conversion from another type.
    auto run = [](BlendMode& mode, int id, void* userData) {
        return PerformMetaOperation(&mode, GetMetaClassDescription<BlendMode>(), nullptr, id, nullptr, userData);
    };
    struct FromCase {
        const char* mText;
        int32_t mValue; // starting from 5
        // Null means the conversion must succeed silently; otherwise it must fail and print
        // exactly this one line.
        const char* mLine;
    };
    // The match is exact: "alpha" fails on its case and "Alpha " on its trailing blank. Both
    // failures leave the mode at the 5 it started with.
    const FromCase fromText[] = {
        {"Alpha", 1, nullptr},
        {"Default", -1, nullptr},
        {"Inverse Alpha Test", 4, nullptr},
        {"Alpha Subtract", 9, nullptr},
        {"alpha", 5, "MetaOperation_FromString: BlendMode - Enum value \"alpha\" not found!"},
        {"Alpha ", 5, "MetaOperation_FromString: BlendMode - Enum value \"Alpha \" not found!"},
    };
    for (const FromCase& c : fromText) {
        // Lines from the previous case would otherwise be counted against this one.
        capture.Clear();
        BlendMode mode;
        mode.mVal = 5;
        String text(c.mText);
        EXPECT_EQ(run(mode, eMetaOpFromString, &text), c.mLine ? eMetaOp_Fail : eMetaOp_Succeed) << c.mText;
        EXPECT_EQ(mode.mVal, c.mValue) << c.mText;
        if (c.mLine)
            EXPECT_EQ(capture.Lines(), (std::vector<ConsoleLine>{{0, "", c.mLine}})) << c.mText;
        else
            EXPECT_TRUE(capture.Lines().empty()) << c.mText;
    }

    struct ToCase {
        int32_t mValue;
        const char* mText;
        const char* mLine;
    };
    // 10 and -2 lie one step outside 9 and -1, the highest and lowest values that these tables
    // give a text for. A value without a text must leave the caller's string untouched.
    const ToCase toText[] = {
        {-1, "Default", nullptr},
        {0, "Normal", nullptr},
        {2, "Alpha Alpha Test", nullptr},
        {7, "Inverse Multiply", nullptr},
        {10, "unchanged", "MetaOperation_Totring: BlendMode - Value \"10\" not found!"},
        {-2, "unchanged", "MetaOperation_Totring: BlendMode - Value \"-2\" not found!"},
    };
    for (const ToCase& c : toText) {
        capture.Clear();
        BlendMode mode;
        mode.mVal = c.mValue;
        String text("unchanged");
        EXPECT_EQ(run(mode, eMetaOpToString, &text), c.mLine ? eMetaOp_Fail : eMetaOp_Succeed) << c.mValue;
        EXPECT_STREQ(text.c_str(), c.mText);
        if (c.mLine)
            EXPECT_EQ(capture.Lines(), (std::vector<ConsoleLine>{{0, "", c.mLine}})) << c.mValue;
        else
            EXPECT_TRUE(capture.Lines().empty()) << c.mValue;
    }

    // ConvertFrom takes a plain integer.
    const int from = 6;
    BlendMode to;
    // Pairs the address of the source with the description of its type. The two must agree, since
    // the pointer alone does not tell what it points to.
    ConvertFromInfo info{&from, GetMetaClassDescription<int>()};
    EXPECT_EQ(run(to, eMetaOpConvertFrom, &info), eMetaOp_Succeed);
    EXPECT_EQ(to.mVal, 6);
}

} // namespace

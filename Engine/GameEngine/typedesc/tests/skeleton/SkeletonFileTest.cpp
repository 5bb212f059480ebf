/*
 * Takes skeletons from a short text form through serialization and back, and checks both the
 * loaded values and the exact bytes. WriteEntry spells out the stored layout by hand,
 * independently of the descriptions, and two tests build their byte images from it. The round trip
 * goes through a file and the resource cache, while the layout and damage tests work on payloads
 * in memory. The last test covers the text parser that the others rely on for their input.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "core/memory/Heap.h"
#include "resource/Handle.h"
#include "SkeletonTestSupport.h"

namespace skeleton_test {
namespace {

using velmora_test::ConsoleLine;

// Compared without a tolerance, so the default limits must be exactly this float.
constexpr float kPi = 3.14159265358979f;

// A root and a hinged child; the root belongs to no resource group.
const char* const kArm = "joint root\n"
                         "pos 0 1 0\n"
                         "rest 0 0 0 1 0 1 0\n"
                         "joint elbow root\n"
                         "pos 0 0.5 0\n"
                         "rot 0 0 0.5 0.75\n"
                         "rest 0 0 0.5 0.75 0 1.5 0\n"
                         "globalscale 2 2 2\n"
                         "localscale 1 3 1\n"
                         "animscale 1 2 1\n"
                         "group body 0.5\n"
                         "group arms 1\n"
                         "hinge 1 0 0\n"
                         "range 0 0.25 -1.5\n"
                         "flags 0x200\n";

// The stored form of one entry, member by member as the layout gives it.
void WriteEntry(ByteWriter& w, const Skeleton::Entry& e)
{
    // These fields take 28 bytes: 12 for each name, of which 8 are the key, and 4 for the index.
    // The debug string test cuts the entry at that offset. mBoneLength is skipped further on
    // because it is not serialized.
    w.Sym(e.mJointName.mCrc64).Sym(e.mParentName.mCrc64).I32(e.mParentIndex);
    w.Floats({e.mLocalPos.x, e.mLocalPos.y, e.mLocalPos.z});
    w.Floats({e.mLocalQuat.x, e.mLocalQuat.y, e.mLocalQuat.z, e.mLocalQuat.w});
    const Transform& rest = e.mRestXform;
    // The transform has a block around it, rotation before translation. The seven floats take 28
    // bytes and the size field, which counts itself, makes it 32.
    w.Begin()
        .Floats({rest.mRot.x, rest.mRot.y, rest.mRot.z, rest.mRot.w, rest.mTrans.x, rest.mTrans.y, rest.mTrans.z})
        .End();
    for (const Vector3* scale : {&e.mGlobalTranslationScale, &e.mLocalTranslationScale, &e.mAnimTranslationScale})
        w.Floats({scale->x, scale->y, scale->z});
    // The number of groups comes first, then name and weight pairs in the map's own iteration
    // order, which need not be the order of the text.
    w.Begin().U32(uint32_t(e.mResourceGroupMembership.size()));
    for (const auto& [group, weight] : e.mResourceGroupMembership)
        w.Str(std::string(group.c_str())).F32(weight);
    w.End();
    const BoneContraints& c = e.mConstraints;
    w.Begin().I32(c.mBoneType).Floats({c.mHingeAxis.x, c.mHingeAxis.y, c.mHingeAxis.z});
    // The ranges get a nested block but no count, since their number is fixed at three.
    w.Begin();
    for (const TRange<float>& range : c.mAxisRange)
        w.Floats({range.min, range.max});
    // The inner block of the ranges is closed first, then the block of the constraints.
    w.End().End();
    w.U32(e.mFlags.mFlags);
}

TEST_F(SkeletonTest, ATwoJointSkeletonLoadsThroughTheCacheWithItsMembers)
{
    Skeleton written = FromText(kArm);
    WriteFile("Arm.skl", written);

    // The handle is given only a name; the skeleton comes from the file through the cache, not
    // from the object written above.
    const Handle<Skeleton> handle(String("Arm.skl"));
    Skeleton* skeleton = handle.GetObject();
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(skeleton->mEntries.GetSize(), 2);
    // Loading does not derive anything; that takes a call to ComputeHomogeneousInfo.
    EXPECT_FALSE(skeleton->mbHomogeneousInfoComputed);

    const Skeleton::Entry& root = skeleton->mEntries[0];
    EXPECT_EQ(root.mJointName, Symbol("root"));
    EXPECT_EQ(root.mParentName, Symbol());
    EXPECT_EQ(root.mParentIndex, -1);
    EXPECT_EQ(root.mBoneLength, 1.0f);
    EXPECT_EQ(root.mLocalPos.y, 1.0f);
    EXPECT_EQ(root.mLocalQuat.w, 1.0f);
    EXPECT_EQ(root.mRestXform.mTrans.y, 1.0f);
    EXPECT_EQ(root.mAnimTranslationScale.x, 1.0f);
    EXPECT_TRUE(root.mResourceGroupMembership.empty());
    // The root has no hinge or range line, so its constraints are the defaults: a ball joint about
    // y with full ranges.
    EXPECT_EQ(root.mConstraints.mBoneType, BoneContraints::eBoneType_Ball);
    EXPECT_EQ(root.mConstraints.mHingeAxis.y, 1.0f);
    for (const TRange<float>& range : root.mConstraints.mAxisRange) {
        EXPECT_EQ(range.min, -kPi);
        EXPECT_EQ(range.max, kPi);
    }
    EXPECT_EQ(root.mFlags.mFlags, 0u);

    const Skeleton::Entry& elbow = skeleton->mEntries[1];
    EXPECT_EQ(elbow.mJointName, Symbol("elbow"));
    EXPECT_EQ(elbow.mParentName, Symbol("root"));
    // The text names the parent, and the builder has turned "root" into index 0.
    EXPECT_EQ(elbow.mParentIndex, 0);
    // The elbow lies 0.5 from its parent, yet the length reads 1. It is not stored, so a loaded
    // entry shows the default.
    EXPECT_EQ(elbow.mBoneLength, 1.0f);
    EXPECT_EQ(elbow.mLocalPos.y, 0.5f);
    EXPECT_EQ(elbow.mLocalQuat.z, 0.5f);
    // The squares of 0.5 and 0.75 add up to 0.8125, so this is no unit quaternion. The exact match
    // shows that it is stored and loaded without being normalised.
    EXPECT_EQ(elbow.mLocalQuat.w, 0.75f);
    EXPECT_EQ(elbow.mRestXform.mRot.w, 0.75f);
    EXPECT_EQ(elbow.mRestXform.mTrans.y, 1.5f);
    EXPECT_EQ(elbow.mGlobalTranslationScale.z, 2.0f);
    EXPECT_EQ(elbow.mLocalTranslationScale.y, 3.0f);
    EXPECT_EQ(elbow.mAnimTranslationScale.y, 2.0f);
    ASSERT_EQ(elbow.mResourceGroupMembership.size(), 2u);
    EXPECT_EQ(*elbow.mResourceGroupMembership.Find(String("arms")), 1.0f);
    EXPECT_EQ(*elbow.mResourceGroupMembership.Find(String("body")), 0.5f);
    EXPECT_EQ(elbow.mConstraints.mBoneType, BoneContraints::eBoneType_Hinge);
    EXPECT_EQ(elbow.mConstraints.mHingeAxis.x, 1.0f);
    // The text gives 0.25 before -1.5; the range is stored in order whichever limit comes first.
    EXPECT_EQ(elbow.mConstraints.mAxisRange[0].min, -1.5f);
    EXPECT_EQ(elbow.mConstraints.mAxisRange[0].max, 0.25f);
    EXPECT_EQ(elbow.mConstraints.mAxisRange[1].max, kPi);
    EXPECT_EQ(elbow.mFlags.mFlags, 0x200u);

    EXPECT_EQ(skeleton->FindEntry(Symbol("elbow")), 1);
    // An unknown name gives -1, which is no valid index.
    EXPECT_EQ(skeleton->FindEntry(Symbol("wrist")), -1);

    // Values never stored change nothing in a re-save.
    skeleton->mEntries[1].mBoneLength = 3.0f;
    skeleton->mEntries[1].mHomogeneousRot = Quaternion(0.0f, 1.0f, 0.0f, 0.0f);
    skeleton->mbHomogeneousInfoComputed = true;
    WriteFile("Again.skl", *skeleton);
    EXPECT_EQ(FileBytes("Again.skl"), FileBytes("Arm.skl"));
}

TEST_F(SkeletonTest, ThePayloadIsLaidOutAsStored)
{
    Skeleton arm = FromText(kArm);
    ByteWriter expected;
    // A single block holds the count and the entries, which follow one another without frames of
    // their own.
    expected.Begin().U32(2);
    WriteEntry(expected, arm.mEntries[0]);
    WriteEntry(expected, arm.mEntries[1]);
    expected.End();
    EXPECT_EQ(Payload(arm), expected.Get());

    // No joints: a block holding only the count 0.
    Skeleton empty;
    // That makes 8 bytes: a size of 8, which includes the size field itself, and the count.
    EXPECT_EQ(Payload(empty), ByteWriter().Begin().U32(0).End().Get());

    // Every type the default serialization wrote is listed with its layout
    // fingerprint; those with a serializer of their own are not.
    MetaStreamMemory out;
    Serialize(arm, out);
    std::vector<std::string> listed;
    for (const MetaVersionEntry& entry : out.GetVersionList())
        listed.push_back(MetaClassDescription::FindBySymbol(entry.mTypeSymbol)->mTypeName);
    // Sorted because the order in which the types were first met is not part of what is checked.
    std::sort(listed.begin(), listed.end());
    // Absent are the array, the map, the fixed array of ranges, String, Vector3 and Quaternion.
    EXPECT_EQ(listed, (std::vector<std::string>{"BoneContraints", "Flags", "Skeleton", "Skeleton::Entry", "Symbol",
                                                "TRange<float>", "Transform"}));
}

// A joint name stored with a debug string keeps only its key; the bytes
// after it are read as usual.
TEST_F(SkeletonTest, ASymbolReadWithADebugStringKeepsOnlyItsKey)
{
    Skeleton arm = FromText("joint root\npos 1 2 3\n");
    const Skeleton::Entry& e = arm.mEntries[0];
    ByteWriter bytes;
    bytes.Begin().U32(1);
    // The first name carries the four letters of "root" after its key, so the fields behind it lie
    // further on than in the ordinary form.
    bytes.Sym(Symbol("root").mCrc64, "root").Sym(0, "").I32(-1);
    ByteWriter rest;
    WriteEntry(rest, e);
    // What follows the two names and the index in the ordinary form.
    const Bytes& tail = rest.Get();
    Bytes payload = bytes.Get();
    // Skips the two names and the index that WriteEntry wrote, 12 + 12 + 4 bytes, because they are
    // already in the payload in their longer form.
    payload.insert(payload.end(), tail.begin() + 28, tail.end());
    const uint32_t size = uint32_t(payload.size());
    // The block opened above was never closed, since its end was not known before the tail was
    // added. Its size is therefore filled in by hand at offset 0 and counts its own four bytes.
    std::memcpy(payload.data(), &size, 4);

    Skeleton read;
    MetaStreamMemory in(payload.data(), payload.size());
    EXPECT_EQ(Serialize(read, in), eMetaOp_Succeed);
    EXPECT_FALSE(in.HasFailed());
    // Nothing may be left over: a reader that missed the debug text would be out of step for the
    // rest of the entry.
    EXPECT_EQ(in.GetRemaining(), 0u);
    ASSERT_EQ(read.mEntries.GetSize(), 1);
    EXPECT_EQ(read.mEntries[0].mJointName, Symbol("root"));
    EXPECT_EQ(read.mEntries[0].mLocalPos.z, 3.0f);
}

// A count no file of this size can hold fails the load with a line saying
// so; the array never reserves room for it.
TEST_F(SkeletonTest, ACorruptCountFailsWithALineAndNoLargeAllocation)
{
    Skeleton arm = FromText(kArm);
    Bytes payload = Payload(arm);
    const uint32_t huge = 0x7FFFFFFF;
    // The count lies at offset 4, right behind the block's size. The value is the largest positive
    // 32-bit integer, so a test for negative counts would not catch it.
    std::memcpy(payload.data() + 4, &huge, 4);

    Skeleton read;
    MetaStreamMemory in(payload.data(), payload.size());
    // Taken after the reader and the stream exist, so that the difference covers the read alone.
    const int64_t before = Heap::GetAllocatedBytes();
    EXPECT_EQ(Serialize(read, in), eMetaOp_Succeed); // the default member walk; the stream holds the failure
    EXPECT_TRUE(in.HasFailed());
    // Both real entries are read before the stream runs out at the third.
    EXPECT_EQ(read.mEntries.GetSize(), 2);
    // Room is made for no more entries than the bytes there were could hold.
    EXPECT_LE(read.mEntries.GetCapacity(), int(payload.size()));
    // Even at one byte each, the claimed elements would need 2 GiB, far above this limit.
    EXPECT_LT(Heap::GetAllocatedBytes() - before, 1024 * 1024);

    WriteRawFile("Broken.skl", payload);
    // Drops what the direct read above printed, so that only the lines of the cache's load are
    // compared.
    mCapture.Clear();
    const Handle<Skeleton> handle(String("Broken.skl"));
    EXPECT_EQ(handle.GetObject(), nullptr);
    EXPECT_TRUE(handle.HasLoadFailed());
    EXPECT_EQ(mCapture.Lines(), (std::vector<ConsoleLine>{
                                    {0, "", "DCArray<Skeleton::Entry>: stream ended after 2 of 2147483647 elements"},
                                    {1, "Cache", "Failed to load: broken.skl"},
                                }));
}

TEST_F(SkeletonTest, TheTextDescriptionRefusesWhatItCannotUse)
{
    // In order: a position before any joint, a parent that was never declared, too few and too
    // many numbers, an axis beyond 2, letters after a number, and a comma in place of the decimal
    // point. Lines are counted from 1, and the error quotes the refused line in full.
    const std::pair<const char*, const char*> cases[] = {
        {"pos 1 2 3\n", "line 1: cannot use \"pos 1 2 3\""},
        {"joint a b\n", "line 1: cannot use \"joint a b\""},
        {"joint a\npos 1 2\n", "line 2: cannot use \"pos 1 2\""},
        {"joint a\npos 1 2 3 4\n", "line 2: cannot use \"pos 1 2 3 4\""},
        {"joint a\nrange 3 0 1\n", "line 2: cannot use \"range 3 0 1\""},
        {"joint a\nflags 12z\n", "line 2: cannot use \"flags 12z\""},
        {"joint a\ngroup body 1,5\n", "line 2: cannot use \"group body 1,5\""},
    };
    for (const auto& [text, expected] : cases) {
        Skeleton skeleton;
        std::string error;
        EXPECT_FALSE(BuildSkeletonFromText(text, skeleton, error)) << text;
        EXPECT_EQ(error, expected);
    }
}

} // namespace
} // namespace skeleton_test

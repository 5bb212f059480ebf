/*
 * Checks how an Animation finds, owns, clears and hands over its values, and what its class
 * description offers. Values get into an animation by three routes: added to mValues by hand, read
 * from a payload written byte by byte, which also fills the value block and key data, or built
 * from text. CountedValue's live count shows which heap values an animation destroyed, while the
 * block and key sizes show what became of storage that came from a payload.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animation/resource/Animation.h"
#include "AnimationTestSupport.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "resource/Handle.h"
#include "resource/HandleObjectInfo.h"

namespace animation_test {
namespace {

// Counts the values alive, so a test sees which ones an animation destroys.
class CountedValue : public AnimatedValueInterface<float> {
public:
    // Shared by the whole program, so tests compare it with a count taken beforehand instead of
    // with zero.
    static inline int sAlive = 0;
    CountedValue(const char* name, int kind, uint32_t flags = 0)
    {
        ++sAlive;
        mName = Symbol(name);
        mFlags = flags;
        SetValueKind(kind);
    }
    ~CountedValue() override { --sAlive; }
};

using AnimationTest = AnimationFileTest;

// Values a test adds to an animation, kept by address for the expectations.
std::vector<AnimationValueInterfaceBase*> AddCounted(Animation& animation,
                                                     const std::vector<std::pair<const char*, int>>& values)
{
    // The values are made with flags 0, so the animation owns them. The plain addresses returned
    // here hold no reference and do not keep a value alive.
    std::vector<AnimationValueInterfaceBase*> added;
    for (const auto& [name, kind] : values) {
        added.push_back(new CountedValue(name, kind));
        animation.mValues.Add(Ptr<AnimationValueInterfaceBase>(added.back()));
    }
    return added;
}

// A null type or a kind of 0 leaves that criterion out of the search; the name must match in every
// case.
TEST_F(AnimationTest, FindValueTakesTheFirstMatchOfNameTypeAndKind)
{
    Animation animation;
    std::vector<AnimationValueInterfaceBase*> v = AddCounted(animation, {{"hip", 3}, {"fov", 5}, {"hip", 8}});
    // Shares name and kind with v[2], so only the type tells them apart. A search for "hip" of
    // kind 8 without a type still gives v[2], which was added earlier.
    auto* typed = new KeyframedValue<Vector3>;
    typed->mName = Symbol("hip");
    typed->SetValueKind(8);
    animation.mValues.Add(Ptr<AnimationValueInterfaceBase>(typed));

    // A known name is not enough: "fov" exists with kind 5, so asking for it with kind 3 gives
    // null, as does "hip" with a type that none of its values has.
    struct Case {
        const char* mName;
        MetaClassDescription* mpType;
        int mKind;
        AnimationValueInterfaceBase* mpExpected;
    } cases[] = {
        {"hip", nullptr, 0, v[0]},
        {"HIP", nullptr, 0, v[0]}, // names are Symbols: case does not matter
        {"hip", nullptr, 8, v[2]},
        {"hip", GetMetaClassDescription<Vector3>(), 0, typed},
        {"hip", GetMetaClassDescription<float>(), 8, v[2]},
        {"hip", GetMetaClassDescription<Quaternion>(), 0, nullptr},
        {"fov", nullptr, 3, nullptr},
        {"absoluteNode", nullptr, 0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(animation.FindValue(Symbol(c.mName), c.mpType, c.mKind).get(), c.mpExpected)
            << c.mName << " kind " << c.mKind;
}

TEST_F(AnimationTest, RemoveValueDestroysOnlyWhatTheAnimationOwns)
{
    const int before = CountedValue::sAlive;
    {
        Animation animation;
        std::vector<AnimationValueInterfaceBase*> v = AddCounted(animation, {{"a", 5}, {"b", 5}, {"c", 5}});
        // Lives on the stack and is declared after the animation, so it is destroyed first. It
        // therefore has to leave mValues before the block ends.
        CountedValue borrowed("d", 5, AnimationValueInterfaceBase::eValue_NotOwnedByAnimation);
        animation.mValues.Add(Ptr<AnimationValueInterfaceBase>(&borrowed));

        animation.RemoveValue(Ptr<AnimationValueInterfaceBase>(v[1]));
        ASSERT_EQ(animation.mValues.GetSize(), 3);
        // Removal closes the gap and keeps the order: a, c, d.
        EXPECT_EQ(animation.mValues[0].get(), v[0]);
        EXPECT_EQ(animation.mValues[1].get(), v[2]);
        // Four values were made and only b was destroyed, which leaves a, c and the borrowed one.
        EXPECT_EQ(CountedValue::sAlive, before + 3);

        // Absent: nothing happens.
        animation.RemoveValue(Ptr<AnimationValueInterfaceBase>(v[0]));
        animation.RemoveValue(Ptr<AnimationValueInterfaceBase>(v[0]));
        EXPECT_EQ(animation.mValues.GetSize(), 2);

        // The flag makes the difference here: the value leaves the list, but the live count does
        // not drop for it.
        animation.RemoveValue(Ptr<AnimationValueInterfaceBase>(&borrowed));
        EXPECT_EQ(animation.mValues.GetSize(), 1);
        EXPECT_EQ(CountedValue::sAlive, before + 2); // c and the borrowed one
    }
    // The animation's destructor took c, the last value it owned, and the borrowed one ended with
    // its scope.
    EXPECT_EQ(CountedValue::sAlive, before);
}

// Puts three sorts of value into one animation, one in the value block, one borrowed and one owned
// on the heap, because clearing has to treat each differently.
TEST_F(AnimationTest, ClearValuesKeepsBorrowedValuesAndFreesBothBlocks)
{
    ByteWriter w;
    WriteMembers(w, 4, "clip", 2.0f);
    // The 8 is the size of the key data in bytes, two f32 keys of 4 each. It has to cover what the
    // value below asks for with ArenaAlloc, or reading the value fails.
    w.Begin().U32(1).U32(8).U32(1);
    w.Sym(GetMetaClassDescription<KeyedTestValue>()->GetTypeSymbol().mCrc64).U16(1).U16(0);
    WriteStoredValue(w, {"k", 0, 1.0f, {0.5f, 1.5f}}, true);
    w.U32(0).U16(0).Sym(Symbol("k").mCrc64).End();

    Animation animation;
    ASSERT_EQ(ReadPayload(w.Get(), animation), eMetaOp_Succeed) << ConsoleText();
    EXPECT_GT(animation.GetValueBlockSize(), 0);
    EXPECT_EQ(animation.GetKeyDataSize(), 8);

    // Taken after the read, though the value from the payload is a KeyedTestValue and does not
    // count here.
    const int before = CountedValue::sAlive;
    CountedValue borrowed("b", 5, AnimationValueInterfaceBase::eValue_NotOwnedByAnimation);
    animation.mValues.Add(Ptr<AnimationValueInterfaceBase>(&borrowed));
    AddCounted(animation, {{"owned", 5}});
    animation.ClearValues();
    EXPECT_EQ(animation.mValues.GetSize(), 0);
    EXPECT_EQ(animation.GetValueBlockSize(), 0);
    EXPECT_EQ(animation.GetValueBlock(), nullptr);
    EXPECT_EQ(animation.GetKeyDataSize(), 0);
    // The length goes back to zero too, from the 2.0 that the payload stored.
    EXPECT_EQ(animation.mLength, 0.0f);
    // The owned value is gone and the borrowed one is left.
    EXPECT_EQ(CountedValue::sAlive, before + 1);
    EXPECT_EQ(borrowed.mName, Symbol("b"));
}

TEST_F(AnimationTest, MovingTakesNameLengthValuesAndBlocks)
{
    ByteWriter w;
    // Flags of 0x7 and a version of 4 are not the defaults, so finding zeros in the moved
    // animation shows that they were left behind.
    WriteMembers(w, 4, "clip", 2.5f, 0x7);
    w.Begin().U32(1).U32(4).U32(1);
    w.Sym(GetMetaClassDescription<KeyedTestValue>()->GetTypeSymbol().mCrc64).U16(1).U16(0);
    WriteStoredValue(w, {"k", 0, 1.0f, {0.5f}}, true);
    w.U32(0).U16(0).Sym(Symbol("k").mCrc64).End();
    Animation source;
    ASSERT_EQ(ReadPayload(w.Get(), source), eMetaOp_Succeed) << ConsoleText();
    // Set by hand because WriteMembers stores 0 for the mask, which would look the same whether
    // the move took it or not.
    source.mAdditiveMask = 0.5f;
    // Both addresses are noted before the move. Finding them again afterwards shows that the
    // storage changed hands and was not copied.
    AnimationValueInterfaceBase* value = source.mValues[0].get();
    const uint8_t* block = source.GetValueBlock();

    Animation moved(std::move(source));
    EXPECT_EQ(moved.mName, Symbol("clip"));
    EXPECT_EQ(moved.mLength, 2.5f);
    ASSERT_EQ(moved.mValues.GetSize(), 1);
    EXPECT_EQ(moved.mValues[0].get(), value);
    EXPECT_EQ(moved.GetValueBlock(), block);
    EXPECT_EQ(moved.GetKeyDataSize(), 4);
    EXPECT_TRUE(moved.IsInValueBlock(value));
    // What the move does not take starts empty.
    EXPECT_EQ(moved.mFlags.mFlags, 0u);
    EXPECT_EQ(moved.mVersion, 0);
    EXPECT_EQ(moved.mAdditiveMask, 0.0f);

    // The source must let go of everything, since both animations are destroyed at the end of the
    // test and the block may be freed only once.
    EXPECT_EQ(source.mValues.GetSize(), 0);
    EXPECT_EQ(source.GetValueBlock(), nullptr);
    EXPECT_EQ(source.GetKeyDataSize(), 0);
    // mpKeys points into the key data, so the old pointer still reads 0.5 only if that data stayed
    // where it was.
    EXPECT_EQ(static_cast<KeyedTestValue*>(value)->mpKeys[0], 0.5f);
}

TEST_F(AnimationTest, OperationsAnswerLengthNameRecordAndState)
{
    MetaClassDescription* type = GetMetaClassDescription<Animation>();
    Animation animation;
    Build("length 3.25\nvalue fov 5 float\nkey 0 knot 45\nkey 1 knot 50\n", animation);

    float length = 0.0f;
    EXPECT_EQ(PerformMetaOperation(&animation, type, nullptr, eMetaOpGetLength, nullptr, &length), eMetaOp_Succeed);
    EXPECT_EQ(length, 3.25f);

    // The mixed case is deliberate: the name becomes a Symbol, which equals the one made from the
    // lower-case spelling.
    String name("Hero_Walk.anm");
    EXPECT_EQ(PerformMetaOperation(&animation, type, nullptr, eMetaOpSetObjectName, nullptr, &name), eMetaOp_Succeed);
    EXPECT_EQ(animation.mName, Symbol("hero_walk.anm"));

    HandleObjectInfo record(String("clip.anm"), type);
    EXPECT_EQ(PerformMetaOperation(&animation, type, nullptr, eMetaOpSetHandleObjectInfo, nullptr, &record),
              eMetaOp_Succeed);
    // The animation keeps the address of the caller's record, not a copy of it.
    EXPECT_EQ(animation.GetHandleObjectInfo(), &record);

    // The state follows the values' keys, not only the members.
    auto state = [&] {
        // A fresh accumulator for each call keeps one result from running into the next, so two
        // results can be compared.
        ObjectStateAccumulator accumulator;
        EXPECT_EQ(PerformMetaOperation(&animation, type, nullptr, eMetaOpObjectState, nullptr, &accumulator),
                  eMetaOp_Succeed);
        return accumulator.mCrc;
    };
    const uint32_t first = state();
    EXPECT_EQ(state(), first);
    // Changes the second key from 50 to 51 inside the value and touches no member of the animation
    // itself.
    KeyframedValue<float>::FromValue(animation.mValues[0].get())->mSamples[1].mValue = 51.0f;
    EXPECT_NE(state(), first);
}

TEST_F(AnimationTest, DescriptionListsTheStoredMembersInOrder)
{
    MetaClassDescription* type = GetMetaClassDescription<Animation>();
    EXPECT_STREQ(type->mExtension, "anm");
    EXPECT_EQ(MetaClassDescription::FindByExtension("anm"), type);
    // Pairs each member's name with whether it is marked as not serialized.
    std::vector<std::pair<std::string, bool>> members;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        members.emplace_back(m->mName, (m->mFlags & eMetaMember_NotSerialized) != 0);
    // The order matters because WriteMembers writes the same six stored members in this sequence.
    // mValues is the one marked as not serialized: the values follow the members in a part of
    // their own.
    EXPECT_EQ(members, (std::vector<std::pair<std::string, bool>>{{"mVersion", false},
                                                                  {"mFlags", false},
                                                                  {"mName", false},
                                                                  {"mLength", false},
                                                                  {"mAdditiveMask", false},
                                                                  {"mValues", true},
                                                                  {"mToolProps", false}}));
    for (int id :
         {eMetaOpSetHandleObjectInfo, eMetaOpGetLength, eMetaOpObjectState, eMetaOpSerialize, eMetaOpSetObjectName})
        EXPECT_NE(type->GetOperation(id), nullptr) << id;
}

} // namespace
} // namespace animation_test

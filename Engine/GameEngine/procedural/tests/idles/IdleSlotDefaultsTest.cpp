// The idle slot types and the preference writer: the style travels through
// the dummy member, the writer's file reads back with the slot keys, base
// priorities and names, and a write that cannot happen keeps the old file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "procedural/idles/IdlePrefs.h"
#include "procedural/tests/idles/IdleTestSupport.h"

namespace idles_test {
namespace {

// Each test starts from the empty preference set that IdleTest installs as the engine's
// preferences, so slot defaults are found only once a test stores them there or adds a parent
// holding them. The file tests call CreateIdlePrefs first and then look at its result, either as
// raw bytes under mDir or as a property set fetched by name.
class IdleSlotDefaultsTest : public IdleTest {
protected:
    std::string PrefsPath() const { return mDir.path() + "/Properties/Preferences/prefs_idle.prop"; }
    // Reads in binary mode so two calls can be compared byte for byte. A file that cannot be
    // opened gives an empty string, so callers must check for that before they compare.
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
};

TEST_F(IdleSlotDefaultsTest, TheStyleTravelsThroughTheDummyMember)
{
    MetaClassDescription* type = GetMetaClassDescription<IdleTransitionSettings>();
    // Members are serialized in this list's order. The null after the second entry shows that
    // mTransitionStyle has no description of its own and reaches the stream only through the
    // dummy.
    EXPECT_STREQ(type->mFirstMember->mName, "mTransitionTime");
    EXPECT_STREQ(type->mFirstMember->mNext->mName, "mTransitionStyleDummy");
    EXPECT_EQ(type->mFirstMember->mNext->mNext, nullptr);

    // The dummy starts at 0, so finding eLinear in it after the write shows that serializing
    // copied the style across.
    IdleTransitionSettings written{1.5f, IdleTransitionSettings::eLinear, 0};
    MetaStreamMemory writer;
    ASSERT_EQ(PerformMetaOperation(&written, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &writer),
              eMetaOp_Succeed);
    EXPECT_EQ(written.mTransitionStyleDummy, IdleTransitionSettings::eLinear);
    const std::vector<uint8_t> bytes = writer.GetBytes();
    // After the block's size: the time, then the style.
    ASSERT_GE(bytes.size(), 8u);
    // Counting back from the end avoids relying on the size of what precedes the style. The style
    // is a four-byte integer with its low byte first, so eLinear, which is 3, appears as 3, 0, 0,
    // 0.
    const std::vector<uint8_t> style(bytes.end() - 4, bytes.end());
    EXPECT_EQ(style, (std::vector<uint8_t>{3, 0, 0, 0}));

    // Both style fields start as eEase, so an eLinear found afterwards can only have come from the
    // stream.
    IdleTransitionSettings read{0.0f, IdleTransitionSettings::eEase, IdleTransitionSettings::eEase};
    MetaStreamMemory reader(bytes.data(), bytes.size());
    ASSERT_EQ(PerformMetaOperation(&read, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &reader),
              eMetaOp_Succeed);
    EXPECT_EQ(read.mTransitionStyle, IdleTransitionSettings::eLinear);
    EXPECT_EQ(read.mTransitionTime, 1.5f);
}

TEST_F(IdleSlotDefaultsTest, TheObjectStateFollowsTheStyleAndTheTime)
{
    MetaClassDescription* type = GetMetaClassDescription<IdleTransitionSettings>();
    // Takes the settings by value and uses a new accumulator per call, so no call can affect the
    // base or the checksum of another.
    const auto state = [&](IdleTransitionSettings settings) {
        ObjectStateAccumulator accumulator;
        PerformMetaOperation(&settings, type, nullptr, eMetaOpObjectState, &MetaOperation_ObjectState, &accumulator);
        return accumulator.mCrc;
    };
    const IdleTransitionSettings base{0.25f, 4, 4};
    // Each comparison changes one field of the base: the dummy from 4 to 1, then the style from 4
    // to 3, then the time from 0.25 to 0.5.
    EXPECT_EQ(state(base), state({0.25f, 4, 1})) << "the dummy is not the state";
    EXPECT_NE(state(base), state({0.25f, 3, 4}));
    EXPECT_NE(state(base), state({0.5f, 4, 4}));
}

TEST_F(IdleSlotDefaultsTest, TheWritersFileReadsBackWithTheSlotKeysPrioritiesAndNames)
{
    ASSERT_TRUE(CreateIdlePrefs());
    const Handle<PropertySet> file(String("prefs_idle.prop"));
    PropertySet* set = file.GetObject();
    ASSERT_NE(set, nullptr);
    // One key for each slot from 1 to 11. Slot 1 is the background, and the number in the other
    // names is one less than the slot, so slot 7 is Idle Slot 6.
    EXPECT_EQ(set->GetNumKeys(false), 11);
    const struct {
        int mSlot;
        const char* mKey;
        const char* mName;
    } slots[] = {
        {1, "Idle Defaults: Background Slot", "Background Slot"},
        {2, "Idle Defaults: Idle Slot 1", "Idle Slot 1"},
        {7, "Idle Defaults: Idle Slot 6", "Idle Slot 6"},
        {11, "Idle Defaults: Idle Slot 10", "Idle Slot 10"},
    };
    for (const auto& s : slots) {
        SCOPED_TRACE(s.mKey);
        EXPECT_STREQ(GetIdleSlotKeyName(s.mSlot), s.mKey);
        const IdleSlotDefaults* d = set->GetKeyValuePtr<IdleSlotDefaults>(Symbol(s.mKey), false);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->mBasePriority, -998);
        EXPECT_EQ(d->mSlotFriendlyName, Symbol(s.mName));
        for (const IdleTransitionSettings* t :
             {&d->mTransitionInDefault, &d->mTransitionDefault, &d->mTransitionOutDefault}) {
            EXPECT_EQ(t->mTransitionTime, 0.25f);
            EXPECT_EQ(t->mTransitionStyle, IdleTransitionSettings::eEase);
        }
    }
    // 0 and 12 lie just outside the valid slots at either end, and both give null rather than a
    // made-up key.
    EXPECT_EQ(GetIdleSlotKeyName(0), nullptr);
    EXPECT_EQ(GetIdleSlotKeyName(12), nullptr);

    // As a parent of the preferences, it gives every slot its defaults.
    mpPrefs->AddParent(file, false);
    // The preference set holds no keys itself, so these defaults can only have come through the
    // parent.
    ASSERT_NE(GetIdleSlotDefaults(11), nullptr);
    EXPECT_EQ(GetIdleSlotDefaults(11)->mSlotFriendlyName, Symbol("Idle Slot 10"));
    EXPECT_EQ(GetIdleSlotDefaults(12), nullptr);
}

TEST_F(IdleSlotDefaultsTest, AWriteThatCannotHappenKeepsTheOldFile)
{
    ASSERT_TRUE(CreateIdlePrefs());
    const std::string before = ReadAll(PrefsPath());
    ASSERT_FALSE(before.empty());
    // The replacing write's temporary name is taken by a folder.
    const std::string blocker = mDir.path() + "/Properties/Preferences/.prefs_idle.prop.tmp";
    ASSERT_EQ(::mkdir(blocker.c_str(), 0700), 0);
    // A folder with something in it can be neither removed as an empty one nor replaced by a
    // rename, so the name stays taken.
    std::ofstream(blocker + "/keep") << "x";
    EXPECT_FALSE(CreateIdlePrefs());
    EXPECT_EQ(ReadAll(PrefsPath()), before);
}

TEST_F(IdleSlotDefaultsTest, DefaultsAreFoundInAParentAndNotThroughAKeyOfAnotherType)
{
    PropertySet& parent = NewSet("prefs_idle_parent.prop");
    // StoreDefaults returns a reference to the value inside the set, so this assignment changes
    // the stored -998 to 55 in place.
    StoreDefaults(4, &parent).mBasePriority = 55;
    mpPrefs->AddParent(parent.GetHandle(), false);
    ASSERT_NE(GetIdleSlotDefaults(4), nullptr);
    EXPECT_EQ(GetIdleSlotDefaults(4)->mBasePriority, 55);
    EXPECT_EQ(IdleInstance(4).GetBasePriority(), 55);

    // The key goes into the preference set itself, which is searched before its parent. The String
    // found there ends the lookup with null, and the instance falls back to a base priority of 100
    // instead of the parent's 55.
    mpPrefs->SetKeyValue(GetIdleSlotKey(4), String("not defaults"), true);
    EXPECT_EQ(GetIdleSlotDefaults(4), nullptr) << "a key of another type hides the parent's";
    EXPECT_EQ(IdleInstance(4).GetBasePriority(), 100);

    // TearDown assigns the same empty handle, so the test need not restore the old one.
    mpEngine->mhPrefs = Handle<PropertySet>();
    EXPECT_EQ(GetIdleSlotDefaults(2), nullptr);
}

} // namespace
} // namespace idles_test

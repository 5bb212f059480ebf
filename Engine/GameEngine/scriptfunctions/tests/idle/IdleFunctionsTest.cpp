// The idle slot defaults functions on the stored values: a slot found in a
// parent of the preferences is edited there, the transition and style words
// in any case, unknown words and objects that are not slot defaults.
#include <gtest/gtest.h>

#include "procedural/idles/IdleSlotDefaults.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace scriptfunctions_test {
namespace {

// Each test starts from a slot held by a parent of mpPrefs and not by mpPrefs itself, so finding
// it needs the search through parents. SetUp leaves two views of that one value: the Lua global
// `slot`, which the scripts edit, and mpStored, through which the test reads the result directly.
class IdleFunctionsTest : public ScriptFunctionTest {
protected:
    void SetUp() override
    {
        ScriptFunctionTest::SetUp();
        // The slot name counts one lower than the key index: key 2 is reached as 'Idle Defaults:
        // Idle Slot 1', and key 3 as Idle Slot 2. Using the wrong index would make every fetch
        // below come back nil.
        auto* parent = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        mpEngine->mObjCache.AddObject<PropertySet>("prefs_idle.prop", parent);
        IdleSlotDefaults defaults;
        defaults.mBasePriority = -998;
        parent->SetKeyValue(GetIdleSlotKey(2), defaults, true);
        mpPrefs->AddParent(parent->GetHandle(), false);
        mpParent = parent;
        // The pointer is taken only after SetKeyValue has stored the value, because `defaults` is
        // a local whose later changes would not count. The false limits the lookup to the parent's
        // own keys.
        mpStored = parent->GetKeyValuePtr<IdleSlotDefaults>(GetIdleSlotKey(2), false);
        Run("slot = IdleGetSlotDefaults('Idle Defaults: Idle Slot 1')");
        // Whatever the set-up printed is dropped, so a test that compares the captured lines sees
        // only its own.
        mCapture.Clear();
    }

    PropertySet* mpParent = nullptr;
    IdleSlotDefaults* mpStored = nullptr;
};

TEST_F(IdleFunctionsTest, ASlotOfAParentIsFoundAndEditedInPlace)
{
    ASSERT_NE(mpStored, nullptr);
    // A second fetch of the same name must hand back the very same script object, not just an
    // equal one; rawequal compares identity.
    EXPECT_EQ(Results("TypeName(slot), rawequal(slot, IdleGetSlotDefaults('Idle Defaults: Idle Slot 1'))"),
              (std::vector<std::string>{"IdleSlotDefaults", "true"}));
    // The setter returns no value, and a fractional priority loses its fraction: 12.9 is stored as
    // 12, where rounding would give 13.
    EXPECT_EQ(Results("IdleSetSlotDefaultsBasePriority(slot, 12.9)"), std::vector<std::string>{});
    EXPECT_EQ(mpStored->mBasePriority, 12);
    Run("IdleSetSlotDefaultsFriendlyName(slot, 'Leaning')");
    EXPECT_EQ(mpStored->mSlotFriendlyName, Symbol("Leaning"));
    // With false the parents are left out of the search, so null here shows that the edits went to
    // the parent's value and did not create an overriding key in the preferences.
    EXPECT_EQ(mpPrefs->GetKeyValuePtr<IdleSlotDefaults>(GetIdleSlotKey(2), false), nullptr)
        << "the preferences' own set gained no copy";
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

TEST_F(IdleFunctionsTest, TransitionAndStyleWordsInAnyCase)
{
    // The rows run in order on one slot and build on each other. The 'out' style set to 3 by the
    // first row is still expected in the last, which changes only the time; likewise the 'in'
    // style 4 survives the row that sets its time to 0. Keep the order when adding rows.
    const struct {
        const char* mCall;
        // A pointer to member picks which of the slot's three transition settings the row is
        // checked against.
        IdleTransitionSettings IdleSlotDefaults::*mWhich;
        // The words map to numbers: immediate is 2, linear 3 and ease 4. As 4 is also the starting
        // style, the third row moves to linear first; otherwise 'ease' could do nothing and still
        // pass.
        int mStyle;
        float mTime;
    } cases[] = {
        {"IdleSetSlotDefaultsTransitionStyle(slot, 'OUT', 'Linear')", &IdleSlotDefaults::mTransitionOutDefault, 3,
         0.25f},
        {"IdleSetSlotDefaultsTransitionStyle(slot, 'Transition', 'IMMEDIATE')", &IdleSlotDefaults::mTransitionDefault,
         2, 0.25f},
        {"IdleSetSlotDefaultsTransitionStyle(slot, 'in', 'linear') IdleSetSlotDefaultsTransitionStyle(slot, 'in', "
         "'ease')",
         &IdleSlotDefaults::mTransitionInDefault, 4, 0.25f},
        {"IdleSetSlotDefaultsTransitionTime(slot, 'in', 0)", &IdleSlotDefaults::mTransitionInDefault, 4, 0.0f},
        {"IdleSetSlotDefaultsTransitionTime(slot, 'oUt', 1.5)", &IdleSlotDefaults::mTransitionOutDefault, 3, 1.5f},
    };
    for (const auto& c : cases) {
        Run(c.mCall);
        const IdleTransitionSettings& t = mpStored->*c.mWhich;
        EXPECT_EQ(t.mTransitionStyle, c.mStyle) << c.mCall;
        EXPECT_EQ(t.mTransitionTime, c.mTime) << c.mCall;
    }
}

TEST_F(IdleFunctionsTest, UnknownWordsAndOtherObjectsChangeNothing)
{
    // A copy, not a reference, so that the later comparison is with the value from before the
    // calls.
    const IdleSlotDefaults before = *mpStored;
    // Each call has one bad argument and otherwise good ones: an unknown transition, an unknown
    // style, an unknown transition for the time, then nil and a symbol in place of the slot. A
    // setter that ignored the bad part would therefore leave a visible change.
    Run("IdleSetSlotDefaultsTransitionStyle(slot, 'inn', 'linear')"
        " IdleSetSlotDefaultsTransitionStyle(slot, 'out', 'smooth')"
        " IdleSetSlotDefaultsTransitionTime(slot, 'middle', 3)"
        " IdleSetSlotDefaultsBasePriority(nil, 3)"
        " IdleSetSlotDefaultsBasePriority(StringToSymbol('x'), 3)");
    EXPECT_EQ(mpStored->mBasePriority, before.mBasePriority);
    for (const IdleTransitionSettings* t :
         {&mpStored->mTransitionInDefault, &mpStored->mTransitionDefault, &mpStored->mTransitionOutDefault}) {
        // Style 4 and time 0.25 are what an untouched slot holds, so one pair of numbers serves
        // for all three transitions.
        EXPECT_EQ(t->mTransitionStyle, 4);
        EXPECT_EQ(t->mTransitionTime, 0.25f);
    }
}

// The object a script was handed points at a stored value: once that has
// gone (its key removed), a setter writes nowhere, changes nothing and lets
// go of the object; a fetch then finds nothing, and once the key is back,
// hands out an object bound to the value stored then.
TEST_F(IdleFunctionsTest, AnObjectWhoseStoredValueWentChangesNothingAndIsLetGo)
{
    // Removing the key ends the value mpStored points at, so the pointer is cleared at once and
    // fetched again only after the key is back.
    ASSERT_TRUE(mpParent->RemoveKey(GetIdleSlotKey(2)));
    mpStored = nullptr;
    mCapture.Clear();
    // Three different setters run on the same object, so both the call that first meets the
    // missing value and those that follow it must stay silent.
    Run("IdleSetSlotDefaultsBasePriority(slot, 40) IdleSetSlotDefaultsTransitionTime(slot, 'in', 9)"
        " IdleSetSlotDefaultsFriendlyName(slot, 'x')");
    EXPECT_EQ(mCapture.Lines(), Lines{});
    EXPECT_EQ(Results("TypeName(slot)"), std::vector<std::string>{""}) << "the object binds nothing now";
    EXPECT_EQ(Results("IdleGetSlotDefaults('Idle Defaults: Idle Slot 1')"), std::vector<std::string>{"nil"});

    IdleSlotDefaults back;
    mpParent->SetKeyValue(GetIdleSlotKey(2), back, true);
    mpStored = mpParent->GetKeyValuePtr<IdleSlotDefaults>(GetIdleSlotKey(2), false);
    ASSERT_NE(mpStored, nullptr);
    // The script has to fetch again before setting: the old object was let go and is not tied to
    // the new value just because the key has returned.
    Run("slot = IdleGetSlotDefaults('Idle Defaults: Idle Slot 1') IdleSetSlotDefaultsBasePriority(slot, 41)");
    EXPECT_EQ(mpStored->mBasePriority, 41) << "a new fetch binds the value stored now";
}

TEST_F(IdleFunctionsTest, ANameThatHoldsAnotherTypeOrNothingIsNil)
{
    // Key 3 is Idle Slot 2, so that name exists but holds an int; the lookup must check the type
    // and not only the presence of the key.
    mpPrefs->SetKeyValue(GetIdleSlotKey(3), 7, true);
    EXPECT_EQ(Results("IdleGetSlotDefaults('Idle Defaults: Idle Slot 2'), IdleGetSlotDefaults('nothing')"),
              (std::vector<std::string>{"nil", "nil"}));
    Lines lines;
    // Only the lookup's own messages are kept, so other output cannot upset the count: one line
    // for each failed name, in the order of the calls.
    for (const Line& line : mCapture.Lines())
        if (line.text.rfind("Unable to find", 0) == 0)
            lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Unable to find idle slot defaults with name \"Idle Defaults: Idle Slot 2\"");
    EXPECT_EQ(lines[1].text, "Unable to find idle slot defaults with name \"nothing\"");
    EXPECT_EQ(lines[0].channel, "");
    EXPECT_EQ(lines[0].level, 0);
}

} // namespace
} // namespace scriptfunctions_test

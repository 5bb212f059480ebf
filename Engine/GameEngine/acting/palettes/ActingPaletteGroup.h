#pragma once

#include <initializer_list>

#include "animation/chores/AnimOrChore.h"
#include "core/object/UID.h"
#include "core/text/String.h"
#include "meta/EnumBase.h"

// One idle set of a mood: its idle, talking idle and mumble-mouth animation,
// the transitions into and out of it, and a weight. Owned by its palette
// class, which gives it its id. Copies carry every member, the id included.
class ActingPaletteGroup : public UID::Owner {
public:
    // The shape of the fade into the group's idle.
    struct EnumIdleTransition : EnumBase {
        enum { eTransitionLinear = 1, eTransitionEaseInOut = 2, eTransitionUnused = 3 };
        int mVal = eTransitionLinear;

        static constexpr const char* kEnumMessageName = "EnumIdleTransition";
        static const char* GetMetaTypeName() { return "ActingPaletteGroup::EnumIdleTransition"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    ActingPaletteGroup() = default;
    ActingPaletteGroup(const ActingPaletteGroup& other) = default;
    ActingPaletteGroup& operator=(const ActingPaletteGroup& other) = default;

    static const char* GetMetaTypeName() { return "ActingPaletteGroup"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName = "New Palette Group";
    AnimOrChore mIdle;
    AnimOrChore mTalkingIdle;
    AnimOrChore mMumbleMouth;
    float mWeight = 1.0f;
    AnimOrChore mTransitionIn;
    AnimOrChore mTransitionOut;
    // -1: the preference's fade time.
    float mIdleTransitionTimeOverride = -1.0f;
    EnumIdleTransition mIdleTransitionKind;
    // Transition slots 1 to 5: a name, an animation and a time offset each.
    String mTransition1, mTransition2, mTransition3, mTransition4, mTransition5;
    AnimOrChore mTransitionIn1, mTransitionIn2, mTransitionIn3, mTransitionIn4, mTransitionIn5;
    float mCenterOffset1 = 0.0f, mCenterOffset2 = 0.0f, mCenterOffset3 = 0.0f, mCenterOffset4 = 0.0f,
          mCenterOffset5 = 0.0f;

    // The group's animations whose resources a load brings in with it: the
    // idle, the two transitions and the five slot transitions.
    template <class Visit>
    void ForEachDependentAnimation(Visit&& visit)
    {
        for (AnimOrChore* a : {&mIdle, &mTransitionIn, &mTransitionOut, &mTransitionIn1, &mTransitionIn2,
                               &mTransitionIn3, &mTransitionIn4, &mTransitionIn5})
            visit(*a);
    }
};

#pragma once

#include "animation/chores/Chore.h"
#include "dlg/kinds/DlgNodeKind.h"
#include "resource/Handle.h"

// Names the idle chore of an idle slot, with the transition time and style
// the idle system uses unless the node overrides them.
class DlgNodeIdle : public DlgNodeKind<DlgNodeIdle> {
public:
    static constexpr int kType = 6;
    static constexpr uint32_t kClassFlags = 0x01;
    static constexpr const char* kDisplayName = "Idle";

    // mOverrideOptionTime, mOverrideOptionStyle.
    enum OverrideOption : int32_t { eUseDefaults = 1, eOverride = 2 };

    // Every Idle node answers the empty Symbol: the run time then keys the
    // idle group by its dialog context's name.
    Symbol GetIdleGroupName() const { return Symbol(uint64_t(0)); }

    static const char* GetMetaTypeName() { return "DlgNodeIdle"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Handle<Chore> mhIdle;
    int32_t mOverrideOptionTime = eUseDefaults;
    int32_t mOverrideOptionStyle = eUseDefaults;
    float mTransitionTimeOverride = 0.25f;
    int32_t mTransitionStyleOverride = 4;
    int32_t mIdleSlot = 1;
};

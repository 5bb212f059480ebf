#pragma once

#include "animation/chores/Chore.h"
#include "dlg/kinds/DlgNodeKind.h"
#include "resource/Handle.h"

// Plays a chore at a priority, looping or once. Its own members are stored
// before its node part.
class DlgNodeChore : public DlgNodeKind<DlgNodeChore> {
public:
    static constexpr int kType = 3;
    static constexpr uint32_t kClassFlags = 0x01;
    static constexpr const char* kDisplayName = "Chore";

    static const char* GetMetaTypeName() { return "DlgNodeChore"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Handle<Chore> mChore;
    int32_t mPriority = 100;
    bool mLooping = false;
};

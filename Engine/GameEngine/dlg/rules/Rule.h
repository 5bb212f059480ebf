#pragma once

#include "core/text/String.h"
#include "dlg/rules/LogicGroup.h"
#include "meta/Flags.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

// A named if-then-else over game state, kept here as data: construction,
// copies, emptiness and the stored form. Testing and running a rule, its
// run-time set ("Inactive") and rule sets belong to the game services
// (docs/stand-ins.md).
class Rule {
public:
    enum : uint32_t { eRunOnce = 0x20 };

    // Flags 3, empty groups, the game-logic set as the logic set.
    Rule();
    // Copies everything but the run-time set and the script lock count.
    Rule(const Rule& other);
    Rule& operator=(const Rule& other);
    ~Rule() = default;

    // Stores the set and attaches it to the "Game Logic" items of the
    // conditions and actions (the else group is left alone).
    void SetLogicProps(const Handle<PropertySet>& logicProps);
    // No condition and no action (the else group does not count).
    bool IsEmpty() const { return mConditions.IsEmpty() && mActions.IsEmpty(); }
    void Clear();
    void ToggleRunOnce() { mFlags.mFlags ^= eRunOnce; }

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "Rule"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Handle<PropertySet> mhLogicProps;
    Handle<PropertySet> mhRuntimeProps;
    String mName;
    Flags mFlags{3};
    LogicGroup mConditions;
    LogicGroup mActions{1, 2};
    LogicGroup mElse{1, 2};
    String mAgentCategory;
    int mScriptLockCount = 0;
};

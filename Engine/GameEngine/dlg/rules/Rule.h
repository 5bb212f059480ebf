#pragma once

#include "core/text/String.h"
#include "dlg/rules/LogicGroup.h"
#include "meta/Flags.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

// A named if-then-else over game state: when the conditions hold on the
// logic set the actions run, otherwise the else actions. A run-once rule
// marks itself inactive the first time it changes something; the mark lives
// in the rule's run-time set, which a loaded rule gets and saves keep. Main
// thread only.
class Rule {
public:
    enum : uint32_t { eRunOnce = 0x20 };
    static constexpr const char* kInactiveKey = "Inactive";

    // While one lives, rules read from streams get no run-time set: a rule
    // set binds its rules' sets itself once the whole file has been read, so
    // a file that fails half-way leaves no set behind.
    class DeferRuntimeProps {
    public:
        DeferRuntimeProps() { ++sDeferred; }
        ~DeferRuntimeProps() { --sDeferred; }
        DeferRuntimeProps(const DeferRuntimeProps&) = delete;
        DeferRuntimeProps& operator=(const DeferRuntimeProps&) = delete;
    };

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

    // Active unless the run-time set holds a true "Inactive"; a rule without
    // a run-time set is always active.
    bool IsActive();
    void SetInactive();
    // An inactive rule does not hold.
    bool TestConditions();
    // Each does nothing for an inactive rule; a change is reported, and
    // makes a run-once rule inactive.
    void PerformActions();
    void PerformElseActions();
    void Execute();
    // The run-time set of a rule read from the file: "<file>:  <name>",
    // the file without folder and extension, the name without '.', '\' and
    // '/'. Made (with "Inactive" false) when it does not exist.
    void BindRuntimeProps(const String& fileName);
    static String GetRuntimePropsName(const String& fileName, const String& ruleName);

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

private:
    void RunActions(LogicGroup& group);

    static inline int sDeferred = 0;
};

#pragma once

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "dlg/rules/Rule.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

// A rule set ("rules" files): named rules that run together, in byte order
// of their names. The set owns its rules. A set is inactive after it is made,
// loaded or saved until SetActive(true); Execute does not look at that.
// Main thread only.
class Rules {
public:
    enum : uint32_t { eInactive = 0x1 };

    // Inactive, working on the game-logic set.
    Rules();
    // Copies of every rule.
    Rules(const Rules& other);
    Rules& operator=(const Rules&) = delete;
    ~Rules();

    void SetActive(bool active) { mFlags.Set(eInactive, !active); }
    bool IsActive() const { return !mFlags.Test(eInactive); }
    void Execute();
    // Every rule, and every rule added later, works on the set.
    void SetLogicProps(const Handle<PropertySet>& logicProps);
    Rule* FindRule(const String& name);

    // Editing. A name in use gets a console line and the rule it names.
    Rule* AddRule(const String& name);
    void RemoveRule(const String& name);
    // The rule takes the new name; a rule that held it goes.
    void RenameRule(const String& oldName, const String& newName);
    void ToggleRuleRunOnce(const String& name);
    void DeleteAll();
    void CollectRuleNames(Set<String>& names) const;

    // The flags and the logic set's name, then one block of the rule names
    // and the rules in name order. A read that fails anywhere fails the
    // stream and keeps no rule, nor any rule's run-time set.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "Rules"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Flags mFlags;
    Handle<PropertySet> mhLogicProps;
    Map<String, Rule*> mRuleMap;

private:
    bool Read(MetaClassDescription* type, MetaMemberDescription* member, MetaStream& stream);
    bool Write(MetaClassDescription* type, MetaMemberDescription* member, MetaStream& stream);
};

/*
 * Keeps named rules behind owning pointers in mRuleMap, and runs, edits and serializes them. Rules
 * are made by AddRule, the copy constructor and Read, and are deleted when they leave the map for
 * good, so code that drops an entry must also settle who owns its rule. Write and Read handle the
 * rules themselves, as a set of names followed by the rules in the same order, and have to stay in
 * step.
 */
#include "services/rules/Rules.h"

#include "core/console/ConsoleBase.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "services/logic/GameLogic.h"

namespace {

bool SerializeWith(void* object, MetaClassDescription* type, MetaStream& stream)
{
    return PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &::MetaOperation_Serialize, &stream) !=
               eMetaOp_Fail &&
           !stream.HasFailed();
}

MetaOpResult AcceptObjectName(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

Rules::Rules()
{
    // The handle's present value is copied: a later change of GameLogic's handle does not reach
    // this set by itself.
    SetLogicProps(*GameLogic::GetLogicProps());
    mFlags.Set(eInactive);
}

Rules::Rules(const Rules& other) : mFlags(other.mFlags), mhLogicProps(other.mhLogicProps)
{
    // Each rule is duplicated because both sets delete their own; a shared rule would be deleted
    // twice.
    for (const auto& [name, rule] : other.mRuleMap)
        mRuleMap[name] = new Rule(*rule);
}

Rules::~Rules()
{
    DeleteAll();
}

void Rules::Execute()
{
    // A rule's actions may not add or remove rules, but the walk should not
    // rest on that.
    Set<String> names;
    CollectRuleNames(names);
    for (const String& name : names) {
        // Looked up again by name: a rule removed since the names were gathered is skipped, and
        // one added under a new name waits for the next Execute.
        if (Rule* rule = FindRule(name))
            rule->Execute();
    }
}

void Rules::SetLogicProps(const Handle<PropertySet>& logicProps)
{
    mhLogicProps = logicProps;
    for (auto& [name, rule] : mRuleMap)
        rule->SetLogicProps(logicProps);
}

Rule* Rules::FindRule(const String& name)
{
    Rule** found = mRuleMap.Find(name);
    return found ? *found : nullptr;
}

Rule* Rules::AddRule(const String& name)
{
    if (Rule* existing = FindRule(name)) {
        ConsolePrintf(0, nullptr, "%s: A rule name \"%s\" already exists.\n", "Rules::AddRule", name.c_str());
        return existing;
    }
    auto* rule = new Rule;
    rule->mName = name;
    // SetLogicProps reaches just the rules present when it is called, so a new one takes the set's
    // handle here.
    rule->SetLogicProps(mhLogicProps);
    mRuleMap[name] = rule;
    return rule;
}

void Rules::RemoveRule(const String& name)
{
    auto it = mRuleMap.find(name);
    if (it == mRuleMap.end()) {
        ConsolePrintf(0, nullptr, "%s: Rule named \"%s\" does not exist.\n", "Rules::RemoveRule", name.c_str());
        return;
    }
    delete it->second;
    mRuleMap.erase(it);
}

void Rules::RenameRule(const String& oldName, const String& newName)
{
    auto it = mRuleMap.find(oldName);
    if (it == mRuleMap.end() || oldName == newName)
        return;
    Rule* rule = it->second;
    mRuleMap.erase(it);
    rule->mName = newName;
    // The rule that held the new name is replaced, and with nothing left
    // to own it, deleted.
    Rule*& slot = mRuleMap[newName];
    // An unused name gets a null slot, and deleting null does nothing. Renaming A to B while B
    // exists deletes B's former rule and leaves A's under B.
    delete slot;
    slot = rule;
}

void Rules::ToggleRuleRunOnce(const String& name)
{
    if (Rule* rule = FindRule(name))
        rule->ToggleRunOnce();
}

void Rules::DeleteAll()
{
    for (auto& [name, rule] : mRuleMap)
        delete rule;
    mRuleMap.clear();
}

void Rules::CollectRuleNames(Set<String>& names) const
{
    for (const auto& [name, rule] : mRuleMap)
        names.insert(name);
}

bool Rules::Write(MetaClassDescription* type, MetaMemberDescription* member, MetaStream& stream)
{
    // The leading :: matters: without it the name means this class's own MetaOperation_Serialize,
    // which would call Write again without end. The general one handles the described members, and
    // mRuleMap is marked there as not serialized.
    bool ok = ::MetaOperation_Serialize(this, type, member, &stream) != eMetaOp_Fail;
    stream.BeginBlock();
    Set<String> names;
    CollectRuleNames(names);
    // The call stands before `&& ok` so that it runs even after a failure; the earlier failure
    // still reaches the result.
    ok = SerializeWith(&names, GetMetaClassDescription<Set<String>>(), stream) && ok;
    MetaClassDescription* ruleType = GetMetaClassDescription<Rule>();
    for (const String& name : names)
        ok = SerializeWith(FindRule(name), ruleType, stream) && ok;
    stream.EndBlock();
    return ok;
}

bool Rules::Read(MetaClassDescription* type, MetaMemberDescription* member, MetaStream& stream)
{
    DeleteAll();
    bool ok = ::MetaOperation_Serialize(this, type, member, &stream) != eMetaOp_Fail && !stream.HasFailed();
    stream.BeginBlock();
    Set<String> names;
    ok = ok && SerializeWith(&names, GetMetaClassDescription<Set<String>>(), stream);
    MetaClassDescription* ruleType = GetMetaClassDescription<Rule>();
    {
        Rule::DeferRuntimeProps deferred;
        for (const String& name : names) {
            if (!ok)
                break;
            auto* rule = new Rule;
            // Put in the map before it is read, so that DeleteAll also frees a rule whose reading
            // fails.
            mRuleMap[name] = rule;
            ok = SerializeWith(rule, ruleType, stream);
        }
    }
    stream.EndBlock();
    if (!ok || stream.HasFailed()) {
        DeleteAll();
        stream.SetFailed();
        return false;
    }
    // Binding waits until the whole read has succeeded, so a failure at the last rule leaves none
    // of the earlier ones bound here.
    for (auto& [name, rule] : mRuleMap)
        rule->BindRuntimeProps(stream.GetFileName());
    return true;
}

MetaOpResult Rules::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                            MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* rules = static_cast<Rules*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!rules || !stream)
        return eMetaOp_Fail;
    const bool ok = stream->IsWriting() ? rules->Write(pClassDescription, pContextDescription, *stream)
                                        : rules->Read(pClassDescription, pContextDescription, *stream);
    // Set afterwards because Read loads mFlags from the stream and could undo a mark made before.
    rules->mFlags.Set(eInactive);
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaClassDescription* Rules::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[3];
    static const MetaMemberRow kRows[3] = {
        {"mFlags", MetaMemberOffset(&Rules::mFlags), 0, &GetMetaClassDescription<Flags>},
        {"mhLogicProps", MetaMemberOffset(&Rules::mhLogicProps), 0, &GetMetaClassDescription<Handle<PropertySet>>},
        {"mRuleMap", MetaMemberOffset(&Rules::mRuleMap), eMetaMember_NotSerialized,
         &GetMetaClassDescription<Map<String, Rule*>>},
    };
    static MetaOperationDescription sOperations[2];
    description->mExtension = "rules";
    description->mLifecycle = &MetaLifecycle<Rules>::kTable;
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &Rules::MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpSetObjectName, &AcceptObjectName);
    description->AddMembers(sMembers, kRows);
    return description;
}

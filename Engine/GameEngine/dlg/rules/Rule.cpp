/*
 * Builds, copies, loads and saves rules, and describes their type to the meta system. Serializing
 * keeps a fixed order: detach the logic set, move the members, repair the nesting of conditions
 * and actions, bind the run-time set after a good read, then attach the logic set again. The
 * shared counter sDeferred holds back the binding while a DeferRuntimeProps lives.
 */
#include "dlg/rules/Rule.h"

#include <cstddef>

#include "core/console/ConsoleBase.h"
#include "dlg/seams/DlgServicesSeam.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

Rule::Rule()
{
    SetLogicProps(DlgServicesSeam::Get().GameLogicGetLogicProps());
}

// The new rule has no run-time set, so it reads as active even when copied from an inactive one,
// and its lock count starts at 0.
Rule::Rule(const Rule& other)
    : mhLogicProps(other.mhLogicProps), mName(other.mName), mFlags(other.mFlags), mConditions(other.mConditions),
      mActions(other.mActions), mElse(other.mElse), mAgentCategory(other.mAgentCategory)
{
}

// Keeps this rule's own run-time set and lock count, so an inactive rule stays inactive after
// taking over another's contents.
Rule& Rule::operator=(const Rule& other)
{
    if (this == &other)
        return *this;
    mhLogicProps = other.mhLogicProps;
    mName = other.mName;
    mFlags = other.mFlags;
    mConditions = other.mConditions;
    mActions = other.mActions;
    mElse = other.mElse;
    mAgentCategory = other.mAgentCategory;
    return *this;
}

void Rule::SetLogicProps(const Handle<PropertySet>& logicProps)
{
    mhLogicProps = logicProps;
    mConditions.AttachLogicProps(logicProps);
    mActions.AttachLogicProps(logicProps);
}

// Leaves mElse, the name, the flags and the run-time set as they are.
void Rule::Clear()
{
    mConditions.Clear();
    mActions.Clear();
}

// The logic set is cut from the items while they move, so it is never
// stored with them; groups stored with items and nested groups at once are
// repaired and reported. A read that fails says so (and makes no run-time
// set); a write always succeeds.
MetaOpResult Rule::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                           MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* rule = static_cast<Rule*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!rule || !stream)
        return eMetaOp_Fail;
    rule->mConditions.DetachLogicProps();
    rule->mActions.DetachLogicProps();
    // Success needs both a good result and a stream that has not failed.
    const bool ok = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, stream) != eMetaOp_Fail &&
                    !stream->HasFailed();
    bool changed = false;
    rule->mConditions.FixNesting(changed);
    if (changed)
        ConsolePrintf(0, nullptr, "Fixing conditions for rule named %s\n", rule->mName.c_str());
    // Reset so that a repair of the conditions is not reported for the actions too.
    changed = false;
    rule->mActions.FixNesting(changed);
    if (changed)
        ConsolePrintf(0, nullptr, "Fixing actions for rule named %s\n", rule->mName.c_str());
    const bool reading = !stream->IsWriting();
    // Comes after the read because the set's name is built from mName, which the stream has just
    // filled.
    if (reading && ok && sDeferred == 0)
        rule->BindRuntimeProps(stream->GetFileName());
    // Runs after a failure too, so the rule is not left detached.
    rule->SetLogicProps(DlgServicesSeam::Get().GameLogicGetLogicProps());
    return reading && !ok ? eMetaOp_Fail : eMetaOp_Succeed;
}

namespace {

// A count rather than a flag: two locks need two unlocks to get back to 0.
MetaOpResult Rule_ScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    if (pObj)
        ++static_cast<Rule*>(pObj)->mScriptLockCount;
    return eMetaOp_Succeed;
}

MetaOpResult Rule_ScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    if (pObj)
        --static_cast<Rule*>(pObj)->mScriptLockCount;
    return eMetaOp_Succeed;
}

} // namespace

MetaClassDescription* Rule::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[6];
    // The logic set, the run-time set and the lock count have no row, so they are not described as
    // members. The row count must match sMembers.
    static const MetaMemberRow kRows[6] = {
        {"mName", MetaMemberOffset(&Rule::mName), 0, &GetMetaClassDescription<String>},
        {"mFlags", MetaMemberOffset(&Rule::mFlags), 0, &GetMetaClassDescription<Flags>},
        {"mConditions", MetaMemberOffset(&Rule::mConditions), 0, &GetMetaClassDescription<LogicGroup>},
        {"mActions", MetaMemberOffset(&Rule::mActions), 0, &GetMetaClassDescription<LogicGroup>},
        {"mElse", MetaMemberOffset(&Rule::mElse), 0, &GetMetaClassDescription<LogicGroup>},
        {"mAgentCategory", MetaMemberOffset(&Rule::mAgentCategory), 0, &GetMetaClassDescription<String>},
    };
    static MetaOperationDescription sOperations[3];
    description->mFlags |= 0x4 | 0x800;
    description->mLifecycle = &MetaLifecycle<Rule>::kTable;
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &Rule::MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpScriptLock, Rule_ScriptLock);
    description->InstallSpecializedOperation(&sOperations[2], eMetaOpScriptUnlock, Rule_ScriptUnlock);
    description->AddMembers(sMembers, kRows);
    return description;
}

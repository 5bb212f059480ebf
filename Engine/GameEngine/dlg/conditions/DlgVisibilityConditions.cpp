/*
 * Keeps the conditions under which a dialog object shows, with an optional rule made on first
 * request. The rule's presence is recorded twice, by mpRule and by the eHasRule flag, and GetRule
 * and DeleteRule keep the two in step. The flag is also a stored member, so while reading it can
 * be set before the rule exists; GetRule then makes the rule. The serialise and object-state
 * operations handle the plain members first and the rule after them, and leave an empty rule out
 * when writing or taking state.
 */
#include "dlg/conditions/DlgVisibilityConditions.h"

#include <cstddef>

#include "core/memory/Heap.h"
#include "dlg/seams/DlgServicesSeam.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

DlgVisibilityConditions::~DlgVisibilityConditions()
{
    DeleteRule();
}

// The flag decides first. With nonEmptyOnly, a set flag without a rule object counts as empty.
bool DlgVisibilityConditions::HasRule(bool nonEmptyOnly) const
{
    if (!mFlags.Test(eHasRule))
        return false;
    return !nonEmptyOnly || (mpRule && !mpRule->IsEmpty());
}

// Not a plain getter: on an object without a rule it makes one and sets eHasRule. Use HasRule to
// ask without changing anything. The rule stays owned by this object.
Rule* DlgVisibilityConditions::GetRule()
{
    if (mpRule)
        return mpRule;
    mpRule = static_cast<Rule*>(::GetMetaClassDescription<Rule>()->New());
    // The flag has not been touched yet, so a failed creation does not announce a rule.
    if (!mpRule)
        return nullptr;
    mpRule->SetLogicProps(DlgServicesSeam::Get().GameLogicGetLogicProps());
    mpRule->mFlags.Clear(0x2);
    mpRule->mFlags.Set(0x4);
    mFlags.Set(eHasRule);
    return mpRule;
}

void DlgVisibilityConditions::DeleteRule()
{
    // Without a rule there is nothing to delete, and the rule's description
    // is not built for it (describing a node measures a default one).
    if (mpRule)
        ::GetMetaClassDescription<Rule>()->Delete(mpRule);
    // Done even when there was no rule object, so a flag that was set alone is cleared as well.
    mpRule = nullptr;
    mFlags.Clear(eHasRule);
}

// The argument must be a different object, because the own rule is deleted before the other's is
// read.
void DlgVisibilityConditions::CopyFrom(const DlgVisibilityConditions& other)
{
    DeleteRule();
    if (other.mFlags.Test(eHasRule)) {
        // A source whose flag is set but whose rule is not made yet gets its rule here, which is
        // why the const has to be cast away.
        Rule* source = const_cast<DlgVisibilityConditions&>(other).GetRule();
        // The rule's contents are assigned into a separate object, so each side deletes its own.
        if (Rule* rule = GetRule(); rule && source)
            *rule = *source;
    }
    // Comes after the rule work, since DeleteRule and GetRule both change the flag; the source's
    // flags have the last word.
    mFlags = other.mFlags;
    mbDiesOff = other.mbDiesOff;
    mDownstreamVisCond = other.mDownstreamVisCond;
    mScriptVisCond = other.mScriptVisCond;
}

// Lays the other conditions over these. A non-empty rule or script replaces the one here,
// mbDiesOff can be turned on but not off, and node type flags are added: 0x1 merged with 0x4 gives
// 0x5. The limit on node evaluations keeps its present value.
void DlgVisibilityConditions::MergeFrom(const DlgVisibilityConditions& other)
{
    // Passing true also guarantees that the other's rule pointer is not null, which the assignment
    // below relies on.
    if (other.HasRule(true)) {
        DeleteRule();
        if (Rule* rule = GetRule())
            *rule = *other.mpRule;
        mFlags.Set(eHasRule);
    }
    if (other.mbDiesOff)
        mbDiesOff = true;
    if (!other.mScriptVisCond.empty())
        mScriptVisCond = other.mScriptVisCond;
    mDownstreamVisCond.mNodeTypeFlags.Set(other.mDownstreamVisCond.mNodeTypeFlags.mFlags);
}

namespace {

// An existing empty rule is left out for the duration of one write or state
// pass; the object gets its rule and flags back afterwards.
class EmptyRuleLeftOut {
public:
    EmptyRuleLeftOut(DlgVisibilityConditions& conditions, bool leaveOut)
        : mConditions(conditions), mpRule(conditions.mpRule), mFlags(conditions.mFlags), mbActive(leaveOut)
    {
        // A flag without a rule object counts as empty too. Left set, it would make the write
        // below create a rule through GetRule and store it.
        if (mbActive && mFlags.Test(DlgVisibilityConditions::eHasRule) && (!mpRule || mpRule->IsEmpty())) {
            mConditions.mpRule = nullptr;
            mConditions.mFlags.Clear(DlgVisibilityConditions::eHasRule);
        }
    }
    ~EmptyRuleLeftOut()
    {
        // Restores all the flags, not just eHasRule, so a change made to them during an active
        // pass is lost. The guard must therefore be inactive while reading, or it would put the
        // old rule and flags back over what was read.
        if (mbActive) {
            mConditions.mpRule = mpRule;
            mConditions.mFlags = mFlags;
        }
    }
    // A second guard on the same object would restore its rule and flags twice.
    EmptyRuleLeftOut(const EmptyRuleLeftOut&) = delete;
    EmptyRuleLeftOut& operator=(const EmptyRuleLeftOut&) = delete;

private:
    DlgVisibilityConditions& mConditions;
    // Remembered, not owned: the rule must not be deleted elsewhere while the guard is active.
    Rule* mpRule;
    Flags mFlags;
    bool mbActive;
};

} // namespace

// The rule follows the members directly, outside their blocks.
MetaOpResult DlgVisibilityConditions::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                              MetaMemberDescription* pContextDescription,
                                                              void* pUserData)
{
    auto* conditions = static_cast<DlgVisibilityConditions*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!conditions || !stream)
        return eMetaOp_Fail;
    EmptyRuleLeftOut leftOut(*conditions, stream->IsWriting());
    // The old rule goes first, so reading an object stored without a rule does not leave the
    // previous one in place.
    if (stream->IsReading())
        conditions->DeleteRule();
    // Has to precede the rule: when reading, this call brings in mFlags, and the test below then
    // sees the stored flag.
    MetaOpResult result = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
    // After a stream failure the flag may not have been read, so no rule is made on its account.
    if (conditions->mFlags.Test(eHasRule) && !stream->HasFailed()) {
        // When reading, this makes the fresh rule that the next call fills; when writing, it
        // returns the one already there.
        if (Rule* rule = conditions->GetRule()) {
            PerformMetaOperation(rule, ::GetMetaClassDescription<Rule>(), nullptr, eMetaOpSerialize,
                                 &::MetaOperation_Serialize, stream);
        }
    }
    return result;
}

MetaOpResult DlgVisibilityConditions::MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                                                MetaMemberDescription* pContextDescription,
                                                                void* pUserData)
{
    auto* conditions = static_cast<DlgVisibilityConditions*>(pObj);
    if (!conditions || !pUserData)
        return eMetaOp_Fail;
    // Active without a condition here, so an object with an empty rule gives the same state as one
    // with none.
    EmptyRuleLeftOut leftOut(*conditions, true);
    MetaOpResult result = ::MetaOperation_ObjectState(pObj, pClassDescription, pContextDescription, pUserData);
    // Tests the pointer instead of calling GetRule, so taking the state does not create a rule.
    if (conditions->mFlags.Test(eHasRule) && conditions->mpRule) {
        PerformMetaOperation(conditions->mpRule, ::GetMetaClassDescription<Rule>(), nullptr, eMetaOpObjectState,
                             &::MetaOperation_ObjectState, pUserData);
    }
    return result;
}

MetaClassDescription* DlgDownstreamVisibilityConditions::DescribeMetaClass(MetaClassDescription* description)
{
    // The number of records has to match the number of rows.
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mNodeTypeFlags", offsetof(DlgDownstreamVisibilityConditions, mNodeTypeFlags), 0,
         &GetMetaClassDescription<Flags>},
        {"mMaxNumNodeEvals", offsetof(DlgDownstreamVisibilityConditions, mMaxNumNodeEvals), 0,
         &GetMetaClassDescription<int>},
    };
    description->mLifecycle = &MetaLifecycle<DlgDownstreamVisibilityConditions>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* DlgVisibilityConditions::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[4];
    // The rule pointer has no row, so the default operations pass it by; the two specialised ones
    // installed below handle it. A new plain member needs a row here and larger arrays.
    static const MetaMemberRow kRows[4] = {
        {"mbDiesOff", MetaMemberOffset(&DlgVisibilityConditions::mbDiesOff), 0, &GetMetaClassDescription<bool>},
        {"mFlags", MetaMemberOffset(&DlgVisibilityConditions::mFlags), 0, &GetMetaClassDescription<Flags>},
        {"mDownstreamVisCond", MetaMemberOffset(&DlgVisibilityConditions::mDownstreamVisCond), 0,
         &GetMetaClassDescription<DlgDownstreamVisibilityConditions>},
        {"mScriptVisCond", MetaMemberOffset(&DlgVisibilityConditions::mScriptVisCond), 0,
         &GetMetaClassDescription<String>},
    };
    static MetaOperationDescription sOperations[2];
    description->mLifecycle = &MetaLifecycle<DlgVisibilityConditions>::kTable;
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize,
                                             &DlgVisibilityConditions::MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpObjectState,
                                             &DlgVisibilityConditions::MetaOperation_ObjectState);
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* DlgVisibilityConditionsOwner::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sVisCond;
    description->mLifecycle = &MetaLifecycle<DlgVisibilityConditionsOwner>::kTable;
    // The conditions are registered under their own type, whose description carries the
    // specialised operations, so an owner needs none for the rule.
    description->AddMember(&sVisCond, "mVisCond", MetaMemberOffset(&DlgVisibilityConditionsOwner::mVisCond), 0,
                           &GetMetaClassDescription<DlgVisibilityConditions>);
    return description;
}

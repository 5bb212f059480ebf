/*
 * Gives the lip-sync key its default, its phoneme table and its reflection description. The
 * description carries the five fields as member records plus two operations of its own:
 * serialization still goes through the general member-wise routine, while equivalence bypasses it
 * and compares the fields directly.
 */
#include "animvalues/PhonemeKey.h"

#include <cstddef>

#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaSerialize.h"

const PhonemeKey PhonemeKey::kDefault{};

// The position is the code, from 0 for "AA" to 12 for "Neutral", so reordering entries would
// change what existing compressed streams decode to.
const Symbol PhonemeKey::sPhonemeSymbols[kNumPhonemes] = {
    Symbol("AA"), Symbol("EE"), Symbol("I"),  Symbol("O"),  Symbol("U"),       Symbol("MM"),      Symbol("FV"),
    Symbol("TH"), Symbol("LL"), Symbol("NN"), Symbol("SH"), Symbol("Default"), Symbol("Neutral"),
};

namespace {

// The member-wise form, its result reduced to success or failure.
MetaOpResult SerializeKey(void* pObj, MetaClassDescription* pClassDescription, MetaMemberDescription* pContext,
                          void* pUserData)
{
    const MetaOpResult result = MetaOperation_Serialize(pObj, pClassDescription, pContext, pUserData);
    // Any result other than a failure is reported as success, so callers see just two outcomes.
    return result == eMetaOp_Fail ? eMetaOp_Fail : eMetaOp_Succeed;
}

MetaOpResult EquivalentKeys(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<EquivalenceRequest*>(pUserData);
    // The answer goes into mbEqual, while the return value says only that the operation ran. A
    // null key on either side counts as unequal, even when both are null.
    if (request)
        request->mbEqual = pObj && request->mpOther &&
                           PhonemeKey::Equivalent(*static_cast<const PhonemeKey*>(pObj),
                                                  *static_cast<const PhonemeKey*>(request->mpOther));
    return eMetaOp_Succeed;
}

} // namespace

bool PhonemeKey::Equivalent(const PhonemeKey& a, const PhonemeKey& b)
{
    // There is no tolerance: times that differ by one rounding step are unequal, while 0.0 and
    // -0.0 match.
    return a.mPhoneme == b.mPhoneme && a.mFadeInTime == b.mFadeInTime && a.mHoldTime == b.mHoldTime &&
           a.mFadeOutTime == b.mFadeOutTime && a.mTargetContribution == b.mTargetContribution;
}

MetaClassDescription* PhonemeKey::DescribeMetaClass(MetaClassDescription* d)
{
    // These records are static because the description keeps links to them for later lookups.
    static MetaOperationDescription sSerialize, sEquivalence;
    static MetaMemberDescription sPhoneme, sFadeIn, sHold, sFadeOut, sContribution;
    d->mLifecycle = &MetaLifecycle<PhonemeKey>::kTable;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &SerializeKey);
    d->InstallSpecializedOperation(&sEquivalence, eMetaOpEquivalence, &EquivalentKeys);
    d->AddMember(&sPhoneme, "mPhoneme", offsetof(PhonemeKey, mPhoneme), 0, &GetMetaClassDescription<Symbol>);
    d->AddMember(&sFadeIn, "mFadeInTime", offsetof(PhonemeKey, mFadeInTime), 0, &GetMetaClassDescription<float>);
    d->AddMember(&sHold, "mHoldTime", offsetof(PhonemeKey, mHoldTime), 0, &GetMetaClassDescription<float>);
    d->AddMember(&sFadeOut, "mFadeOutTime", offsetof(PhonemeKey, mFadeOutTime), 0, &GetMetaClassDescription<float>);
    d->AddMember(&sContribution, "mTargetContribution", offsetof(PhonemeKey, mTargetContribution), 0,
                 &GetMetaClassDescription<float>);
    return d;
}

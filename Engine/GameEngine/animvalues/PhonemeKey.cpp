#include "animvalues/PhonemeKey.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/text/String.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaSerialize.h"

const PhonemeKey PhonemeKey::kDefault{};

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
    return result == eMetaOp_Fail ? eMetaOp_Fail : eMetaOp_Succeed;
}

MetaOpResult EquivalentKeys(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<EquivalenceRequest*>(pUserData);
    if (request)
        request->mbEqual = pObj && request->mpOther &&
                           PhonemeKey::Equivalent(*static_cast<const PhonemeKey*>(pObj),
                                                  *static_cast<const PhonemeKey*>(request->mpOther));
    return eMetaOp_Succeed;
}

MetaOpResult KeyFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const auto* text = static_cast<const String*>(pUserData);
    if (!pObj || !text)
        return eMetaOp_Fail;
    return static_cast<PhonemeKey*>(pObj)->FromString(text->c_str()) ? eMetaOp_Succeed : eMetaOp_Fail;
}

// A key has no text form on output: callers that print values get none.
MetaOpResult KeyToString(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One "%f" field: blanks skipped, then the longest number; false when none.
bool ReadFloat(const char*& p, const char* end, float& out)
{
    while (p < end && IsBlank(*p))
        ++p;
    const char* start = p;
    bool negative = false;
    if (start < end && (*start == '+' || *start == '-')) {
        negative = *start == '-';
        ++start;
    }
    // A second sign is no number.
    if (start < end && (*start == '+' || *start == '-'))
        return false;
    float value = 0.0f;
    const std::from_chars_result read = std::from_chars(start, end, value, std::chars_format::general);
    if (read.ec == std::errc::invalid_argument || read.ptr == start)
        return false;
    // Out of range: from_chars leaves the value; scanf gives the infinity.
    if (read.ec == std::errc::result_out_of_range)
        value = HUGE_VALF;
    out = negative ? -value : value;
    p = read.ptr;
    return true;
}

} // namespace

bool PhonemeKey::FromString(const char* text)
{
    if (!text)
        return false;
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end && IsBlank(*p))
        ++p;
    const char* nameStart = p;
    while (p < end && !IsBlank(*p) && p - nameStart < 255)
        ++p;
    if (p == nameStart)
        return false;
    const std::string name(nameStart, p);
    float numbers[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (float& number : numbers)
        if (!ReadFloat(p, end, number))
            break;
    mPhoneme = Symbol(name.c_str());
    mFadeInTime = numbers[0];
    mHoldTime = numbers[1];
    mFadeOutTime = numbers[2];
    mTargetContribution = numbers[3];
    return true;
}

bool PhonemeKey::Equivalent(const PhonemeKey& a, const PhonemeKey& b)
{
    return a.mPhoneme == b.mPhoneme && a.mFadeInTime == b.mFadeInTime && a.mHoldTime == b.mHoldTime &&
           a.mFadeOutTime == b.mFadeOutTime && a.mTargetContribution == b.mTargetContribution;
}

MetaClassDescription* PhonemeKey::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaOperationDescription sSerialize, sEquivalence, sFromString, sToString;
    static MetaMemberDescription sPhoneme, sFadeIn, sHold, sFadeOut, sContribution;
    d->mLifecycle = &MetaLifecycle<PhonemeKey>::kTable;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &SerializeKey);
    d->InstallSpecializedOperation(&sEquivalence, eMetaOpEquivalence, &EquivalentKeys);
    d->InstallSpecializedOperation(&sFromString, eMetaOpFromString, &KeyFromString);
    d->InstallSpecializedOperation(&sToString, eMetaOpToString, &KeyToString);
    d->AddMember(&sPhoneme, "mPhoneme", offsetof(PhonemeKey, mPhoneme), 0, &GetMetaClassDescription<Symbol>);
    d->AddMember(&sFadeIn, "mFadeInTime", offsetof(PhonemeKey, mFadeInTime), 0, &GetMetaClassDescription<float>);
    d->AddMember(&sHold, "mHoldTime", offsetof(PhonemeKey, mHoldTime), 0, &GetMetaClassDescription<float>);
    d->AddMember(&sFadeOut, "mFadeOutTime", offsetof(PhonemeKey, mFadeOutTime), 0, &GetMetaClassDescription<float>);
    d->AddMember(&sContribution, "mTargetContribution", offsetof(PhonemeKey, mTargetContribution), 0,
                 &GetMetaClassDescription<float>);
    return d;
}

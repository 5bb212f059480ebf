#include "animvalues/PhonemeKeyText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"

namespace {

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

bool PhonemeKeyFromString(PhonemeKey& key, const char* text)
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
    key.mPhoneme = Symbol(name.c_str());
    key.mFadeInTime = numbers[0];
    key.mHoldTime = numbers[1];
    key.mFadeOutTime = numbers[2];
    key.mTargetContribution = numbers[3];
    return true;
}

MetaOpResult PhonemeKeyFromStringOperation(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const auto* text = static_cast<const String*>(pUserData);
    if (!pObj || !text)
        return eMetaOp_Fail;
    return PhonemeKeyFromString(*static_cast<PhonemeKey*>(pObj), text->c_str()) ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaOpResult PhonemeKeyToStringOperation(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}

void InstallPhonemeKeyTextOperations()
{
    static MetaOperationDescription sFromString, sToString;
    MetaClassDescription* d = GetMetaClassDescription<PhonemeKey>();
    d->InstallSpecializedOperation(&sFromString, eMetaOpFromString, &PhonemeKeyFromStringOperation);
    d->InstallSpecializedOperation(&sToString, eMetaOpToString, &PhonemeKeyToStringOperation);
}

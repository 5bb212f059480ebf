#include "animvalues/PhonemeKeyText.h"

#include <cstdio>
#include <locale.h>

#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"

namespace {

locale_t CLocale()
{
    // newlocale on "C" cannot fail; the object lives for the whole run.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

bool PhonemeKeyFromString(PhonemeKey& key, const char* text)
{
    if (!text)
        return false;
    char name[256];
    float numbers[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The C library's own conversion, so that a number too small for a
    // float reads as a zero of its sign and only one too large as infinity;
    // the thread's locale is "C" meanwhile, whatever the process's is.
    const locale_t previous = uselocale(CLocale());
    const int read = std::sscanf(text, "%255s %f %f %f %f", name, &numbers[0], &numbers[1], &numbers[2], &numbers[3]);
    uselocale(previous);
    if (read < 1)
        return false;
    key.mPhoneme = Symbol(name);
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

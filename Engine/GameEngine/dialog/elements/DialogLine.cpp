/*
 * Answers from the language database which text ids lines and texts use and what a line says. Each
 * query goes to LocalizationSeam with the proxy's id, and nothing is kept between calls. The
 * DialogText methods stand here too because they share the same lookup helper.
 */
#include "dialog/elements/DialogLine.h"

#include "dialog/elements/DialogElementDescribe.h"
#include "dialog/elements/DialogText.h"
#include "meta/CoreTypeDescriptions.h"
#include "shell/seams/LocalizationSeam.h"

namespace {

// Only the returned flag counts; the prefix, text and shared values are required by the call and
// thrown away.
bool InDatabase(const LanguageResourceProxy& proxy)
{
    String prefix, text;
    bool shared = false;
    return LocalizationSeam::Get().GetLanguageResource(proxy.mLangID, prefix, text, shared);
}

} // namespace

void DialogLine::CollectLanguageResourceIDs(DCArray<int>& ids, bool, bool)
{
    if (InDatabase(mLangResProxy))
        ids.Add(mLangResProxy.mLangID);
}

void DialogLine::CountLanguageResourceRefs(Map<int, int>& counts, bool, bool)
{
    if (InDatabase(mLangResProxy))
        ++counts[mLangResProxy.mLangID];
}

// Unlike a DialogLine, which ignores the flag, a DialogText adds nothing when skipOwn is set.
void DialogText::CollectLanguageResourceIDs(DCArray<int>& ids, bool skipOwn, bool)
{
    if (!skipOwn && InDatabase(mLangResProxy))
        ids.Add(mLangResProxy.mLangID);
}

void DialogText::CountLanguageResourceRefs(Map<int, int>& counts, bool skipOwn, bool)
{
    if (!skipOwn && InDatabase(mLangResProxy))
        ++counts[mLangResProxy.mLangID];
}

// A failed lookup returns a new empty string, whatever the call may have put in text.
String DialogLine::GetLangResText() const
{
    String prefix, text;
    bool shared = false;
    if (!LocalizationSeam::Get().GetLanguageResource(mLangResProxy.mLangID, prefix, text, shared))
        return String();
    return text;
}

MetaClassDescription* DialogLine::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        DialogBaseRow<DialogLine>(),
        {"mLangResProxy", DlgMemberOffset(&DialogLine::mLangResProxy), 0,
         &::GetMetaClassDescription<LanguageResourceProxy>},
    };
    description->mLifecycle = &DialogElementLifecycle<DialogLine, true, true>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

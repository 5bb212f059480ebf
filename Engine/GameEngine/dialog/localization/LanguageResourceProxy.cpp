/*
 * Resolves a line id against the game language database in two ways. The const getters ask
 * LocalizationSeam on each call and leave the cache alone, while Initialize and RefreshFromDB go
 * through Fetch and DialogLocalizationSeam to fill mCache. Serialization handles the described id
 * and then runs Initialize, so the cache follows the id.
 */
#include "dialog/localization/LanguageResourceProxy.h"

#include "core/console/ConsoleBase.h"
#include "dialog/seams/DialogLocalizationSeam.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "shell/seams/LocalizationSeam.h"

Ptr<LanguageResource> LanguageResourceProxy::FindResource() const
{
    return Ptr<LanguageResource>(DialogLocalizationSeam::Get().FindLanguageResource(mLangID));
}

bool LanguageResourceProxy::HasResource() const
{
    String prefix, text;
    bool shared = false;
    return LocalizationSeam::Get().GetLanguageResource(mLangID, prefix, text, shared);
}

// The seam's result decides, not the text: a failed lookup gives an empty string even if `text`
// was written to.
String LanguageResourceProxy::GetText() const
{
    String prefix, text;
    bool shared = false;
    return LocalizationSeam::Get().GetLanguageResource(mLangID, prefix, text, shared) ? text : String();
}

String LanguageResourceProxy::GetPrefix() const
{
    String prefix, text;
    bool shared = false;
    return LocalizationSeam::Get().GetLanguageResource(mLangID, prefix, text, shared) ? prefix : String();
}

// The return value tells whether the database could be read, and `found` whether it has the line.
// Callers need both, since a missing line is no error and prints nothing.
bool LanguageResourceProxy::Fetch(const char* caller, const HandleBase& database, bool& found, ModRes& line) const
{
    if (DialogLocalizationSeam::Get().ReadLanguageResource(database, mLangID, found, line))
        return true;
    ConsolePrintf(0, nullptr, "Error in LanguageResourceProxy::%s(), cannot open game language database\n", caller);
    return false;
}

void LanguageResourceProxy::Initialize(const HandleBase& database)
{
    ModRes line;
    bool found = false;
    if (Fetch("Initialize", database, found, line) && found)
        mCache = std::move(line);
}

void LanguageResourceProxy::RefreshFromDB()
{
    ModRes line;
    bool found = false;
    // With no database the old cache stays; only a database that answers without the line empties
    // it.
    if (!Fetch("RefreshFromDB", HandleBase(), found, line))
        return;
    mCache = found ? std::move(line) : ModRes();
}

// The reference points into mCache, so a later refresh changes the words behind it.
const String& LanguageResourceProxy::GetText(bool refresh)
{
    if (refresh)
        RefreshFromDB();
    return mCache.mText;
}

const String& LanguageResourceProxy::GetPrefix(bool refresh)
{
    if (refresh)
        RefreshFromDB();
    return mCache.mPrefix;
}

bool LanguageResourceProxy::IsShared()
{
    // A failed refresh keeps the cache, so the answer is then the last known flag.
    RefreshFromDB();
    return mCache.mbShared;
}

MetaOpResult LanguageResourceProxy::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                            MetaMemberDescription* pContextDescription, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    // The generic pass must come first, as Initialize looks up the id it has just read. A failed
    // lookup does not fail the operation.
    if (::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData) == eMetaOp_Fail)
        return eMetaOp_Fail;
    // A half-read id names no line of the file's.
    if (!static_cast<MetaStream*>(pUserData)->HasFailed())
        static_cast<LanguageResourceProxy*>(pObj)->Initialize();
    return eMetaOp_Succeed;
}

MetaClassDescription* LanguageResourceProxy::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sId;
    static MetaOperationDescription sSerialize;
    description->mLifecycle = &MetaLifecycle<LanguageResourceProxy>::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize,
                                             &LanguageResourceProxy::MetaOperation_Serialize);
    description->AddMember(&sId, "mLangID", MetaMemberOffset(&LanguageResourceProxy::mLangID), 0,
                           &::GetMetaClassDescription<int>);
    return description;
}
